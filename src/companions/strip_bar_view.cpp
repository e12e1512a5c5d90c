/*
 * Draws a strip slot's bar in two forms, a minimap of capsules and a row of controls, and fades
 * between them. New state comes in through setContent, which replaces content_, refreshes the
 * width label, rebuilds the chips and sends the open_ tween towards 0 or 1. The tween's callback
 * then drives the row's opacity and visibility, while paintEvent reads the same value for the
 * glass and the capsules. Clicks go out through the functions held in content_; the view does not
 * change its own focus or widths in answer, but waits for the next setContent.
 */
#include "companions/strip_bar_view.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "companions/bar_painting.h"
#include "companions/header_button.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr double kRowPadX = 4, kRowPadY = 3;  // around the expanded row
// Shared by the chip's sizeHint and paintEvent: what one measures the other must draw.
constexpr double kChipPad = 10, kChipIcon = 16, kChipGap = 6, kDot = 4;

// The button that cycles the focused window's width, showing its share.
class WidthButton : public QWidget {
  public:
    WidthButton(std::function<void()> action, QWidget* parent)
        : QWidget(parent), action_(std::move(action)) {
        setFixedSize(34, 26);
        setAttribute(Qt::WA_TranslucentBackground);
        setToolTip(QStringLiteral("Ancho de esta ventana: 1/3 · 1/2 · 2/3 · completa"));
        // The button draws only a short share, so a screen reader gets the full tooltip text
        // instead.
        setAccessibleName(toolTip());
    }
    void setLabel(const QString& label) {
        label_ = label;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgWell{8}.paint(p, QRectF(rect()), [&] {
            BarPainting::label(p, QRectF(rect()), label_, 11, QFont::Bold, Theme::Ink::primary(),
                               Qt::ElideNone, Qt::AlignCenter);
        });
    }
    // Acts on release, not on press, so dragging off the button before letting go cancels the
    // click. An empty action is skipped.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            action_)
            action_();
    }

  private:
    QString label_;
    std::function<void()> action_;
};

}  // namespace

// --- StripBarView --------------------------------------------------------------

StripBarView::StripBarView(StripContent content, QWidget* parent)
    : HoverSurface(parent),
      content_(std::move(content)),
      open_(this, content_.expanded ? 1.0 : 0.0, [this] {
          // The effect fades the row's child widgets together, which the view's own painter cannot
          // reach.
          if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row_->graphicsEffect()))
              effect->setOpacity(open_.value());
          // A row at opacity 0 would still take clicks, so it is really hidden once the tween is
          // at 0.01 or below.
          row_->setVisible(open_.value() > 0.01);
          update();
      }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    Look::shared().watch(this);
    buildRow();
    // The argument is copied from content_ before setContent moves it back in, so handing the
    // member to its own setter loses nothing. buildRow must come first, because setContent uses
    // width_ and chipRow_.
    setContent(content_);
    // Sets the starting visibility directly, without relying on the tween to run its callback when
    // it already stands at its target.
    row_->setVisible(content_.expanded);
}

// Builds the lasting parts of the row once; only the chips inside chipRow_ are replaced later, by
// fillChips.
void StripBarView::buildRow() {
    row_ = new QWidget(this);
    row_->setAttribute(Qt::WA_TranslucentBackground);
    auto* effect = new QGraphicsOpacityEffect(row_);
    effect->setOpacity(open_.value());
    row_->setGraphicsEffect(effect);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    previous_ = new HeaderButton(QStringLiteral("chevron.left"), QStringLiteral("Ventana anterior"),
                                 {}, row_);
    next_ = new HeaderButton(QStringLiteral("chevron.right"), QStringLiteral("Ventana siguiente"),
                             {}, row_);
    scroll_ = new QScrollArea(row_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("background: transparent"));
    scroll_->viewport()->setAutoFillBackground(false);
    // Room for a 32 high chip and the 2 above and below it that the chips' layout keeps: 32 + 4 =
    // 36.
    scroll_->setFixedHeight(int(StripChip::height) + 4);
    chipRow_ = new QWidget;
    chipRow_->setAttribute(Qt::WA_TranslucentBackground);
    auto* chips = new QHBoxLayout(chipRow_);
    chips->setContentsMargins(0, 2, 0, 2);
    chips->setSpacing(6);
    // Keeps chipRow_ at the full width its chips ask for, so a long strip runs past the viewport
    // and scrolls instead of being squeezed.
    chips->setSizeConstraint(QLayout::SetFixedSize);
    // The scroll area takes ownership of chipRow_, which was made without a parent.
    scroll_->setWidget(chipRow_);
    // The buttons call through a copy of the current action: an action may
    // bring new content while it runs.
    previous_->setAction([this] {
        if (const auto step = content_.step) step(-1);
    });
    next_->setAction([this] {
        if (const auto step = content_.step) step(+1);
    });
    width_ = new WidthButton(
        [this] {
            // Copied before the call for the same reason as the step actions above.
            if (const auto cycle = content_.cycleWidth) cycle();
        },
        row_);
    layout->addWidget(previous_, 0, Qt::AlignVCenter);
    layout->addWidget(scroll_, 1, Qt::AlignVCenter);
    layout->addWidget(next_, 0, Qt::AlignVCenter);
    layout->addWidget(width_, 0, Qt::AlignVCenter);
}

QList<StripChip*> StripBarView::chips() const {
    return chips_;
}

// content_ has to be replaced first, since the label, the chips and the tween's target are all
// read from it.
void StripBarView::setContent(StripContent content) {
    content_ = std::move(content);
    static_cast<WidthButton*>(width_)->setLabel(
        StripBarLayout::widthLabel(content_.items, content_.focused));
    fillChips();
    open_.animateTo(content_.expanded ? 1.0 : 0.0, Theme::Motion::snappy());
    update();
}

