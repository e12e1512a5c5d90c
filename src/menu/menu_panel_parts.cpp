/*
 * Draws and sizes the panel's own pieces: the sliding wrapper for cards, the status light, the
 * warning card, the row of monitor miniatures and the arrange button. In the wrapper and the light
 * a tween holds the value, and its callback asks for a new layout or a repaint. Reveal and
 * MonitorsCard place their children by hand in resizeEvent, which they also call directly when
 * something other than their size has changed. Sizes and painting rest on the same helpers, so
 * what is measured matches what is drawn.
 */
#include "menu/menu_panel_parts.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/mini_grid.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

QLabel* makeLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& ink,
                  QWidget* parent) {
    return makeInkLabel(text, points, weight, ink, parent);
}

// ---- Reveal ------------------------------------------------------------------

Reveal::Reveal(QWidget* content, QWidget* parent)
    : QWidget(parent),
      content_(content),
      fade_(new QGraphicsOpacityEffect(this)),
      progress_(this, 1.0, [this] { follow(); }) {
    // progress_ starts at 1, so a new Reveal is fully open until setShown says otherwise.
    content_->setParent(this);
    content_->setGraphicsEffect(fade_);
    fade_->setEnabled(false);
    // The fixed vertical policy keeps the column from stretching the Reveal beyond the height it
    // asks for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Reveal::setShown(bool shown, bool animated) {
    const double target = shown ? 1.0 : 0.0;
    // Opening needs the widget visible from the start, as a layout gives a hidden one no room.
    // Closing hides it only at the end, in follow().
    if (shown) setVisible(true);
    if (animated) {
        progress_.animateTo(target, Theme::Motion::organic());
    } else {
        progress_.jumpTo(target);
        // Settles the opacity, visibility and geometry before the call returns.
        follow();
    }
}

// A card whose height depends on its width is asked at that width, others by their size hint. A
// widget with no hint reports -1, which becomes 0.
int Reveal::contentHeight(int width) const {
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                     : content_->sizeHint().height();
    return std::max(height, 0);
}

// A card 80 high at progress 0.25 takes 20. Progress outside 0 to 1 counts as the nearer end.
int Reveal::heightForWidth(int width) const {
    return int(std::lround(contentHeight(width) * std::clamp(progress_.value(), 0.0, 1.0)));
}

