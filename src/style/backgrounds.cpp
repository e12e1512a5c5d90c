/*
 * Paints the glass, well and card surfaces as layers below and above a caller's content. Glass
 * first settles its opacities from the look, then draws shadows, tint and gradient behind, and
 * glow, sheen and rim over; both halves go through PictureCache under keys that must name whatever
 * changes the picture. Wells and cards are cheaper and draw straight onto the caller's painter. In
 * each case paintBehind has to run before the content and paintOver after it.
 */
#include "style/backgrounds.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "style/look.h"
#include "style/picture_cache.h"
#include "style/theme.h"

namespace ordivo {

using Theme::black;
using Theme::white;

namespace {

// The opacity is clamped because callers scale it past 1: glassBaseStops(1) asks for 1.08 at its
// last stop.
QColor srgb(double r, double g, double b, double opacity) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(opacity, 0.0, 1.0)));
}

void paintLayers(const std::function<void()>& behind, const std::function<void()>& content,
                 const std::function<void()>& over) {
    behind();
    // An empty function is allowed and leaves just the two layers, which is what the default
    // argument of the paint methods gives.
    if (content) content();
    over();
}

}  // namespace

QGradientStops glassBaseStops(double o) {
    return {{0.0, srgb(0.11, 0.13, 0.18, o)},
            {0.5, srgb(0.05, 0.06, 0.10, o * 1.04)},
            {1.0, srgb(0.03, 0.04, 0.07, o * 1.08)}};
}

// --- glass ---------------------------------------------------------------

BgGlass::Base BgGlass::base(double glass, bool opaque, bool blurred) {
    // The opaque base has no tint and no material, and it ignores both the glass setting and the
    // blur.
    if (opaque) return {0.92, 0, false};
    double tint = glass * 0.82;
    const double gradient = std::clamp(glass, 0.0, 1.0);
    if (!blurred && gradient < 1) {
        // The tint and the gradient together let 1 - cover through.
        tint = std::max(tint, 1 - (1 - unblurredCover) / (1 - gradient));
    }
    return {glass, std::clamp(tint, 0.0, 1.0), true};
}

std::pair<BgGlass::ShadowLayer, BgGlass::ShadowLayer> BgGlass::shadows() const {
    const double on = shadow ? 1 : 0;
    const QColor second = Theme::withOpacity(accentTint.value_or(Qt::black), 0.14 * on);
    return {{black(0.5 * on), 30, {0, 18}}, {second, 16, {0, 6}}};
}

// Takes the larger reach of the visible layers on each side. With the shadow on, the first layer
// needs 30 left and right, 30 - 18 = 12 above and 30 + 18 = 48 below; the second needs less
// everywhere, so the result is 30, 12, 30, 48. These margins follow the numbers in shadows() by
// themselves.
QMargins BgGlass::shadowRoom() const {
    QMargins room;
    const auto [first, second] = shadows();
    for (const ShadowLayer& s : {first, second}) {
        if (s.color.alpha() == 0) continue;
        const auto reach = [&](qreal offset) {
            return std::max(0, int(std::ceil(s.blur + offset)));
        };
        room.setLeft(std::max(room.left(), reach(-s.offset.x())));
        room.setTop(std::max(room.top(), reach(-s.offset.y())));
        room.setRight(std::max(room.right(), reach(s.offset.x())));
        room.setBottom(std::max(room.bottom(), reach(s.offset.y())));
    }
    return room;
}

// The accent colours just the second stop; the white stops around it keep the rim lit from the
// top-left whatever the tint.
QGradientStops BgGlass::rimStops() const {
    const QColor middle = Theme::withOpacity(accentTint.value_or(Qt::white), 0.22);
    return {{0.0, white(0.36)}, {0.35, middle}, {0.75, white(0.08)}, {1.0, white(0.04)}};
}

namespace {

// What every picture of a glass layer depends on besides the look: the
// shape at its size and the tint.
PictureCache::Key glassKey(const char* layer, const BgGlass& glass, const QRectF& rect) {
    PictureCache::Key key(layer);
    // The size is part of the key but the position is not, so equal surfaces in different places
    // share a key. A new field that alters the drawing has to be added here or by the caller, or a
    // stale picture would be reused.
    key.add(double(glass.shape.kind)).add(glass.shape.radius).add(rect.size());
    key.add(glass.accentTint.value_or(QColor()));
    return key;
}

}  // namespace

void BgGlass::paintBehind(QPainter& painter, const QRectF& rect) const {
    const Base layer = base(Look::shared().glass(), Theme::opaqueBase(), Theme::glassBlurred());
    const auto [first, second] = shadows();
    // One unit is added around the shape for its softened edge, then the area grows to take in
    // each visible shadow; anything outside it would be missing from the picture.
    QRectF area = rect.adjusted(-1, -1, 1, 1);
    for (const ShadowLayer& s : {first, second}) {
        if (s.color.alpha() > 0) area |= shadowBounds(rect, s.blur, s.offset);
    }
    PictureCache::Key key = glassKey("glass-behind", *this, rect);
    // The shadow flag and the computed base change this layer alone, so they are added here and
    // not in glassKey.
    key.add(shadow ? 1 : 0).add(layer.gradientOpacity).add(layer.tintOpacity).add(layer.material);
    PictureCache::drawPainted(painter, area, key, [&](QPainter& p) {
        const QPainterPath path = shape.path(rect);
        p.setRenderHint(QPainter::Antialiasing);
        // Shadows come first, then the tint, then the gradient, each lying over the one before. A
        // switched-off shadow is still passed on, with a transparent colour.
        paintShadow(p, path, first.color, first.blur, first.offset);
        paintShadow(p, path, second.color, second.blur, second.offset);
        if (layer.material) {
            // The window system has no frosted material to lend us: its tint
            // over whatever shows through the translucent window stands for it.
            p.fillPath(path, srgb(0.05, 0.06, 0.10, layer.tintOpacity));
        }
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setStops(glassBaseStops(layer.gradientOpacity));
        p.fillPath(path, gradient);
    });
}

