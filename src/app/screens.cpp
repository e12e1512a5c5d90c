/*
 * Lists the monitors, gives each a key and converts rectangles between the coordinate systems used
 * for placing windows. `current()` joins two platform queries, the display list and a `Spaces`
 * snapshot, through the key it builds for each monitor. Nothing is cached, so a call sees the
 * monitors as they are then.
 */
#include "app/screens.h"

#include <QHash>
#include <algorithm>

#include "app/spaces.h"
#include "platform/platform.h"

namespace ordivo {

QString Screen::layoutKey() const {
    return space ? key + QLatin1Char('@') + *space : key;
}

// Half the gap comes off the visible frame and half off the slot. In a visible frame 1000 wide
// from x = 0 with gap 10, the left half runs from 10 to 495 and the right half from 505 to 990.
Rect Screen::appKitFrame(const Rect& rect, double gap) const {
    const double half = gap / 2;
    const Rect v = visibleFrame().insetBy(half, half);
    const Rect r(v.minX() + rect.minX() * v.width(), v.maxY() - rect.maxY() * v.height(),
                 rect.standardized().width() * v.width(),
                 rect.standardized().height() * v.height());
    return r.insetBy(half, half).integral();
}

namespace Screens {

namespace {

QString baseKey(const DisplayInfo& display) {
    const std::uint32_t number = display.number.value_or(0);
    if (const std::optional<QString> uuid = Platform::current().displays().uuid(number)) {
        return *uuid;
    }
    return QStringLiteral("display-%1").arg(number);
}

}  // namespace

QList<Screen> current() {
    const Spaces::Snapshot snapshot = Spaces::snapshot();
    QList<DisplayInfo> displays = Platform::current().displays().screens();
    // Stable, so monitors with equal left edges keep the platform's order, which decides which one
    // gets "#1".
    std::stable_sort(
        displays.begin(), displays.end(),
        [](const DisplayInfo& a, const DisplayInfo& b) { return a.frame.minX() < b.frame.minX(); });
    QHash<QString, int> seen;
    QList<Screen> out;
    for (const DisplayInfo& display : displays) {
        const QString base = baseKey(display);
        const int n = seen.value(base);
        seen.insert(base, n + 1);
        Screen screen;
        screen.key = n == 0 ? base : base + QLatin1Char('#') + QString::number(n);
        screen.name = display.localizedName;
        screen.display = display;
        const auto it = snapshot.current.constFind(screen.key);
        if (it != snapshot.current.cend()) screen.space = *it;
        out.append(screen);
    }
    return out;
}

Rect toAX(const Rect& rect) {
    const QList<DisplayInfo> displays = Platform::current().displays().screens();
    // The platform's first display counts here, not the leftmost one. At height 900, y 100 to 300
    // becomes 600 to 800.
    const double h = displays.isEmpty() ? 0 : displays.first().frame.height();
    const Rect r = rect.standardized();
    return Rect(r.minX(), h - r.maxY(), r.width(), r.height());
}

}  // namespace Screens

}  // namespace ordivo
