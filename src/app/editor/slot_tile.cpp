/*
 * Paints one slot as a tile: its surface, border and drop-target look, then a centred stack of
 * badge, app icons and hint. The setters move animated values that ask the owner to repaint, and
 * paint reads whatever those values are at that moment. The surface is drawn before the content,
 * and grid mode adds glass that the other modes leave out. Callers give the slot with setSlot and
 * its rectangle with place.
 */
#include "app/editor/slot_tile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include "app/editor/canvas_logic.h"
#include "app/editor/companion_menu_model.h"
#include "app/key_names.h"
#include "platform/platform.h"
#include "style/app_icon_row.h"
#include "style/backgrounds.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Shared by the painting and by shape(), so the outline used for hit tests matches the one drawn.
const Shape kTileShape = Shape::roundedRect(SlotTile::cornerRadius);
// How far the drop target's band reaches in from the edge where it cannot be
// a translucent fill.
constexpr qreal kTargetBand = 10;

// Scales what the painter draws next by `factor` about `centre`.
void scaleAbout(QPainter& painter, QPointF centre, qreal factor) {
    // The last call applies to a point first: with centre 100 and factor 0.97, a point at 0 goes
    // to -100, then -97, then 3.
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

}  // namespace

SlotTile::SlotTile(QObject* owner, const std::function<void()>& repaint)
    : hover_(owner, 0.0, repaint),
      highlight_(owner, 0.0, repaint),
      targetLook_(owner, 0.0, repaint),
      lift_(owner, 0.0, repaint),
      rect_(owner, QRectF(), repaint) {}

void SlotTile::setSlot(const Slot& slot, int number) {
    // Icons are fetched again only when the apps change. Before the first placement they are
    // always fetched, since an empty app list would equal that of a default slot.
    if (slot.apps != slot_.apps || !placed_) icons_ = AppIconRow::iconsFor(slot.apps);
    slot_ = slot;
    number_ = number;
}

void SlotTile::place(const QRectF& target, bool animate) {
    // The first placement jumps, as the tile would otherwise grow out of the empty starting
    // rectangle.
    if (!placed_ || !animate) {
        rect_.jumpTo(target);
    } else {
        rect_.animateTo(target, Theme::Motion::organic());
    }
    placed_ = true;
}

void SlotTile::setHovered(bool on) {
    hovered_ = on;
    hover_.animateTo(on ? 1.0 : 0.0, Theme::Motion::snappy());
}

void SlotTile::setSelected(bool on) {
    selected_ = on;
    // The flag is stored before highlighted() is asked, and that answer, not `on`, decides where
    // the border goes. setTarget and setLifted do the same.
    highlight_.animateTo(highlighted() ? 1.0 : 0.0, Theme::Motion::snappy());
}

void SlotTile::setTarget(bool on) {
    target_ = on;
    highlight_.animateTo(highlighted() ? 1.0 : 0.0, Theme::Motion::snappy());
    targetLook_.animateTo(on ? 1.0 : 0.0, Theme::Motion::snappy());
}

void SlotTile::setLifted(bool on) {
    lifted_ = on;
    highlight_.animateTo(highlighted() ? 1.0 : 0.0, Theme::Motion::snappy());
    lift_.animateTo(on ? 1.0 : 0.0, Theme::Motion::organic());
}

QPainterPath SlotTile::shape() const {
    return kTileShape.path(rect());
}

QString SlotTile::companionSymbol(const Slot& slot) {
    return slot.companion ? CompanionMenuModel::symbol(*slot.companion) : QString();
}

QString SlotTile::hint() {
    return QStringLiteral("Arrastra para mover · %1 para elegir varias")
        .arg(KeyNames::caption(QStringLiteral("⇧clic")));
}

// The last base glass colour serves as the background that translucent colours are blended onto
// when there is no compositor.
QColor SlotTile::opaqueBackdrop() {
    return glassBaseStops(1).back().second;
}