// Uses the real width once there is one, because wrapped text changes height with it; before that,
// the card's preferred width.
QSize Reveal::sizeHint() const {
    const int width = content_->sizeHint().width();
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

// Runs as the progress changes. Hiding asks for both the value and the target to be 0: at the
// start of an opening the value may still be 0, and hiding then would take away a card that is
// coming in.
void Reveal::follow() {
    const double p = progress_.value();
    // Fully in, the card draws as it is; on the way, faded.
    fade_->setEnabled(p < 1);
    fade_->setOpacity(std::clamp(p, 0.0, 1.0));
    // Gone: the column leaves no spacing for it either.
    if (p <= 0 && progress_.target() <= 0) setVisible(false);
    updateGeometry();
    // Moves the card even if the Reveal's own size has not changed. The handler ignores its
    // argument, so null will do.
    resizeEvent(nullptr);
}

bool Reveal::event(QEvent* event) {
    // The card asks for another height (its notes came, a line went).
    if (event->type() == QEvent::LayoutRequest) {
        // The Reveal has no layout of its own, so it passes the request up to its parent and
        // places the card again itself.
        updateGeometry();
        resizeEvent(nullptr);
        return true;
    }
    return QWidget::event(event);
}

void Reveal::resizeEvent(QResizeEvent*) {
    const int height = contentHeight(width());
    const double p = std::clamp(progress_.value(), 0.0, 1.0);
    // The card keeps its full height and is shifted up, not squeezed. At 80 high and progress 0.25
    // it sits at -60, so its lowest 20 show in a Reveal 20 high and the rest is clipped.
    content_->setGeometry(0, int(std::lround(-(1 - p) * height)), width(), height);
}

// ---- StatusDot ---------------------------------------------------------------

namespace {
constexpr qreal kDotSide = 7;
constexpr qreal kGlowRadius = 4;
}  // namespace

StatusDot::StatusDot(QWidget* parent)
    : QWidget(parent), color_(this, QColor(), [this] { update(); }) {
    // 7 + 2 × 4 = 15, room for the dot with its glow on both sides. The panel's header offsets its
    // status row by the same 4.
    const int side = int(kDotSide + 2 * kGlowRadius);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void StatusDot::setColor(const QColor& color, bool animated) {
    // The colour starts out invalid, with nothing to blend from, so the first one is set at once
    // even if animation is asked for.
    if (animated && color_.value().isValid())
        color_.animateTo(color, Theme::Motion::organic());
    else
        color_.jumpTo(color);
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.value();
    const QPointF centre = QRectF(rect()).center();
    // The glow: the dot's own colour at 0.8, fading out over the blur radius.
    QRadialGradient glow(centre, kDotSide / 2 + kGlowRadius);
    glow.setColorAt(0, Theme::withOpacity(color, 0.8));
    // The stop lies at the dot's rim, 3.5 ÷ 7.5 or about 0.47 of the way out. The glow is at 0.5
    // there and reaches nothing at 7.5, exactly the widget's edge, so it is not cut off.
    glow.setColorAt(kDotSide / 2 / (kDotSide / 2 + kGlowRadius), Theme::withOpacity(color, 0.5));
    glow.setColorAt(1, Theme::withOpacity(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, kDotSide / 2 + kGlowRadius, kDotSide / 2 + kGlowRadius);
    // Drawn after the glow, so the plain colour covers the glow's middle.
    p.setBrush(color);
    p.drawEllipse(centre, kDotSide / 2, kDotSide / 2);
}

// ---- PermissionCard ----------------------------------------------------------

PermissionCard::PermissionCard(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    QLabel* text = makeLabel(MenuPanelModel::permissionText(), 12.5, QFont::Normal,
                             Theme::Ink::secondary(), this);
    // Wrapping makes the card's height depend on its width, which the layout reports and the
    // Reveal around it asks for.
    text->setWordWrap(true);
    column->addWidget(text);
    Look::shared().watch(this);
}

void PermissionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const Shape shape = Shape::roundedRect(16);
    // A card's tint is a faint glow in one corner, lost on dark glass; this
    // card is a warning, so the colour washes its whole face and its edge.
    BgCard{16, Theme::warning(), false}.paint(p, r, [&] {
        // Runs from corner to corner, stronger at the top left and weaker at the bottom right.
        QLinearGradient wash(r.topLeft(), r.bottomRight());
        wash.setColorAt(0, Theme::withOpacity(Theme::warning(), 0.16));
        wash.setColorAt(1, Theme::withOpacity(Theme::warning(), 0.05));
        p.fillPath(shape.path(r), wash);
    });
    // The path is drawn half a point in, so the stroke of 1 lies wholly inside the widget instead
    // of losing its outer half.
    strokePath(p, shape.insetPath(r, 0.5), Theme::withOpacity(Theme::warning(), 0.45), 1);
}

// ---- MonitorsCard ------------------------------------------------------------

namespace {
// Measuring and painting both take the font from here; if they differed, names would no longer fit
// the columns worked out for them.
QFont monitorNameFont() {
    return Theme::font(10, QFont::Medium);
}
}  // namespace

MonitorsCard::MonitorsCard(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Look::shared().watch(this);
}

void MonitorsCard::setMonitors(const QList<MenuPanelModel::Monitor>& monitors) {
    // Spares the miniatures a rebuild when a signal brought nothing new.
    if (monitors == monitors_) return;
    monitors_ = monitors;
    while (grids_.size() > monitors_.size()) delete grids_.takeLast();
    // Existing miniatures are reused, and only the difference is deleted or made. After this,
    // grids_[i] belongs to monitors_[i], which the placing relies on.
    while (grids_.size() < monitors_.size()) {
        auto* grid = new MiniGrid(this);
        // Display only: no click, hover or help.
        grid->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        grid->show();
        grids_.append(grid);
    }
    for (qsizetype i = 0; i < monitors_.size(); ++i) grids_[i]->setSlots(monitors_[i].slots);
    updateGeometry();
    // The card's height does not depend on the monitors, so no resize may follow; the miniatures
    // are placed here directly.
    resizeEvent(nullptr);
    update();
}

qreal MonitorsCard::nameHeight() const {
    return std::ceil(QFontMetricsF(monitorNameFont()).height());
}

// Works out the rectangles for both the child miniatures and the painted names. For example, at
// width 324 the room is 300; columns of 190 and 200 with a gap of 10 need 400, so the scale is
// 0.75 and they become 142.5, 7.5 and 150. The miniatures are then 30 high and start 10 lower.
QList<MonitorsCard::Placed> MonitorsCard::place(qreal width) const {
    const QFontMetricsF metrics(monitorNameFont());
    QList<qreal> widths;
    qreal row = 0;
    for (const MenuPanelModel::Monitor& monitor : monitors_) {
        // A column is as wide as the miniature or the name, whichever is wider, so neighbouring
        // names do not run into each other.
        widths.append(std::max(monitor.size.width(), metrics.horizontalAdvance(monitor.name)));
        row += widths.last();
    }
    // There is one gap fewer than there are monitors; the lower bound keeps an empty list from
    // giving a negative gap.
    row += spacing * std::max<qsizetype>(monitors_.size() - 1, 0);
    const qreal room = width - 2 * padding;
    // Rows are shrunk but not enlarged. A card narrower than its padding has negative room, and
    // then an empty row would be divided by zero without the second test.
    const qreal scale = row > room && row > 0 ? room / row : 1.0;
    qreal x = padding + (room - row * scale) / 2;
    const qreal gridsTop = padding;
    QList<Placed> placed;
    for (qsizetype i = 0; i < monitors_.size(); ++i) {
        const QSizeF gridSize = monitors_[i].size * scale;
        const qreal column = widths[i] * scale;
        // Bottom-aligned row of equal-height miniatures: they share a baseline.
        const qreal top = gridsTop + MenuPanelModel::miniatureHeight * (1 - scale);
        const QRectF grid(x + (column - gridSize.width()) / 2, top, gridSize.width(),
                          gridSize.height());
        // Names keep their place and font size whatever the scale; only their column narrows, and
        // painting shortens the text to fit.
        const QRectF name(x, gridsTop + MenuPanelModel::miniatureHeight + nameGap, column,
                          nameHeight());
        placed.append({grid, name});
        x += column + spacing * scale;
    }
    return placed;
}

// The width plays no part: a scaled row stays within the same band of 40 and the names do not
// move. That makes 70 plus the height of a name, also with no monitors.
int MonitorsCard::heightForWidth(int) const {
    return int(2 * padding + MenuPanelModel::miniatureHeight + nameGap + nameHeight());
}

QSize MonitorsCard::sizeHint() const {
    return QSize(200, heightForWidth(200));
}

void MonitorsCard::resizeEvent(QResizeEvent*) {
    const QList<Placed> placed = place(width());
    for (qsizetype i = 0; i < grids_.size() && i < placed.size(); ++i)
        grids_[i]->setGeometry(placed[i].grid.toAlignedRect());
}

void MonitorsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    BgCard{16, std::nullopt, false}.paint(p, QRectF(rect()), [&] {
        const QList<Placed> placed = place(width());
        const QFont font = monitorNameFont();
        const QFontMetricsF metrics(font);
        p.setFont(font);
        p.setPen(Theme::Ink::tertiary());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            // The extra point keeps a name that exactly fills its column from being shortened over
            // a rounding difference.
            const QString name =
                metrics.elidedText(monitors_[i].name, Qt::ElideRight, placed[i].name.width() + 1);
            p.drawText(placed[i].name, Qt::AlignHCenter | Qt::AlignTop, name);
        }
    });
}