void StripBarView::fillChips() {
    // A chip's click may be what brought the new content: the old chips go
    // once their events are done.
    for (StripChip* chip : std::as_const(chips_)) {
        // Hidden chips take no room in the layout, so the new ones do not line up behind those
        // still waiting to be deleted.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    auto* layout = static_cast<QHBoxLayout*>(chipRow_->layout());
    for (const StripBarItem& item : content_.items) {
        const bool focused = item.index == content_.focused;
        const bool dot = StripBarLayout::showsDot(item.index, content_.visible, content_.focused);
        auto* chip = new StripChip(
            item, focused, dot,
            [focus = content_.focus, index = item.index] {
                // Each chip holds its own copy of focus and of the item's index, so its click does
                // not depend on content_, which may be replaced while the action runs.
                if (focus) focus(index);
            },
            chipRow_);
        layout->addWidget(chip);
        chips_.append(chip);
    }
    chipRow_->adjustSize();
}

// The bar's rectangle less 4 at each side and 3 above and below. The row's geometry and the glass
// painted behind it both come from here, so they stay aligned.
QRectF StripBarView::rowRect() const {
    return BarRoom::bar(*this).adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
}

void StripBarView::resizeEvent(QResizeEvent*) {
    // row_ is not in a layout of this view, so its place has to be set by hand at each resize.
    row_->setGeometry(rowRect().toRect());
}

// Cross-fades the two forms: at an open value of 0.3 the glass is painted at 0.3 and the minimap
// at 0.7. Near either end the form that would be all but invisible is not painted.
void StripBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double open = open_.value();
    if (open > 0.01) {
        p.setOpacity(open);
        const std::optional<QColor> tint = Look::shared().palette().accent;
        BgGlass{Shape::roundedRect(14), tint, true}.paint(p, rowRect());
    }
    if (open < 0.99) {
        p.setOpacity(1 - open);
        const QRectF bar = BarRoom::bar(*this);
        BarPainting::collapsedTrack(p, bar);
        QList<double> shares;
        for (const StripBarItem& item : content_.items) shares.append(item.width);
        const QRectF track =
            bar.adjusted(StripBarLayout::trackPadding, 0, -StripBarLayout::trackPadding, 0);
        // Capsule i is taken to belong to item i, so the shares must stay in the order of
        // content_.items. Focus and visibility are matched by item.index, not by i.
        const QList<QRectF> capsules = StripBarLayout::capsules(shares, track);
        for (int i = 0; i < capsules.size(); ++i) {
            const StripBarItem& item = content_.items[i];
            const QColor unlit = Theme::white(content_.visible.contains(item.index) ? 0.55 : 0.18);
            BarPainting::capsule(p, capsules[i], item.index == content_.focused, unlit);
        }
    }
}

// --- StripChip -----------------------------------------------------------------

StripChip::StripChip(const StripBarItem& item, bool focused, bool dot, std::function<void()> action,
                     QWidget* parent)
    : QWidget(parent), item_(item), focused_(focused), dot_(dot), action_(std::move(action)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(item_.title);
    setAccessibleName(label());
    // The size is fixed for the chip's life: item, focus and dot have no setters, and a change of
    // content makes new chips.
    setFixedSize(sizeHint());
}

// Measured in the font paintEvent uses, heavier when focused, and rounded up so that the text is
// not cut by a fraction. Longer titles stop at 160 and are elided when painted.
double StripChip::labelWidth() const {
    const QFontMetricsF metrics(Theme::font(11.5, focused_ ? QFont::DemiBold : QFont::Medium));
    return std::min(maxLabel, std::ceil(metrics.horizontalAdvance(label())));
}

// Adds up the parts from left to right: a label 50 wide gives 10 + 16 + 6 + 50 + 10 = 92, and a
// dot adds 6 + 4 for 102.
QSize StripChip::sizeHint() const {
    double w = kChipPad + kChipIcon + kChipGap + labelWidth() + kChipPad;
    if (dot_) w += kChipGap + kDot;
    return QSize(int(std::ceil(w)), int(height));
}

void StripChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        action_)
        action_();
}

void StripChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    const Shape capsule = Shape::capsule();
    const QPainterPath outline = capsule.path(r);
    if (focused_) {
        p.setOpacity(0.85);
        p.fillPath(outline, Theme::accentGradient(r));
        p.setOpacity(1);
    } else {
        p.fillPath(outline, Theme::white(0.07));
    }
    // The inset of half the line's width keeps the stroke inside the widget, where it would
    // otherwise be clipped.
    strokePath(p, capsule.insetPath(r, 0.5), Theme::white(focused_ ? 0.3 : 0.1), 1);
    const QColor ink = focused_ ? Theme::Ink::primary() : Theme::Ink::secondary();
    const QRectF icon(r.left() + kChipPad, r.center().y() - kChipIcon / 2, kChipIcon, kChipIcon);
    // The icon takes no ink colour, so it is dimmed by the ink's alpha to match the text of an
    // unfocused chip.
    if (!focused_) p.setOpacity(ink.alphaF());
    BarPainting::appIcon(p, icon, item_.bundle);
    p.setOpacity(1);
    const QRectF text(icon.right() + kChipGap, r.top(), labelWidth(), r.height());
    BarPainting::label(p, text, label(), 11.5, focused_ ? QFont::DemiBold : QFont::Medium, ink,
                       Qt::ElideMiddle);
    if (dot_) {
        // Follows the label by the gap that sizeHint counted, which leaves the usual padding of 10
        // to its right.
        const QRectF dot(text.right() + kChipGap, r.center().y() - kDot / 2, kDot, kDot);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.6));
        p.drawEllipse(dot);
    }
}

}  // namespace ordivo
