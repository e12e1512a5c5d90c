#include "style/ordivo_icon.h"

#include <QCache>
#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QPainter>

#include "style/look.h"

namespace ordivo {

namespace {
// Qt's drop shadow reads its blur radius about half as wide as intended.
constexpr double kEffectBlurScale = 2.0;
}  // namespace

OrdivoIcon::OrdivoIcon(qreal size, QWidget* parent)
    : QWidget(parent), size_(size), shadow_(new QGraphicsDropShadowEffect(this)) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setGraphicsEffect(shadow_);
    connect(&Look::shared(), &Look::changed, this, &OrdivoIcon::syncShadow);
    syncShadow();
}

QSize OrdivoIcon::sizeHint() const {
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

namespace {

// The artwork decoded at each pixel size it was asked for: the SVG is read
// and rendered once per size, not at every paint.
struct Decoded {
    QCache<int, QImage> images{16};
    int count = 0;
};

Decoded& decoded() {
    static Decoded d;
    return d;
}

}  // namespace

QImage OrdivoIcon::artwork(qreal size, qreal devicePixelRatio) {
    const int pixels = std::max(1, int(std::lround(size * devicePixelRatio)));
    Decoded& d = decoded();
    if (!d.images.contains(pixels)) {
        QImageReader reader(QStringLiteral(":/ordivo/ordivo.svg"));
        // Rendered straight at the target size: sharper than scaling a bitmap.
        reader.setScaledSize(QSize(pixels, pixels));
        d.images.insert(pixels, new QImage(reader.read()));
        ++d.count;
    }
    QImage image = *d.images.object(pixels);
    if (!image.isNull()) image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

int OrdivoIcon::decodeCount() {
    return decoded().count;
}

void OrdivoIcon::syncShadow() {
    QColor color = Look::shared().palette().accent;
    color.setAlphaF(0.45f);
    shadow_->setColor(color);
    shadow_->setBlurRadius(size_ * 0.12 * kEffectBlurScale);
    shadow_->setOffset(0, size_ * 0.05);
}

void OrdivoIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = artwork(size_, devicePixelRatioF());
    painter.drawImage(QRectF(0, 0, size_, size_), image);
}

}  // namespace ordivo
