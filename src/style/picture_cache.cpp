#include "style/picture_cache.h"

#include <QCache>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "style/look.h"

namespace ordivo::PictureCache {

namespace {

// Budgets in bytes: a 600 × 400 panel at a pixel ratio of 2 takes about
// 10 MB in layers (its shadows are drawn into its back layer, so the shadow
// cache serves mostly cards and repeated small shapes). These are the
// ceilings; the budgets in force follow the surfaces shown, down to the
// floors when little is.
constexpr qsizetype kShadowBudget = 16 << 20;
constexpr qsizetype kLayerBudget = 48 << 20;
constexpr qsizetype kShadowFloor = 2 << 20;
constexpr qsizetype kLayerFloor = 4 << 20;

// Sub-pixel positions are kept to an eighth of a device pixel: closer than
// anyone can see, and a surface that moves by fractions still finds its picture.
constexpr qreal kSubPixelSteps = 8;

struct Store {
    QCache<QByteArray, QImage> shadows{kShadowBudget};
    QCache<QByteArray, QImage> layers{kLayerBudget};
    Counts counts;
    QPointer<Look> look;  // the look whose changes empty the caches
};

Store& store() {
    static Store s;
    return s;
}

// The pictures follow the look of the installed context; a new context (a
// new Look) starts from empty caches too.
void followLook() {
    if (!Platform::installed()) return;
    Look& look = Look::shared();
    Store& s = store();
    if (s.look == &look) return;
    clear();
    s.look = &look;
    QObject::connect(&look, &Look::changed, &look, [] { clear(); });
}

// The part of the device the painter may still paint on, in device pixels;
// an invalid rectangle when it is not clipped.
QRect exposedDeviceRect(const QPainter& painter) {
    if (!painter.hasClipping()) return {};
    return painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
}

}  // namespace

Counts counts() {
    return store().counts;
}

qsizetype keptBytes() {
    return store().shadows.totalCost() + store().layers.totalCost();
}

void followShown(qsizetype shownBytes) {
    Store& s = store();
    s.shadows.setMaxCost(std::clamp(shownBytes, kShadowFloor, kShadowBudget));
    s.layers.setMaxCost(std::clamp(3 * shownBytes, kLayerFloor, kLayerBudget));
}

qsizetype budget(Kind kind) {
    return kind == Kind::Shadow ? store().shadows.maxCost() : store().layers.maxCost();
}

void clear() {
    store().shadows.clear();
    store().layers.clear();
}

Key& Key::add(double value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

Key& Key::add(const QColor& color) {
    const QRgba64 rgba = color.isValid() ? color.rgba64() : QRgba64::fromRgba64(0, 0, 0, 0);
    const quint64 value = rgba;
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return add(color.isValid() ? 1.0 : 0.0);
}

Key& Key::add(const QSizeF& size) {
    return add(size.width()).add(size.height());
}

Key& Key::add(const QPainterPath& path) {
    const QPointF origin = path.boundingRect().topLeft();
    add(double(path.elementCount())).add(double(path.fillRule()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        add(double(e.type)).add(e.x - origin.x()).add(e.y - origin.y());
    }
    return *this;
}

void draw(QPainter& painter, const QRectF& area, Kind kind, const Key& key,
          const std::function<QImage(const Raster&)>& make) {
    if (area.isEmpty()) return;
    followLook();
    const QTransform device = painter.deviceTransform();
    const bool aligned = device.type() <= QTransform::TxScale && device.m11() > 0 &&
                         qFuzzyCompare(device.m11(), device.m22());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = aligned ? device.m11() : dpr;

    // Made so its pixels fall on the device's: the sub-pixel part of the
    // area's position is drawn into the picture.
    QPointF origin, fraction;
    if (aligned) {
        const QPointF at = device.map(area.topLeft());
        origin = QPointF(std::floor(at.x()), std::floor(at.y()));
        fraction = QPointF(std::round((at.x() - origin.x()) * kSubPixelSteps),
                           std::round((at.y() - origin.y()) * kSubPixelSteps)) /
                   kSubPixelSteps;
    }
    Raster raster;
    raster.scale = scale;
    raster.size = QSize(int(std::ceil(area.width() * scale + fraction.x())),
                        int(std::ceil(area.height() * scale + fraction.y())));
    raster.toPicture.translate(fraction.x(), fraction.y());
    raster.toPicture.scale(scale, scale);
    raster.toPicture.translate(-area.left(), -area.top());

    Store& s = store();
    QCache<QByteArray, QImage>& cache = kind == Kind::Shadow ? s.shadows : s.layers;
    QByteArray fullKey = key.bytes();
    Key where("at");
    where.add(scale).add(fraction.x()).add(fraction.y()).add(QSizeF(raster.size));
    fullKey += where.bytes();

    const QImage* picture = cache.object(fullKey);
    QImage made;
    if (!picture) {
        made = make(raster);
        (kind == Kind::Shadow ? s.counts.shadows : s.counts.layers)++;
        const qsizetype bytes = made.sizeInBytes();
        if (bytes <= cache.maxCost()) {
            cache.insert(fullKey, new QImage(made), bytes);
            picture = cache.object(fullKey);
        } else {
            picture = &made;
        }
    }

    if (!aligned) {
        // Rotated or skewed: no pixel grid to keep to; the picture is drawn
        // over the area as any image would be.
        painter.drawImage(area, *picture);
        return;
    }
    QRect target(origin.toPoint(), picture->size());
    const QRect exposed = exposedDeviceRect(painter);
    if (exposed.isValid()) target &= exposed;
    if (target.isEmpty()) return;
    const QRect source = target.translated(-origin.toPoint());
    painter.drawImage(device.inverted().mapRect(QRectF(target)), *picture, QRectF(source));
}

void drawPainted(QPainter& painter, const QRectF& area, const Key& key,
                 const std::function<void(QPainter&)>& render) {
    draw(painter, area, Kind::Layer, key, [&](const Raster& raster) {
        QImage picture(raster.size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(painter.renderHints());
        p.setTransform(raster.toPicture);
        render(p);
        return picture;
    });
}

}  // namespace ordivo::PictureCache
