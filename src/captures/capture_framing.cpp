// The framed copy and the clipboard copy of a capture.
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>
#include <cmath>

#include "captures/capture_actions.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "style/painting.h"

namespace ordivo::CaptureTools {

Framing framing(QSize pixels) {
    const int longer = std::max(pixels.width(), pixels.height());
    Framing f;
    // std::lround rounds halves away from zero.
    f.margin = int(std::lround(longer * 0.07));
    f.canvas = pixels + QSize(2 * f.margin, 2 * f.margin);
    f.radius = longer * 0.012;
    return f;
}

QString framedPath(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(" con marco.png"));
}

namespace {

QImage paintFramed(const QImage& source) {
    const Framing f = framing(source.size());
    QImage canvas(f.canvas, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return QImage();
    canvas.setColorSpace(QColorSpace::SRgb);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient gradient(0, 0, f.canvas.width(), f.canvas.height());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0.667f, 1));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.184f, 0.42f, 1));
    gradient.setColorAt(1, QColor::fromRgbF(0.55f, 0.36f, 0.98f));
    p.fillRect(canvas.rect(), gradient);

    const QRectF card(f.margin, f.margin, source.width(), source.height());
    QPainterPath outline;
    outline.addRoundedRect(card, f.radius, f.radius);
    // The shadow's blur is the Gaussian's spread as the card's drawing
    // model gives it: a blur of b reads as a standard deviation of b / 2,
    // as paintShadow takes it. The card's y axis points down here, so the
    // shadow's downward offset is positive.
    const double blur = 0.45 * f.margin;
    paintShadow(p, outline, QColor(0, 0, 0, int(std::lround(0.35 * 255))), blur,
                QPointF(0, 0.12 * f.margin));
    p.fillPath(outline, Qt::white);
    p.setClipPath(outline);
    p.drawImage(card, source);
    p.end();
    return canvas;
}

}  // namespace

std::optional<QString> framed(const QString& path) {
    QImage source(path);
    if (source.isNull()) return std::nullopt;
    // A picture that names no colour space is taken as sRGB already.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace::SRgb)
        source.convertToColorSpace(QColorSpace::SRgb);
    const QImage picture = paintFramed(source);
    if (picture.isNull()) return std::nullopt;

    const QString out = framedPath(path);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) return std::nullopt;
    if (!Json::writeFileAtomically(out, png)) return std::nullopt;
    return out;
}

void copy(const QString& path) {
    Pasteboard& pasteboard = Platform::current().pasteboard();
    pasteboard.clearContents();
    pasteboard.writeFileUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
    const QImage image(path);
    if (image.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG")) pasteboard.setData(png, PasteboardType::png);
}

}  // namespace ordivo::CaptureTools