void BgGlass::paintOver(QPainter& painter, const QRectF& rect) const {
    const QRectF area = rect.adjusted(-1, -1, 1, 1);
    // Nothing drawn here reads the glass setting or the shadow flag, so the shared key is enough.
    PictureCache::drawPainted(painter, area, glassKey("glass-over", *this, rect), [&](QPainter& p) {
        const QPainterPath path = shape.path(rect);
        p.setRenderHint(QPainter::Antialiasing);
        if (accentTint) {
            // The glow has a fixed radius: it is down to 0.04 at 110 units from the top-left
            // corner and gone at 220, so on a large panel it stays in that corner.
            QRadialGradient glow(rect.topLeft(), 220);
            glow.setFocalRadius(2);
            glow.setColorAt(0, Theme::withOpacity(*accentTint, 0.2));
            glow.setColorAt(0.5, Theme::withOpacity(*accentTint, 0.04));
            glow.setColorAt(1, Qt::transparent);
            p.fillPath(path, glow);
        }
        QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
        sheen.setStops({{0.0, white(0.16)},
                        {0.3, white(0.04)},
                        {0.6, Qt::transparent},
                        {1.0, Qt::transparent}});
        p.fillPath(path, sheen);

        QLinearGradient rim(rect.topLeft(), rect.bottomRight());
        rim.setStops(rimStops());
        strokePath(p, path, rim, 1.2);
    });
}

void BgGlass::paint(QPainter& painter, const QRectF& rect,
                    const std::function<void()>& content) const {
    paintLayers([&] { paintBehind(painter, rect); }, content, [&] { paintOver(painter, rect); });
}

// --- well ----------------------------------------------------------------

void BgWell::paintBehind(QPainter& painter, const QRectF& rect) const {
    // Saving and restoring keeps the antialiasing hint from leaking into the content, which is
    // drawn next with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, black(0.46));
    fill.setColorAt(1, black(0.28));
    painter.fillPath(continuousRoundedRect(rect, radius), fill);
    painter.restore();
}

void BgWell::paintOver(QPainter& painter, const QRectF& rect) const {
    // Dark at the top and light at the bottom makes the surface look sunken. The path is inset by
    // half the stroke width, so a line centred on it stays inside the rectangle.
    QLinearGradient border(rect.topLeft(), rect.bottomLeft());
    border.setColorAt(0, black(0.45));
    border.setColorAt(1, white(0.10));
    strokePath(painter, Shape::roundedRect(radius).insetPath(rect, 0.5), border, 1);
}

void BgWell::paint(QPainter& painter, const QRectF& rect,
                   const std::function<void()>& content) const {
    paintLayers([&] { paintBehind(painter, rect); }, content, [&] { paintOver(painter, rect); });
}

// --- card ----------------------------------------------------------------

BgCard::Levels BgCard::levels() const {
    // The values follow the field order of Levels: two fills, the tint's glow, two borders.
    // Hovering raises all five.
    if (hovered) return {0.095, 0.05, 0.16, 0.26, 0.14};
    return {0.068, 0.032, 0.09, 0.16, 0.07};
}

QGradientStops BgCard::borderStops() const {
    const Levels l = levels();
    // The tint reaches the middle stop alone, and the last stop stays at 0.03 whether hovered or
    // not.
    return {{0.0, white(l.borderStart)},
            {0.5, Theme::withOpacity(tint.value_or(Qt::white), l.borderMiddle)},
            {1.0, white(0.03)}};
}

void BgCard::paintBehind(QPainter& painter, const QRectF& rect) const {
    const QPainterPath path = continuousRoundedRect(rect, radius);
    const Levels l = levels();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // By the rule used in shadowRoom, a blur of 10 moved down by 5 needs 10 units at the sides, 5
    // above and 15 below.
    paintShadow(painter, path, black(0.22), 10, {0, 5});
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, white(l.fillStart));
    fill.setColorAt(1, white(l.fillEnd));
    painter.fillPath(path, fill);
    if (tint) {
        QRadialGradient glow(rect.topLeft(), 200);
        glow.setColorAt(0, Theme::withOpacity(*tint, l.tintGlow));
        glow.setColorAt(1, Qt::transparent);
        painter.fillPath(path, glow);
    }
    painter.restore();
}

void BgCard::paintOver(QPainter& painter, const QRectF& rect) const {
    QLinearGradient border(rect.topLeft(), rect.bottomRight());
    border.setStops(borderStops());
    strokePath(painter, Shape::roundedRect(radius).insetPath(rect, 0.5), border, 1);
}

void BgCard::paint(QPainter& painter, const QRectF& rect,
                   const std::function<void()>& content) const {
    paintLayers([&] { paintBehind(painter, rect); }, content, [&] { paintOver(painter, rect); });
}

}  // namespace ordivo
