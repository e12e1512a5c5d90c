/*
 * Builds and paints the glass capsule used to edit one screen's layout, and keeps its controls in
 * line with the application state. Clicks go to model_, which changes AppState; the signals that
 * come back run refresh(), which asks the model again and sets the parts. The glass is painted in
 * two halves: paintEvent() draws what lies behind the controls, GlassOver what lies over them.
 * Size travels outwards: the shadow's room goes into the capsule's layout margins, and
 * reportSize() hands the resulting natural size to onSize_. So placeContent() must have run with
 * the current room before a size is reported.
 */
#include "app/editor/edit_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVariantAnimation>
#include <algorithm>

#include "app/app_state.h"
#include "app/editor/mirror_buttons.h"
#include "app/editor/scale_effect.h"
#include "app/editor/template_menu.h"
#include "app/key_names.h"
#include "app/panels/floating_panel.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Gaps in points: between the capsule's items, between the grid tools, and the margin left outside
// the capsule. shadowRoom() subtracts kAround and around() adds it back, so both must use the same
// constant.
constexpr int kItemSpacing = 10;
constexpr int kToolSpacing = 6;
constexpr int kAround = 8;
// Inside the capsule; the screen label has 6 more points on its left.
const QMargins kInside(12 + 6, 10, 12, 10);
constexpr qreal kPickerWidth = 270;
constexpr qreal kNamePoints = 13;
constexpr qreal kHintPoints = 12;
constexpr qreal kLabelSpacing = 8;

// Built anew at each call, so the accent is the palette's present one. Painting behind, painting
// over and the shadow's room all start from here, which keeps the two halves of the glass and its
// margins matched.
BgGlass capsuleGlass() {
    return BgGlass{Shape::capsule(), Look::shared().palette().accent, true};
}

}  // namespace

