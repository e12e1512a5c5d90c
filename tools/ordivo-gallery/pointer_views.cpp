/*
 * Draws two samples over the same painted window capture: the marks put on a capture, and the
 * frame flashed around an element. The capture is made at two pixels a point, and each builder
 * sets that ratio on the image before it reaches a label sized in points. The state's name chooses
 * the marked element's size in one sample and the frame's colour in the other.
 */
#include "pointer_views.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "agents/point_flash.h"
#include "agents/pointer_controller.h"

namespace ordivo::gallery {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 260;
constexpr double kScale = 2;
// Where the sample button sits in the window, in points.
const QRectF kButton(40, 76, 120, 36);

// A plain window as a capture shows it, `kScale` pixels a point: a title
// bar, a toolbar with one button and lines of text.
QImage sampleCapture() {
    // 840 by 520 pixels for a window of 420 by 260 points.
    QImage image(int(kWidth * kScale), int(kHeight * kScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on everything is drawn in points, which lets kButton serve both this picture and
    // the frames placed over it.
    p.scale(kScale, kScale);
    p.fillRect(QRectF(0, 0, kWidth, 30), QColor(228, 228, 232));
    p.setPen(QColor(60, 60, 66));
    p.drawText(QRectF(0, 0, kWidth, 30), Qt::AlignCenter, QStringLiteral("Lista de la compra"));
    p.fillRect(QRectF(0, 30, kWidth, 100), QColor(240, 240, 243));
    p.setPen(QColor(180, 180, 188));
    p.setBrush(Qt::white);
    p.drawRoundedRect(kButton, 6, 6);
    p.setPen(QColor(40, 40, 44));
    p.drawText(kButton, Qt::AlignCenter, QStringLiteral("Guardar"));
    p.setPen(QColor(120, 120, 128));
    for (int i = 0; i < 5; ++i) {
        p.drawText(QPointF(40, 160 + i * 20), QStringLiteral("Línea %1 de la lista").arg(i + 1));
    }
    return image;
}

QWidget* marks(const QString& state) {
    const Rect window(300, 200, kWidth, kHeight);
    // Elements are given in screen coordinates, so the window's origin is added: the button at
    // (40, 76) becomes (340, 276). The large one is the window less its title bar, 230 of 260
    // points high.
    const Rect element =
        state == QLatin1String("large")
            ? Rect(300, 230, kWidth, kHeight - 30)
            : Rect(300 + kButton.x(), 200 + kButton.y(), kButton.width(), kButton.height());
    // 20 points right of the button's centre, at (420, 294), which lies inside the large element
    // too.
    const Point click{300 + kButton.center().x() + 20, 200 + kButton.center().y()};
    QImage marked = PointerController::marked(sampleCapture(), window, element, click);
    // The ratio goes on after the marking, so marked() receives plain pixels; from then on the 840
    // pixels fill 420 points of label.
    marked.setDevicePixelRatio(kScale);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(marked));
    label->setFixedSize(kWidth, kHeight);
    return label;
}

// The flash over the sample window's button, as the panel shows it at first.
QWidget* flash(const QString& state) {
    QImage capture = sampleCapture();
    capture.setDevicePixelRatio(kScale);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(capture));
    label->setFixedSize(kWidth, kHeight);
    const bool refused = state == QLatin1String("refused");
    auto* frame = new PointFlash::FlashView(refused ? QColor(Qt::gray) : PointFlash::takenColor());
    // The label becomes the frame's owner, and the geometry below is read in the label's own
    // points.
    frame->setParent(label);
    // Four points of air on each side: the 120 by 36 button gets a frame of 128 by 44 at (36, 72).
    frame->setGeometry(kButton.toRect().adjusted(-4, -4, 4, 4));
    return label;
}

}  // namespace

std::vector<View> pointerViews() {
    return {
        {QStringLiteral("pointer-marks"),
         QStringLiteral("A window capture marked by Super+Alt-click: the element's frame and the "
                        "click's dot; an element of most of the window gets the dot only"),
         {QStringLiteral("element"), QStringLiteral("large")},
         marks},
        {QStringLiteral("point-flash"),
         QStringLiteral("The frame flashed around the element under a Super+Alt-click: taken "
                        "(orange) and refused for the block list (grey)"),
         {QStringLiteral("taken"), QStringLiteral("refused")},
         flash},
    };
}

}  // namespace ordivo::gallery
