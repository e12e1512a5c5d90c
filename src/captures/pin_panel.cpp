/*
 * Shows a picture in a small floating window whose words can be selected and copied. PinnedPanels
 * loads the file, sizes and centres a panel on the main display and asks for the words in the
 * picture, which arrive through a callback. The view turns mouse positions into picture pixels to
 * find words, and turns word boxes back into view points to paint the selection. A closed panel
 * moves from the open list to the closing list until its deferred deletion runs.
 */
#include "captures/pin_panel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/log.h"
#include "captures/capture_actions.h"
#include "platform/platform.h"
#include "style/hover_button.h"
#include "style/symbols.h"

namespace ordivo {

namespace {

// Used for both the clip and the border, which must share one radius for the line to follow the
// picture's edge.
constexpr double kCorner = 10;
constexpr int kCloseSide = 20;
constexpr int kCloseInset = 6;

class CloseButton : public HoverButton {
  public:
    using HoverButton::HoverButton;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A dark disc keeps the white mark readable on light pictures.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, hovered() ? 140 : 90));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        Symbols::paint(p, rect(), QStringLiteral("xmark.circle.fill"), 15, Qt::white);
    }
};

}  // namespace

// The selection is held as indices into the word list, so a new list must drop it.
void LiveText::setWords(std::vector<CaptureTools::Word> words) {
    words_ = std::move(words);
    clear();
}

// Grown boxes may overlap; the earliest word in the list then wins.
int LiveText::wordAt(QPointF picture, double slack) const {
    for (size_t i = 0; i < words_.size(); ++i)
        if (QRectF(words_[i].box).adjusted(-slack, -slack, slack, slack).contains(picture))
            return int(i);
    return -1;
}

void LiveText::select(int from, int to) {
    // A negative index means "no word", so a press off the words, which passes -1 twice, ends the
    // selection.
    if (from < 0 || to < 0) return clear();
    // Sorting the ends lets a drag run backwards: from word 5 to word 2 selects 2 to 5.
    first_ = std::min(from, to);
    last_ = std::max(from, to);
}

QString LiveText::text() const {
    QString out;
    // Without a selection first_ is -1 and the loop never starts, so the result is empty. The
    // previous word is looked at only past first_, which keeps the index in range.
    for (int i = first_; i >= 0 && i <= last_; ++i) {
        if (i > first_) out += words_[i].line == words_[i - 1].line ? u' ' : u'\n';
        out += words_[i].text;
    }
    return out;
}