// A line of text, optionally after a symbol, at its natural size: the
// screen's name and the hints.
class ToolbarText : public QWidget {
  public:
    ToolbarText(qreal points, QFont::Weight weight, QColor color, QString symbol = QString())
        : font_(Theme::font(points, weight)),
          color_(color),
          symbol_(std::move(symbol)),
          points_(points) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The text takes no clicks; they go to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Look::shared().watch(this);
    }

    QString text() const { return text_; }
    // An unchanged text returns at once, so the refresh that follows each AppState signal causes
    // no new layout. A changed one calls updateGeometry(), since the widget has a fixed size
    // policy and the layout must ask sizeHint() again.
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    // Rounds up and adds one point, so fractional glyph widths do not cut the last letter: an
    // advance of 100.2 without a symbol gives 101 + 1 = 102. The height allows for a symbol even
    // when there is none, so texts of one size have one height.
    QSize sizeHint() const override {
        const QFontMetricsF m(font_);
        const qreal width = symbolWidth() + m.horizontalAdvance(text_);
        return QSize(int(std::ceil(width)) + 1,
                     int(std::ceil(std::max(m.height(), Symbols::side(points_)))));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (!symbol_.isEmpty()) {
            // The symbol takes the palette's glow, read now so a change of accent shows.
            Symbols::paint(p, QRectF(r.left(), r.top(), Symbols::side(points_), r.height()),
                           symbol_, points_, Look::shared().palette().glow);
        }
        p.setFont(font_);
        p.setPen(color_);
        p.drawText(r.adjusted(symbolWidth(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

  private:
    // Room the symbol takes before the text, gap included; zero without a symbol. sizeHint() and
    // paintEvent() both use it, so the text starts where the measured width assumes.
    qreal symbolWidth() const {
        return symbol_.isEmpty() ? 0 : Symbols::side(points_) + kLabelSpacing;
    }

    QFont font_;
    QColor color_;
    QString symbol_;
    qreal points_;
    QString text_;
};

// The layers of the capsule's glass that lie over its content.
class GlassOver : public QWidget {
  public:
    // Must be created after the controls are in the content: raise() puts it above the siblings
    // that exist then. It belongs to no layout, so it filters the content's events to learn of
    // resizes.
    GlassOver(QWidget* content, std::function<QRectF()> shape)
        : QWidget(content), shape_(std::move(shape)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Look::shared().watch(this);
        content->installEventFilter(this);
        raise();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent is the watched content, so the overlay keeps covering it whole. The event is
        // passed on, and the content still handles its own resize.
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shape comes in the toolbar's coordinates. They fit here because the outer layout has
        // no margins, so the capsule widget and this overlay both start at the toolbar's top-left
        // corner.
        capsuleGlass().paintOver(p, shape_());
    }

  private:
    std::function<QRectF()> shape_;
};

// Holds the middle parts (the two hints and the grid tools) and shows one
// of them. The one coming in fades in (the grid tools also grow from 0.9);
// the one going out fades away.
class MiddleSwitch : public QWidget {
  public:
    // The list must not be empty: its first part becomes the one shown. A part passed later to
    // show() must come from this list, since step() counts on the ScaleEffect installed here.
    MiddleSwitch(std::initializer_list<QWidget*> parts, QWidget* tools)
        : tools_(tools), animation_(new QVariantAnimation(this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (QWidget* w : parts) {
            layout->addWidget(w, 0, Qt::AlignVCenter);
            // A hidden widget takes no room in a box layout, so the switch's natural width is that
            // of the shown part alone.
            w->hide();
            auto* effect = new ScaleEffect(w);
            effect->setReach(1, 0);
            w->setGraphicsEffect(effect);
        }
        current_ = *parts.begin();
        current_->show();
        animation_->setObjectName(QStringLiteral("middle-transition"));
        Theme::Motion::snappy().apply(*animation_);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { step(v.toDouble()); });
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QWidget* current() const { return current_; }

    // Swaps the parts at once and animates only their looks, so the layout already has the new
    // width while the old part fades as a picture. Asking for the part already current does
    // nothing and lets a running transition go on.
    void show(QWidget* next, bool animated) {
        if (next == current_) return;
        // Taken before the part is hidden. Without animation, or when the part is not on screen,
        // the picture stays null and paintEvent() draws nothing.
        outgoing_ = animated && current_->isVisible() ? picture(current_) : QPixmap();
        // Remembered because current_ changes below, while paintEvent() still has to know whether
        // the part going out is the one that shrinks.
        outgoingScales_ = current_ == tools_;
        current_->hide();
        current_ = next;
        current_->show();
        // A switch that interrupts another starts again from 0 with the new pair. step(0) runs
        // before the start, so the incoming part is never painted at full strength first.
        animation_->stop();
        if (animated) {
            step(0);
            animation_->start();
        } else {
            step(1);
        }
    }

    // How far the last switch has come, 0 to 1.
    qreal progress() const { return progress_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (outgoing_.isNull() || progress_ >= 1) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The pixmap counts device pixels; dividing by the ratio gives points. A 200 by 68 picture
        // at ratio 2 is 100 by 34, and in a switch 40 high it stands at y = (40 - 34) / 2 = 3,
        // centred as the layout centred the part.
        const QSizeF size = QSizeF(outgoing_.size()) / outgoing_.devicePixelRatio();
        const QRectF at(QPointF(0, (height() - size.height()) / 2), size);
        // The grid tools shrink from 1 towards 0.9 as they leave, mirroring their way in. The
        // translations around the scale keep the picture's centre still.
        const qreal scale = outgoingScales_ ? 1 - 0.1 * progress_ : 1;
        p.translate(at.center());
        p.scale(scale, scale);
        p.translate(-at.center());
        // Gone by half way, so the two parts barely overlap.
        p.setOpacity(std::clamp(1 - 2 * progress_, 0.0, 1.0));
        p.drawPixmap(at.topLeft(), outgoing_);
    }

  private:
    // The part as it stands, on a transparent ground.
    static QPixmap picture(QWidget* part) {
        const qreal dpr = part->devicePixelRatioF();
        QPixmap result(part->size() * dpr);
        result.setDevicePixelRatio(dpr);
        result.fill(Qt::transparent);
        part->render(&result, QPoint(), QRegion(), QWidget::DrawChildren);
        return result;
    }

    // One moment of the transition. At t = 0.25 the incoming tools have fade 0.25 and scale 0.925,
    // while paintEvent() draws the outgoing picture at opacity 0.5. The fade is clamped and the
    // scale is not, so a value beyond 1 would enlarge the tools slightly.
    void step(qreal t) {
        progress_ = t;
        auto* effect = static_cast<ScaleEffect*>(current_->graphicsEffect());
        effect->setFade(std::clamp(t, 0.0, 1.0));
        effect->setScale(current_ == tools_ ? 0.9 + 0.1 * t : 1);
        // The picture is not needed once the switch is complete, so its memory is released.
        if (t >= 1) outgoing_ = QPixmap();
        update();
    }

    QWidget* tools_;
    QWidget* current_;
    QPixmap outgoing_;
    bool outgoingScales_ = false;
    qreal progress_ = 1;
    QVariantAnimation* animation_;
};

QMargins EditToolbar::shadowRoom() {
    // The whole of the capsule's shadow, less the 8 points always left.
    const QMargins whole = capsuleGlass().shadowRoom();
    // Clamped at zero: a shadow reaching 20 points needs 12 more than the margin gives, one
    // reaching 5 needs none.
    const auto less = [](int side) { return std::max(0, side - kAround); };
    return QMargins(less(whole.left()), less(whole.top()), less(whole.right()),
                    less(whole.bottom()));
}

EditToolbar::EditToolbar(AppState& state, const QString& screenKey, SizeHandler onSize,
                         QWidget* parent)
    : QWidget(parent),
      model_(state, screenKey),
      onSize_(std::move(onSize)),
      capsule_(new QWidget(this)),
      screenLabel_(new ToolbarText(kNamePoints, QFont::DemiBold, Theme::Ink::primary(),
                                   QStringLiteral("display"))),
      strip_(
          new GlassButton({false}, QStringLiteral("Cinta"), QStringLiteral("rectangle.split.3x1"))),
      picker_(new GlassSegmented),
      windowsHint_(new ToolbarText(kHintPoints, QFont::Medium, Theme::Ink::tertiary())),
      stripHint_(new ToolbarText(kHintPoints, QFont::Medium, Theme::Ink::tertiary())),
      done_(new GlassButton({true}, QStringLiteral("Listo"), QStringLiteral("checkmark"))) {
    Look::shared().watch(this);
    // Must come before the MiddleSwitch, which takes the tools as one of its parts. It reads
    // model_, which the initializer list has already built.
    tools_ = makeGridTools();
    windowsHint_->setText(EditToolbarModel::windowsHint());
    stripHint_->setText(EditToolbarModel::stripHint());
    middle_ = new MiddleSwitch({windowsHint_, stripHint_, tools_}, tools_);
    // Each option carries its mode as an int; the activated handler below casts the same number
    // back, and refresh() selects by it.
    picker_->setOptions(
        {{int(AppState::Mode::windows), QStringLiteral("Ventanas"),
          QStringLiteral("macwindow.on.rectangle")},
         {int(AppState::Mode::grid), QStringLiteral("Grid"), QStringLiteral("square.split.2x2")}});
    picker_->setFixedWidth(int(kPickerWidth));

    // The content fills the toolbar, so the glow of a button near the
    // capsule's edge is not cut off at it.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(capsule_);
    auto* row = new QHBoxLayout(capsule_);
    row->setSpacing(kItemSpacing);
    for (QWidget* item : {static_cast<QWidget*>(screenLabel_), static_cast<QWidget*>(strip_),
                          static_cast<QWidget*>(picker_), static_cast<QWidget*>(middle_)})
        row->addWidget(item, 0, Qt::AlignVCenter);
    // Takes up spare width, so the button after it stays at the capsule's right end.
    row->addStretch(1);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    // The glass's sheen and rim lie over the controls and let clicks through.
    new GlassOver(capsule_, [this] { return capsuleRect(); });
    placeContent();

    connect(strip_, &QAbstractButton::clicked, this, [this] { model_.toggleStrip(); });
    connect(picker_, &GlassSegmented::activated, this,
            [this](const QVariant& value) { model_.setMode(AppState::Mode(value.toInt())); });
    // Leaving edit mode can destroy this toolbar, so nothing in the lambda may follow the call.
    // The Return shortcut below is bound by the same rule.
    connect(done_, &QAbstractButton::clicked, this, [this] { model_.done(); });
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Works whichever widget of the window has the focus, so the toolbar itself need not hold it.
    enter->setContext(Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, this, [this] { model_.done(); });

    // Any of these can change what the toolbar shows. They share one full refresh, so no handler
    // has to know which parts a signal touches.
    for (auto signal : {&AppState::modeChanged, &AppState::selectedSlotsChanged,
                        &AppState::screensChanged, &AppState::libraryChanged})
        connect(&state, signal, this, &EditToolbar::refresh);
    refresh();
}

// Builds the tools without a parent; the layout of the MiddleSwitch adopts them when they are
// added to it. The row in turn adopts the buttons made here.
QWidget* EditToolbar::makeGridTools() {
    auto* tools = new QWidget;
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kToolSpacing);
    // When the screen is not listed yet, the menu and the mirror buttons start with a blank
    // Screen; refresh() gives them the real one as soon as it is found.
    const Screen screen = model_.screen().value_or(Screen());
    AppState& state = model_.state();
    templates_ = new TemplateMenu(state, screen);
    mirror_ = new MirrorButtons(state, screen);
    splitColumns_ = new GlassButton({false}, {}, QStringLiteral("rectangle.split.2x1"));
    splitColumns_->setToolTip(QStringLiteral("Dividir en dos columnas"));
    splitRows_ = new GlassButton({false}, {}, QStringLiteral("rectangle.split.1x2"));
    splitRows_->setToolTip(QStringLiteral("Dividir en dos filas"));
    merge_ = new GlassButton({false}, {}, QStringLiteral("rectangle.compress.vertical"));
    merge_->setToolTip(QStringLiteral("Unir las casillas elegidas (%1 para elegir varias)")
                           .arg(KeyNames::caption(QStringLiteral("⇧clic"))));
    for (QWidget* w : {static_cast<QWidget*>(templates_), static_cast<QWidget*>(mirror_),
                       static_cast<QWidget*>(splitColumns_), static_cast<QWidget*>(splitRows_),
                       static_cast<QWidget*>(merge_)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    connect(splitColumns_, &QAbstractButton::clicked, this,
            [this] { model_.split(ScreenLayout::Axis::vertical); });
    connect(splitRows_, &QAbstractButton::clicked, this,
            [this] { model_.split(ScreenLayout::Axis::horizontal); });
    connect(merge_, &QAbstractButton::clicked, this, [this] { model_.merge(); });
    tools->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tools;
}

QString EditToolbar::hint() const {
    const QWidget* shown = middle_->current();
    if (shown == windowsHint_) return windowsHint_->text();
    return shown == stripHint_ ? stripHint_->text() : QString();
}

// Reads the model and sets each part again, so it can run at any time and any number of times. It
// ends in reportSize(false), which drops sizes that have not changed.
void EditToolbar::refresh() {
    const std::optional<Screen> screen = model_.screen();
    // Without a listed screen the capsule is hidden and the parts keep their last values until the
    // screen returns.
    capsule_->setVisible(screen.has_value());
    if (!screen) {
        update();
        reportSize(false);
        return;
    }
    screenLabel_->setText(screen->name);
    const bool strip = model_.strip();
    strip_->setGlassStyle({strip});
    strip_->setToolTip(model_.stripHelp());
    picker_->setSelection(int(model_.state().mode()));
    // The whole Screen is handed over again, not just its key, because its other data may have
    // changed under the same key.
    templates_->setScreen(*screen);
    mirror_->setScreen(*screen);
    const EditToolbarModel::Middle middle = model_.middle();
    const EditToolbarModel::Buttons enabled = model_.buttons();
    splitColumns_->setEnabled(enabled.splitColumns);
    splitRows_->setEnabled(enabled.splitRows);
    merge_->setEnabled(enabled.merge);
    // The grid tools are the default, and either hint replaces them.
    QWidget* part = tools_;
    if (middle == EditToolbarModel::Middle::windowsHint) part = windowsHint_;
    if (middle == EditToolbarModel::Middle::stripHint) part = stripHint_;
    // Animated only while the toolbar is visible; before it is shown the right part is simply in
    // place.
    middle_->show(part, isVisible());
    update();
    reportSize(false);
}

// Swaps the room inside the content's natural size for the whole shadow room, so the result does
// not depend on what the panel grants now. With a whole room of 12 a side and none granted, a
// content width of 600 gives 600 - 0 + 24 = 624; with 12 granted the content is 624 wide and the
// result is 624 again. This holds while the layout margins were set from the same room().
QSizeF EditToolbar::reportedSize() const {
    // The content leaves the room the panel gives now; the panel's frame
    // always holds the whole room.
    const QSize content = capsule_->sizeHint();
    const QMargins now = room(), whole = shadowRoom();
    return QSizeF(content.width() - now.left() - now.right() + whole.left() + whole.right(),
                  content.height() - now.top() - now.bottom() + whole.top() + whole.bottom());
}

QMargins EditToolbar::around() const {
    return room() + QMargins(kAround, kAround, kAround, kAround);
}

// The capsule's outline in the toolbar's coordinates. In a toolbar of 624 by 94 with a room of 12,
// each side loses 12 + 8 = 20, which leaves 584 by 54 at (20, 20).
QRectF EditToolbar::capsuleRect() const {
    return QRectF(rect().marginsRemoved(around()));
}

// The controls sit inside the drawn capsule through layout margins alone. With a room of 12 the
// left margin is 12 + 8 + 18 = 38 and the top one 12 + 8 + 10 = 30. Call it again whenever room()
// may have changed.
void EditToolbar::placeContent() {
    capsule_->layout()->setContentsMargins(around() + kInside);
}

void EditToolbar::reportSize(bool always) {
    const QSizeF size = reportedSize();
    // Before the first report reported_ is empty and equals no size, so this test lets it through
    // to the next one.
    if (!always && reported_ == size) return;
    if (!always && !reported_ && !isVisible()) return;  // the first report waits for the show
    // Stored before the handler runs: the handler may resize the toolbar and lead back here, and
    // the repeated size then ends at the first test.
    reported_ = size;
    if (onSize_) onSize_(size);
}

// Outside a FloatingPanel the full shadow room is assumed, so the toolbar can also stand in
// another window.
QMargins EditToolbar::room() const {
    const auto* panel = qobject_cast<const FloatingPanel*>(window());
    return panel ? panel->shadowMargins() : shadowRoom();
}

void EditToolbar::showEvent(QShowEvent* event) {
    // The order counts: the panel gets its margins first, because placeContent() reads them back
    // through room(), and the size reported last depends on the margins placed in between. The
    // report is forced, so each show sends one even for a size already known.
    if (auto* panel = qobject_cast<FloatingPanel*>(window())) panel->setShadowMargins(shadowRoom());
    placeContent();
    QWidget::showEvent(event);
    reportSize(true);
}

void EditToolbar::resizeEvent(QResizeEvent* event) {
    // The panel's room changes when a compositing manager comes or goes.
    placeContent();
    QWidget::resizeEvent(event);
}

bool EditToolbar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A part changed its natural size (a new screen name, a hint, the tools).
    if (event->type() == QEvent::LayoutRequest) reportSize(false);
    return handled;
}

void EditToolbar::paintEvent(QPaintEvent*) {
    // A hidden capsule means no screen is listed, and then no glass may be left standing without
    // controls.
    if (!capsule_->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    capsuleGlass().paintBehind(p, capsuleRect());
}

}  // namespace ordivo
