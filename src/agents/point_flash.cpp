/*
 * Shows a short-lived border around a clicked element. show() picks the rectangle with
 * flashedRect(), grows it, converts it to screen coordinates and puts a FlashView in a new panel.
 * An animation owned by that panel then lowers its opacity and finally deletes it, so callers have
 * nothing to clean up. fadeOf() finds this animation again by its object name.
 */
#include "agents/point_flash.h"

#include <QPainter>
#include <QPainterPath>

#include "app/panels/floating_panel.h"
#include "platform/platform.h"

namespace ordivo::PointFlash {

namespace {

constexpr double kGrow = 4;
constexpr double kBorder = 3;
constexpr double kRadius = 6;
constexpr double kSquare = 40;
const char* const kFadeName = "pointFlashFade";

}  // namespace

QColor takenColor() {
    return QColor::fromRgbF(1.0f, 0.42f, 0.1f, 1.0f);
}

// The limit itself still counts as small: 600 by 400 is 240000 and keeps its frame, while 601 by
// 400 clicked at (500, 300) gives a 40-point square from (480, 280).
Rect flashedRect(const Rect& rect, Point click) {
    if (rect.size.width * rect.size.height > largestArea) {
        return Rect(click.x - kSquare / 2, click.y - kSquare / 2, kSquare, kSquare);
    }
    return rect;
}

FlashView::FlashView(QColor color) : color_(color) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void FlashView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, kBorder);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the box is inset by half the border, 1.5, to keep the outer
    // half from being clipped at the widget's edge.
    const QRectF box =
        QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

QPointer<FloatingPanel> show(const Rect& rect, Point click, bool blocked) {
    const Rect grown = flashedRect(rect, click).insetBy(-kGrow, -kGrow);
    const QList<DisplayInfo> screens = Platform::current().displays().screens();
    const double top = screens.isEmpty() ? 0 : screens.first().frame.maxY();
    // Flips y, measured from the first screen's top edge: with `top` at 1080, a grown rect
    // spanning 96 to 154 gets its origin at 1080 - 154 = 926.
    const Rect screenFrame(grown.minX(), top - grown.maxY(), grown.size.width, grown.size.height);
    auto* panel =
        new FloatingPanel(screenFrame, QStringLiteral("Señalado"), FloatingPanel::screenSaverLevel,
                          FloatingPanel::allDesktopsBehavior);
    // Keeps the flash from taking clicks meant for what lies beneath it.
    panel->setIgnoresMouseEvents(true);
    panel->setContentView(
        new FirstMouseHostingView(new FlashView(blocked ? QColor(Qt::gray) : takenColor())));
    panel->orderFrontRegardless();
    auto* fade = new QVariantAnimation(panel);
    fade->setObjectName(QString::fromLatin1(kFadeName));
    fade->setDuration(int(duration * 1000));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, panel,
                     [panel](const QVariant& v) { panel->setWindowOpacity(v.toDouble()); });
    // Deletion is deferred because the animation, a child of the panel, is still emitting this
    // signal.
    QObject::connect(fade, &QVariantAnimation::finished, panel, [panel] {
        panel->orderOut();
        panel->deleteLater();
    });
    fade->start();
    return panel;
}

QVariantAnimation* fadeOf(FloatingPanel* panel) {
    if (!panel) return nullptr;
    return panel->findChild<QVariantAnimation*>(QString::fromLatin1(kFadeName),
                                                Qt::FindDirectChildrenOnly);
}

}  // namespace ordivo::PointFlash
