#include "app/panels/screen_space.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/platform.h"

namespace ordivo::ScreenSpace {

QRect toQt(const Rect& screenRect, const QRect& firstScreen) {
    const Rect r = screenRect.standardized();
    // Round the edges, not origin and size, so neighbouring frames still meet.
    const auto left = long(std::lround(r.minX())) + firstScreen.x();
    const auto right = long(std::lround(r.maxX())) + firstScreen.x();
    const long bottomLine = firstScreen.y() + firstScreen.height();
    const auto top = bottomLine - long(std::lround(r.maxY()));
    const auto bottom = bottomLine - long(std::lround(r.minY()));
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

Rect fromQt(const QRect& qtRect, const QRect& firstScreen) {
    const double bottomLine = firstScreen.y() + firstScreen.height();
    const double x = qtRect.x() - firstScreen.x();
    const double y = bottomLine - (qtRect.y() + qtRect.height());
    return Rect(x, y, qtRect.width(), qtRect.height());
}

QRect firstScreenGeometry() {
    // The engine places windows against the platform's displays, so panels
    // flip against the same first display, whatever size Qt thinks its own
    // screen is. Qt's coordinates are the window system's; there the first
    // display sits where Qt puts its primary screen, which every backend
    // lists first.
    const QList<DisplayInfo> displays = Platform::current().displays().screens();
    if (displays.isEmpty()) return QRect();
    const Rect first = displays.first().frame;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint origin = primary ? primary->geometry().topLeft() : QPoint();
    return QRect(origin, QSize(int(std::lround(first.width())), int(std::lround(first.height()))));
}

QRect toQt(const Rect& screenRect) {
    return toQt(screenRect, firstScreenGeometry());
}

Rect fromQt(const QRect& qtRect) {
    return fromQt(qtRect, firstScreenGeometry());
}

}  // namespace ordivo::ScreenSpace
