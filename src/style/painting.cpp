/*
 * Provides the outlines, borders and soft shadows that painted surfaces are made of. Shape turns a
 * rectangle into a path, which callers fill, stroke or hand to paintShadow(). A shadow is made by
 * filling the path into an alpha mask, blurring that with repeated box blurs and tinting the
 * result; PictureCache is given this work as a callback, together with a key for the picture.
 * shadowBounds() sets the area, so its padding has to cover everything the blur can reach.
 */
#include "style/painting.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "style/picture_cache.h"

namespace ordivo {

namespace {

// How far along each edge a continuous corner starts, relative to the radius,
// and where its control points sit: chosen so the middle of the corner lies
// where a circular arc of the radius would put it.
constexpr qreal kCornerReach = 1.28;
// The middle of the cubic lies (1 + 3 × 0.2769) / 8 ≈ 0.2288 of the reach from each edge. Times
// 1.28 that is 0.293 of the radius, equal to the 1 - 1/√2 of a circular arc.
constexpr qreal kControl = 0.2769;

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    const qreal reach = radius * kCornerReach;
    // In a 20 × 20 rectangle half is 10: radius 7 reaches 8.96 and fits, while radius 8 reaches
    // 10.24, so corners on the same edge would overlap.
    if (reach > half) {
        // Too small for the long corner: a plain circular one keeps the edges.
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const qreal c = reach * kControl;
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - c, t, r, t + c, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - c, r - c, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + c, b, l, b - c, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + c, l + c, t, l + reach, t);
    path.closeSubpath();
    return path;
}

QPainterPath Shape::path(const QRectF& rect) const {
    QPainterPath p;
    switch (kind) {
        case Kind::RoundedRect:
            return continuousRoundedRect(rect, radius);
        case Kind::Capsule: {
            const qreal r = std::min(rect.width(), rect.height()) / 2;
            p.addRoundedRect(rect, r, r);
            return p;
        }
        case Kind::Circle: {
            const qreal d = std::min(rect.width(), rect.height());
            p.addEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
            return p;
        }
    }
    return p;
}

QPainterPath Shape::insetPath(const QRectF& rect, qreal inset) const {
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    // The radius shrinks with the inset, so the gap to the outer edge stays even round the
    // corners: radius 6 inset by 0.5 becomes 5.5. Capsules and circles get this from path(), which
    // works from the smaller rectangle.
    if (kind == Kind::RoundedRect)
        return continuousRoundedRect(inner, std::max(qreal(0), radius - inset));
    return path(inner);
}

namespace {

// One pass of a running-sum box blur over rows (or columns) of an 8-bit plane.
void boxBlur(std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int w, int h, int r,
             bool horizontal) {
    // Lines, step and base let the same loop walk rows (step 1) or columns (step w) of the packed
    // plane.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int step = horizontal ? 1 : w;
    const double scale = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = horizontal ? line * w : line;
        int sum = 0;
        // Fills the window for the first pixel; positions outside the line repeat its edge pixel.
        for (int i = -r; i <= r; ++i) sum += src[base + std::clamp(i, 0, length - 1) * step];
        for (int i = 0; i < length; ++i) {
            dst[base + i * step] = uint8_t(std::lround(sum * scale));
            // Moves the window on by one, so the cost per pixel does not grow with the radius.
            // With r = 2 and i = 4, pixel 7 enters and pixel 2 leaves, giving 3 to 7 for pixel 5.
            const int add = std::min(i + r + 1, length - 1);
            const int remove = std::max(i - r, 0);
            sum += src[base + add * step] - src[base + remove * step];
        }
    }
    // The result ends up in src, so passes can be chained on the same plane; dst is left with the
    // old pixels.
    src.swap(dst);
}

// Three box blurs approximate a Gaussian of standard deviation sigma.
void gaussianBlur(std::vector<uint8_t>& plane, int w, int h, qreal sigma) {
    const int passes = 3;
    // The box width whose variance over three passes matches sigma. Sigma 4 gives √65 ≈ 8.06 and,
    // rounded down, radius 3; a sigma below about 1.41 gives radius 0 and no blur.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    const int radius = std::max(0, int((ideal - 1) / 2));
    if (radius == 0) return;
    std::vector<uint8_t> scratch(plane.size());
    for (int pass = 0; pass < passes; ++pass) {
        boxBlur(plane, scratch, w, h, radius, true);
        boxBlur(plane, scratch, w, h, radius, false);
    }
}

}  // namespace

QRectF shadowBounds(const QRectF& shape, qreal blurRadius, QPointF offset) {
    // Three standard deviations plus one: a blur of 12 has sigma 6 and pads by 19. Each box radius
    // is below sigma, so three passes stay inside.
    const qreal pad = std::ceil(blurRadius / 2 * 3) + 1;
    return shape.adjusted(-pad, -pad, pad, pad).translated(offset);
}

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, qreal blurRadius,
                 QPointF offset) {
    if (color.alpha() == 0 || path.isEmpty()) return;
    const QRectF area = shadowBounds(path.boundingRect(), blurRadius, offset);
    PictureCache::Key key("shadow");
    // The offset is not part of the key, since it moves the area and the path inside it together.
    key.add(path).add(color).add(blurRadius);
    PictureCache::draw(painter, area, PictureCache::Kind::Shadow, key,
                       [&](const PictureCache::Raster& raster) {
                           const int w = raster.size.width(), h = raster.size.height();
                           QImage mask(w, h, QImage::Format_Alpha8);
                           mask.fill(0);
                           {
                               QPainter p(&mask);
                               p.setRenderHint(QPainter::Antialiasing);
                               p.setTransform(raster.toPicture);
                               p.translate(offset);
                               p.fillPath(path, Qt::black);
                           }
                           std::vector<uint8_t> plane(size_t(w) * size_t(h));
                           // Copied row by row because QImage pads its scan lines to multiples of
                           // four bytes, while the plane is packed at w bytes a row.
                           for (int y = 0; y < h; ++y)
                               std::copy_n(mask.constScanLine(y), w, plane.begin() + y * w);
                           // The blur runs on picture pixels, so sigma is scaled too: a blur of 12
                           // at scale 2 gives sigma 12.
                           gaussianBlur(plane, w, h, blurRadius / 2 * raster.scale);
                           for (int y = 0; y < h; ++y)
                               std::copy_n(plane.begin() + y * w, w, mask.scanLine(y));

                           QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
                           shadow.fill(color);
                           QPainter p(&shadow);
                           // DestinationIn keeps the flat colour but multiplies its alpha by the
                           // mask's, so a colour at 0.4 under a half-covered mask pixel ends at
                           // 0.2.
                           p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                           p.drawImage(0, 0, mask);
                           return shadow;
                       });
}

QColor opaqueOver(const QColor& color, const QColor& backdrop) {
    // White at alpha 0.1 over black gives 0.1 in each channel; the backdrop's own alpha is not
    // read.
    const float a = color.alphaF();
    const auto mix = [a](float top, float below) { return top * a + below * (1 - a); };
    return QColor::fromRgbF(mix(color.redF(), backdrop.redF()),
                            mix(color.greenF(), backdrop.greenF()),
                            mix(color.blueF(), backdrop.blueF()), 1);
}

void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, qreal width) {
    // Qt draws a pen of width 0 as a one-pixel line, so no width has to mean no drawing here.
    if (width <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.restore();
}

}  // namespace ordivo
