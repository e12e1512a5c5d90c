/*
 * Paints a made-up screenshot, saves it as a file and runs the real capture tools on that file, so
 * the gallery shows their own output. Each factory makes a temporary folder, writes the sample
 * into it and builds its widget from what the tools return. The folder is removed when the factory
 * returns, so a widget must hold its pixels and words in memory by then.
 */
#include "capture_tool_views.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include "captures/capture_actions.h"
#include "captures/pin_panel.h"

namespace ordivo::gallery {

namespace {

// A screenshot of a small document window, at twice the pixel density.
QImage sampleCapture() {
    // The 1280 x 720 pixels stand for 640 x 360 points, so the sizes below are doubled too: the 32
    // pixel text reads as 16 points.
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 242));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 1280, 64), QColor(52, 56, 66));
    p.setBrush(QColor(255, 95, 87));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(36, 32), 10, 10);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(230, 232, 236));
    p.drawText(QRect(0, 0, 1280, 64), Qt::AlignCenter, QStringLiteral("Notas de la reunión"));
    p.fillRect(QRect(64, 104, 1152, 560), Qt::white);
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 36));
    p.drawText(112, 190, QStringLiteral("Plan del lanzamiento"));
    font.setPixelSize(32);
    font.setBold(false);
    p.setFont(font);
    const char* lines[] = {"Revisar las capturas del panel", "Enviar el resumen el martes",
                           "Preparar la demo para el equipo"};
    // Baselines fall at 280, 350 and 420, inside the white page that ends at 664.
    int y = 280;
    for (const char* line : lines) {
        p.drawText(112, y, QString::fromUtf8(line));
        y += 70;
    }
    return image;
}

QString writeSample(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("Captura 2026-12-17.png"));
    sampleCapture().save(path);
    return path;
}

// The state is ignored, as this view has just one. When the tool gives no copy, the label says so
// in words instead of staying blank.
QWidget* framed(const QString&) {
    QTemporaryDir dir;
    const std::optional<QString> out = CaptureTools::framed(writeSample(dir));
    auto* label = new QLabel;
    if (!out) {
        label->setText(QStringLiteral("no framed copy"));
        return label;
    }
    // Shown at half its pixels, as on a screen of scale 2.
    QPixmap picture(*out);
    picture.setDevicePixelRatio(2);
    label->setPixmap(picture);
    label->setFixedSize(picture.deviceIndependentSize().toSize());
    return label;
}

QWidget* pinned(const QString& state) {
    QTemporaryDir dir;
    const QString path = writeSample(dir);
    const QImage picture(path);
    auto* view = new PinView(picture);
    // The panel's size comes from the picture's pixels, the scale of 2 and the room on the screen,
    // in that order.
    view->setFixedSize(PinnedCapture::panelSize(picture.size(), 2, QSizeF(1440, 875)));
    // The words go in before the selection, because the selection is made of indices into them.
    view->setWords(CaptureTools::wordsNow(path));
    if (state == QLatin1String("selected")) {
        // The words of the second and third items.
        const auto& words = view->liveText().words();
        // The range runs from the first "Enviar" to the last "demo", matched exactly. A word that
        // was not recognised leaves its index at -1, which is passed on as it is.
        int from = -1, to = -1;
        for (int i = 0; i < int(words.size()); ++i) {
            if (words[size_t(i)].text == QLatin1String("Enviar") && from < 0) from = i;
            if (words[size_t(i)].text == QLatin1String("demo")) to = i;
        }
        view->select(from, to);
    }
    return view;
}

}  // namespace

std::vector<View> captureToolViews() {
    return {
        {QStringLiteral("capture-framed"),
         QStringLiteral("The framed copy of a capture: the picture as a rounded card with its "
                        "shadow on the gradient"),
         {QStringLiteral("copy")},
         framed},
        {QStringLiteral("capture-pinned"),
         QStringLiteral("A pinned capture's panel at its size on a 1440 x 875 screen of scale "
                        "2, with words recognised in it selected"),
         {QStringLiteral("plain"), QStringLiteral("selected")},
         pinned},
    };
}

}  // namespace ordivo::gallery