void SlotTile::paintGlassOver(QPainter& painter, const QRectF& r, Shape shape, const QColor& tint,
                              double highlight) {
    // Cross-fades plain and tinted glass within the painter's current opacity: at highlight 0.25
    // the plain layer gets 0.75 of it and the tinted one 0.25. At 0 or 1 a single layer is
    // painted. The opacity is put back at the end, so callers can go on drawing.
    const double outer = painter.opacity();
    if (highlight < 1) {
        painter.setOpacity(outer * (1 - highlight));
        BgGlass{shape, std::nullopt, false}.paintOver(painter, r);
    }
    if (highlight > 0) {
        painter.setOpacity(outer * std::min(highlight, 1.0));
        BgGlass{shape, tint, false}.paintOver(painter, r);
    }
    painter.setOpacity(outer);
}

void SlotTile::paint(QPainter& painter, bool gridMode, const Look::Palette& palette) const {
    const QRectF r = rect();
    if (r.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A fully lifted tile shrinks to 0.97 about its centre, so a width of 200 shows as 194.
    // Surface and content shrink together.
    scaleAbout(painter, r.center(), 1 - 0.03 * lift_.value());
    paintSurface(painter, r, gridMode, palette);
    paintContent(painter, r, gridMode, palette);
    painter.restore();
}

// Sets absolute opacities and ends at 1, which paintContent then starts from. Outside grid mode
// only the target fill and the border are drawn.
void SlotTile::paintSurface(QPainter& painter, const QRectF& r, bool gridMode,
                            const Look::Palette& palette) const {
    const QPainterPath path = kTileShape.path(r);
    const double h = highlight_.value();
    if (gridMode) {
        if (lift_.value() > 0) {
            // The lifted tile's shadows come in as it rises.
            const auto [near, far] = BgGlass{kTileShape, palette.accent, true}.shadows();
            painter.setOpacity(std::clamp(lift_.value(), 0.0, 1.0));
            paintShadow(painter, path, near.color, near.blur, near.offset);
            paintShadow(painter, path, far.color, far.blur, far.offset);
            painter.setOpacity(1);
        }
        BgGlass{kTileShape, std::nullopt, false}.paintBehind(painter, r);
        paintGlassOver(painter, r, kTileShape, palette.accent, h);
    }
    const bool composited = Platform::current().compositor().composited();
    paintTargetFill(painter, r, gridMode, composited, palette);

    // The resting border fades out as the accent border and its glow fade in.
    if (h < 1) {
        // In grid mode hovering raises the white from 0.22 to 0.45; elsewhere it stays at 0.3.
        const double white = gridMode ? 0.22 + 0.23 * hover_.value() : 0.3;
        const QColor line =
            composited ? Theme::white(white) : opaqueOver(Theme::white(white), opaqueBackdrop());
        painter.setOpacity(1 - h);
        // The inset is half the line width, which keeps the whole stroke inside the tile's edge.
        // The 3-wide accent line below is inset by 1.5 for the same reason.
        strokePath(painter, kTileShape.insetPath(r, 0.75), line, 1.5);
    }
    if (h > 0) {
        const QPainterPath line = kTileShape.insetPath(r, 1.5);
        // The shadow is cast by the outline turned into a ring, not by the filled tile, so the
        // glow follows the line.
        QPainterPathStroker stroker;
        stroker.setWidth(3);
        painter.setOpacity(std::clamp(h, 0.0, 1.0));
        paintShadow(painter, stroker.createStroke(line), Theme::withOpacity(palette.glow, 0.75), 22,
                    QPointF());
        strokePath(painter, line, Theme::accentGradient(r, palette), 3);
    }
    painter.setOpacity(1);
}

void SlotTile::paintTargetFill(QPainter& painter, const QRectF& r, bool gridMode, bool composited,
                               const Look::Palette& palette) const {
    const double shown = targetLook_.value();
    if (shown <= 0) return;
    // The fade is in the tint's alpha here, 0.09 when half shown. The band below fades through the
    // painter's opacity instead, because its colour is already blended with the backdrop.
    const QColor tint = Theme::withOpacity(palette.accent, 0.18 * shown);
    // Grid mode's glass is there to blend with, opaque or not.
    if (composited || gridMode) {
        painter.fillPath(kTileShape.path(r), tint);
        return;
    }
    // Over the windows, a faint tint would fall below the outline's
    // threshold and vanish: a band inside the edge lights up instead.
    const QPainterPath band = kTileShape.path(r).subtracted(kTileShape.insetPath(r, kTargetBand));
    painter.setOpacity(std::clamp(shown, 0.0, 1.0));
    painter.fillPath(band, opaqueOver(Theme::withOpacity(palette.accent, 0.6), opaqueBackdrop()));
    painter.setOpacity(1);
}

void SlotTile::paintContent(QPainter& painter, const QRectF& r, bool gridMode,
                            const Look::Palette& palette) const {
    const double s = CanvasLogic::tileScale(r.size());
    const QFont hintFont = Theme::font(11, QFont::Medium);
    const qreal hintH = QFontMetricsF(hintFont).height();
    // The lifted flag is tested, not its animation, so the hint goes at once when a drag starts.
    const double hintShown = gridMode && !lifted_ ? std::clamp(hover_.value(), 0.0, 1.0) : 0.0;
    const QSizeF row = AppIconRow::sizeFor(icons_.size(), iconSide * s);
    const qreal badge = badgeSide * s;
    // The hint takes its room as it fades in, so the stack rises smoothly.
    qreal height = badge + hintShown * (stackSpacing * s + hintH);
    if (!icons_.isEmpty()) height += stackSpacing * s + row.height();

    painter.save();
    scaleAbout(painter, r.center(), 1 + 0.08 * targetLook_.value());
    // The stack is centred on its full height: if badge, gap and icon row came to 68, it would
    // start 34 above the centre. Each later step of y must match what was added to the height, or
    // the stack drifts off centre.
    qreal y = r.center().y() - height / 2;
    paintBadge(painter, QRectF(r.center().x() - badge / 2, y, badge, badge), s, palette);
    y += badge + stackSpacing * s;
    // Without icons neither the row nor its gap is counted, and the hint follows the badge
    // directly.
    if (!icons_.isEmpty()) {
        AppIconRow::paint(painter, QRectF(QPointF(r.center().x() - row.width() / 2, y), row),
                          icons_, iconSide * s);
        y += row.height() + stackSpacing * s;
    }
    if (hintShown > 0) {
        painter.setOpacity(hintShown);
        painter.setFont(hintFont);
        painter.setPen(Theme::Ink::tertiary());
        // Leaves 12 on each side, so a tile 200 wide gives the hint 176 before it is elided. The
        // hint's font does not scale with the tile.
        const QRectF line(r.left() + 12, y, r.width() - 24, hintH);
        const QString text =
            QFontMetricsF(hintFont).elidedText(hint(), Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.restore();
}

void SlotTile::paintBadge(QPainter& painter, const QRectF& r, double s,
                          const Look::Palette& palette) const {
    const Shape circle = Shape::circle();
    BgGlass{circle, std::nullopt, false}.paintBehind(painter, r);
    const QString symbol = companionSymbol(slot_);
    // A companion slot shows its symbol in place of the number.
    if (!symbol.isEmpty()) {
        Symbols::paint(painter, r, symbol, 24 * s, Theme::Ink::primary());
    } else {
        painter.setFont(Theme::font(30 * s, QFont::Bold));
        painter.setPen(Theme::Ink::primary());
        painter.drawText(r, Qt::AlignCenter, QString::asprintf("%lld", (long long)number_));
    }
    // The glass goes on last, so the highlight tint also covers the symbol or number.
    paintGlassOver(painter, r, circle, palette.accent, highlight_.value());
}

}  // namespace ordivo
