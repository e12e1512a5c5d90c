#pragma once

// Small helpers shared by the engine's source files.
#include <QList>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/log.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

namespace ordivo {

// The derived numbers of one strip: its viewport, windows, their widths and
// left edges in points, and how far it can scroll.
struct WindowManager::Strip {
    Screen screen;
    Rect rect;
    QList<Win> wins;
    QList<double> widths;
    QList<double> positions;
    double maxOffset = 0;
};

}  // namespace ordivo

namespace ordivo::engine {

inline Accessibility& ax() {
    return Platform::current().ax();
}

inline MainLoop& loop() {
    return Platform::current().loop();
}

// Main-loop seconds, the clock of `lastForced`.
inline double now() {
    return loop().now();
}

// The windows of a stack's entries that have one, in stack order.
inline QList<WindowManager::Win> liveWins(const QList<WindowManager::Entry>& stack) {
    QList<WindowManager::Win> out;
    for (const WindowManager::Entry& e : stack) {
        if (e.win) out.append(*e.win);
    }
    return out;
}

// The index of the first entry holding `win`, or -1.
inline int indexOf(const QList<WindowManager::Entry>& stack, const WindowManager::Win& win) {
    for (int i = 0; i < stack.size(); ++i) {
        if (stack[i].win && *stack[i].win == win) return i;
    }
    return -1;
}

// "AXTitle" as text; empty when it cannot be read.
inline QString titleOf(const AXElement& element) {
    return AX::attribute<QString>(element, QStringLiteral("AXTitle")).value_or(QString());
}

// The default width of a strip window on a screen, as a fraction of the
// viewport: a third on very wide screens, else a half.
inline double defaultStripFraction(const Screen& screen) {
    const Rect v = screen.visibleFrame();
    const double aspect = v.height() <= 1 ? v.width() : v.width() / v.height();
    return aspect > 2 ? 1.0 / 3.0 : 0.5;
}

}  // namespace ordivo::engine