PinView::PinView(QImage picture, QWidget* parent)
    : QWidget(parent),
      picture_(std::move(picture)),
      close_(new CloseButton([this] { window()->close(); }, this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change over a word.
    setMouseTracking(true);
    close_->setToolTip(QStringLiteral("Cerrar (Esc)"));
    close_->setAccessibleName(QStringLiteral("Cerrar"));
    close_->resize(kCloseSide, kCloseSide);
}

void PinView::setWords(std::vector<CaptureTools::Word> words) {
    text_.setWords(std::move(words));
    update();
}

void PinView::select(int from, int to) {
    text_.select(from, to);
    update();
}

void PinView::copySelection() const {
    const QString text = text_.text();
    // An empty selection must leave the clipboard's present contents alone, so this comes before
    // the clearing.
    if (text.isEmpty()) return;
    Pasteboard& pasteboard = Platform::current().pasteboard();
    pasteboard.clearContents();
    pasteboard.setString(text);
}

QPointF PinView::toPicture(QPointF view) const {
    // A view without area would divide by zero. Otherwise the axes scale separately: in a view 400
    // wide showing 1600 pixels, x = 100 becomes 400.
    if (width() <= 0 || height() <= 0) return {};
    return {view.x() * picture_.width() / width(), view.y() * picture_.height() / height()};
}

// The extra pixel on each side length makes neighbouring bands overlap slightly instead of leaving
// a hairline between them. The lower bound of 1 keeps a null picture from dividing by zero.
QRectF PinView::toView(const QRect& picture) const {
    const double sx = double(width()) / std::max(1, picture_.width());
    const double sy = double(height()) / std::max(1, picture_.height());
    return {picture.x() * sx, picture.y() * sy, (picture.width() + 1) * sx,
            (picture.height() + 1) * sy};
}

void PinView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath outline;
    outline.addRoundedRect(bounds, kCorner, kCorner);
    p.setClipPath(outline);
    p.drawImage(bounds, picture_);
    // The words stay invisible; only a selection shows.
    const QColor highlight(64, 140, 255, 90);
    const auto& words = text_.words();
    // Each line's band runs from its highest word's top to its lowest
    // word's bottom, so that short words do not leave steps in it.
    QHash<int, QPair<int, int>> band;
    // The first word of a line sets its band and later ones only widen it: words spanning 10 to 30
    // and 14 to 34 give a band from 10 to 34.
    for (const CaptureTools::Word& word : words) {
        auto it = band.find(word.line);
        if (it == band.end()) it = band.insert(word.line, {word.box.top(), word.box.bottom()});
        it->first = std::min(it->first, word.box.top());
        it->second = std::max(it->second, word.box.bottom());
    }
    // One fill for all, so that where the bands meet nothing shows twice.
    QPainterPath selection;
    // The default odd-even rule would leave holes where two bands overlap.
    selection.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < words.size(); ++i) {
        if (!text_.isSelected(int(i))) continue;
        // A copy, because the stretched box is for painting only; wordAt must go on testing the
        // word's own box.
        QRect box = words[i].box;
        box.setTop(band[words[i].line].first);
        box.setBottom(band[words[i].line].second);
        // One band along a line, over the spaces between its words too.
        if (i + 1 < words.size() && text_.isSelected(int(i) + 1) &&
            words[i + 1].line == words[i].line)
            box.setRight(std::max(box.right(), words[i + 1].box.left() - 1));
        selection.addRect(toView(box));
    }
    p.fillPath(selection, highlight);
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.setBrush(Qt::NoBrush);
    // The half-point inset keeps the whole width of the 1-point pen inside the widget.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
}

void PinView::resizeEvent(QResizeEvent*) {
    close_->move(width() - kCloseInset - kCloseSide, kCloseInset);
}

void PinView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    // The anchor stays fixed for the whole drag. It also decides the kind of drag: on a word it
    // selects text, off the words it moves the window.
    anchor_ = text_.wordAt(toPicture(event->position()));
    text_.select(anchor_, anchor_);
    moving_ = anchor_ < 0;
    grab_ = event->globalPosition().toPoint() - window()->pos();
    update();
}

void PinView::mouseMoveEvent(QMouseEvent* event) {
    const bool overWord = text_.wordAt(toPicture(event->position())) >= 0;
    // The text cursor stays during a text drag even when the pointer crosses a gap between words.
    setCursor(overWord || anchor_ >= 0 ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (moving_) {
        window()->move(event->globalPosition().toPoint() - grab_);
    } else if (anchor_ >= 0) {
        // The wider reach of 12 picture pixels, against 2 for the press, lets the drag carry over
        // gaps. Beyond it no word is found and the selection stays as it last was.
        const int word = text_.wordAt(toPicture(event->position()), 12);
        if (word >= 0) text_.select(anchor_, word);
        update();
    }
}

void PinView::mouseReleaseEvent(QMouseEvent*) {
    // Only the drag ends here; the selection stays so that it can still be copied.
    anchor_ = -1;
    moving_ = false;
}

void PinView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        window()->close();
    } else if (event->matches(QKeySequence::Copy)) {
        copySelection();
    } else {
        QWidget::keyPressEvent(event);
    }
}

PinPanel::PinPanel(const Rect& frame, const QString& title, const QImage& picture)
    : FloatingPanel(frame, title, floatingLevel, allDesktopsBehavior) {
    auto* view = new PinView(picture);
    setContentView(new FirstMouseHostingView(view));
}