// ---- ArrangeButton -----------------------------------------------------------

namespace {
const QString kArrangeSymbol = QStringLiteral("square.and.pencil");
// The caps stand a little closer to the capsule's round end than the label.
constexpr qreal kCapsInset = 8;
}  // namespace

ArrangeButton::ArrangeButton(QWidget* parent)
    : GlassButton({true}, QString(), QString(), parent),
      caps_(new KeyCaps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")}, this)) {
    // Drawn by the button itself, so it fades with the capsule.
    caps_->hide();
    // No layout handles the hidden caps, so their size is set by hand. The size hint, the picture
    // and its position read it from here.
    caps_->resize(caps_->sizeHint());
    // The base button is given no text, so assistive tools need the name set explicitly.
    setAccessibleName(label());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ArrangeButton::label() const {
    return QStringLiteral("Acomodar ventanas y grid");
}

QFont ArrangeButton::labelFont() {
    return Theme::font(GlassButtonBody::labelPoints, QFont::DemiBold);
}

// Adds up the same pieces from left to right that paintEvent draws, with 16 between label and
// caps. A change to one needs the same change in the other, or the label runs into the caps.
QSize ArrangeButton::sizeHint() const {
    const qreal width =
        GlassButtonBody::horizontalPadding + Symbols::side(GlassButtonBody::labelPoints) +
        GlassButtonBody::symbolSpacing + QFontMetricsF(labelFont()).horizontalAdvance(label()) +
        16 + caps_->width() + kCapsInset;
    return QSize(int(std::ceil(width)),
                 std::max(int(GlassButtonBody::minimumHeight), caps_->height() + 8));
}

void ArrangeButton::paintEvent(QPaintEvent* event) {
    // The base class paints the capsule first; the symbol, label and caps go on top of it.
    GlassButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Gives the content the same opacity as the button's body, so that they fade together.
    p.setOpacity(body().opacity());
    const qreal side = Symbols::side(GlassButtonBody::labelPoints);
    qreal x = GlassButtonBody::horizontalPadding;
    Symbols::paint(p, QRectF(x, (height() - side) / 2, side, side), kArrangeSymbol,
                   GlassButtonBody::labelPoints, Theme::Ink::primary());
    x += side + GlassButtonBody::symbolSpacing;
    p.setFont(labelFont());
    p.setPen(Theme::Ink::primary());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    // The caps are drawn into a picture of their own first: rendering a
    // widget straight onto this painter, while the glow effect collects the
    // button's picture, would paint past that picture.
    const qreal dpr = devicePixelRatioF();
    // The picture is kept between paints and made again only when the pixel ratio changes, as on a
    // move to another screen.
    if (capsPicture_.isNull() || capsPicture_.devicePixelRatio() != dpr) {
        // Sized in device pixels: caps of 60 × 20 at a ratio of 2 need 120 × 40. Setting the ratio
        // on the picture lets the caps still be drawn in points.
        capsPicture_ = QImage(caps_->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        capsPicture_.setDevicePixelRatio(dpr);
        capsPicture_.fill(Qt::transparent);
        // Leaving out the window background keeps the space around the caps transparent.
        caps_->render(&capsPicture_, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    p.drawImage(QPointF(width() - kCapsInset - caps_->width(), (height() - caps_->height()) / 2),
                capsPicture_);
}

}  // namespace ordivo