PinView* PinPanel::view() const {
    // The cast is unchecked: it holds because the constructor puts a PinView inside the hosting
    // view, and must be changed along with it.
    return static_cast<PinView*>(contentView()->rootView());
}

void PinPanel::closeEvent(QCloseEvent* event) {
    FloatingPanel::closeEvent(event);
    Q_EMIT closed();
}

PinnedPanels& PinnedPanels::shared() {
    // The instance is a child of the platform's Defaults and dies with them, which empties the
    // guarded pointer. Comparing the parent catches a change of platform context while the old
    // instance still lives.
    static QPointer<PinnedPanels> instance;
    Defaults& owner = Platform::current().defaults();
    if (!instance || instance->parent() != &owner) instance = new PinnedPanels(&owner);
    return *instance;
}

PinnedPanels::PinnedPanels(QObject* parent) : QObject(parent) {}

PinnedPanels::~PinnedPanels() {
    // Panels closed since the loop last turned are still waiting to go.
    for (const QPointer<PinPanel>& panel : open_ + closing_) delete panel.data();
}

QList<PinPanel*> PinnedPanels::open() const {
    QList<PinPanel*> panels;
    for (const QPointer<PinPanel>& panel : open_)
        if (panel) panels.append(panel.data());
    return panels;
}

PinPanel* PinnedPanels::show(const QString& path) {
    const QImage picture(path);
    if (picture.isNull()) return nullptr;
    Platform& platform = Platform::current();
    const QList<DisplayInfo> screens = platform.displays().screens();
    if (screens.isEmpty()) return nullptr;
    const std::optional<std::uint32_t> mainNumber = platform.displays().mainDisplay();
    // The first screen stands in when the main display is unknown or not in the list.
    DisplayInfo main = screens.first();
    for (const DisplayInfo& screen : screens)
        if (mainNumber && screen.number == mainNumber) main = screen;

    const Rect& visible = main.visibleFrame;
    const QSize size = PinnedCapture::panelSize(picture.size(), main.scale,
                                                QSizeF(visible.width(), visible.height()));
    // Centred to the whole point: a window's position has no fractions.
    const Rect frame(std::round(visible.midX() - size.width() / 2.0),
                     std::round(visible.midY() - size.height() / 2.0), size.width(), size.height());
    const QString name = QFileInfo(path).fileName();
    auto* panel = new PinPanel(frame, name, picture);
    open_.append(panel);
    // The signal comes from inside the panel's own closeEvent, so deleting it here would destroy
    // an object still running. The closing list lets the destructor delete it if the event loop
    // never gets to.
    connect(panel, &PinPanel::closed, this, [this, panel] {
        open_.removeAll(panel);
        closing_.append(panel);
        panel->deleteLater();
    });
    // The panel may be closed before the words arrive, so the callback holds a guarded pointer.
    QPointer<PinView> view = panel->view();
    CaptureTools::words(path, [view](std::vector<CaptureTools::Word> words) {
        if (view) view->setWords(std::move(words));
    });
    panel->orderFrontRegardless();
    panel->makeKey();
    Log::info(QStringLiteral("capturas: fijé %1").arg(name));
    return panel;
}

namespace PinnedCapture {

// Pixels become points, then shrink to at most 40% of the visible area either way, never growing.
// For 3840×2160 pixels at scale 2 and a visible area of 1920×1040, the points are 1920×1080, the
// factors 0.4 and 0.385; the smaller gives 740×416. Neither side of the picture may be zero.
QSize panelSize(QSize pixels, double scale, QSizeF visible) {
    const double w0 = pixels.width() / scale, h0 = pixels.height() / scale;
    const double f = std::min({1.0, 0.4 * visible.width() / w0, 0.4 * visible.height() / h0});
    return {int(std::lround(w0 * f)), int(std::lround(h0 * f))};
}

void show(const QString& path) {
    PinnedPanels::shared().show(path);
}

}  // namespace PinnedCapture

}  // namespace ordivo
