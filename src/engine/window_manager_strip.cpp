// Strips: windows side by side under a scrolling viewport; the ones out of
// view are parked just below their screen.
#include <algorithm>
#include <cmath>

#include "app/model/strip_layout.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {

// Just below the strip's screen, keeping one point on it. When another
// monitor lies below, the window would show there: it goes below every
// monitor it would reach instead.
Rect parkFrame(const Screen& screen, const Rect& rect, double width,
               const QList<Screen>& allScreens) {
    // AX coordinates grow downwards, so maxY is the bottom edge. On a screen from 0 to 900 the
    // window starts at 899; if a monitor from 900 to 1980 lies below it, it starts at 1980.
    Rect park(rect.minX(), Screens::toAX(screen.frame()).maxY() - 1, width, rect.height());
    bool moved = true;
    // Starts over after each move, because the new place may reach a monitor that was already
    // passed in the list.
    while (moved) {
        moved = false;
        for (const Screen& other : allScreens) {
            const Rect frame = Screens::toAX(other.frame());
            if (other.key == screen.key || !frame.intersects(park)) continue;
            park.origin.y = frame.maxY();
            moved = true;
        }
    }
    return park;
}

}  // namespace

// Turns the stored width fractions into points of the content rectangle and works out how far the
// strip can scroll. If the last window starts at 1020 and is 500 wide in a content 1000 wide,
// maxOffset is 520.
WindowManager::Strip WindowManager::stripNumbers(const Screen& screen, const Slot& slot,
                                                 const QList<Win>& wins) const {
    Strip s{screen, contentFrame(screen, slot, int(wins.size())), wins, {}, {}, 0};
    for (const Win& win : wins) s.widths.append(width(win, screen) * s.rect.width());
    s.positions = StripLayout::positions(s.widths, state.gap());
    if (!wins.isEmpty()) {
        // A strip narrower than its viewport cannot scroll, hence the floor of 0.
        s.maxOffset = std::max(0.0, s.positions.last() + s.widths.last() - s.rect.width());
    }
    return s;
}

// Clips the window's scrolled extent to the strip's rectangle. It counts as visible with 160
// points in view or, if it is narrower than that, with all but half a point: a 500 wide window
// with 100 in view does not count, and one 120 wide needs 119.5. For a window out of view v can be
// negative, so visibleFrame is of use only when the result is true; visibleWidth stops at 0.
bool WindowManager::visibleIn(const Strip& s, int i, double offset, Rect* visibleFrame,
                              double* visibleWidth) const {
    const double left = s.rect.minX() + s.positions[i] - offset;
    const double x0 = std::max(s.rect.minX(), left);
    const double v = std::min(s.rect.maxX(), left + s.widths[i]) - x0;
    if (visibleFrame) *visibleFrame = Rect(x0, s.rect.minY(), v, s.rect.height()).integral();
    if (visibleWidth) *visibleWidth = std::max(0.0, v);
    return v >= std::min(160.0, s.widths[i] - 0.5);
}

// A fraction of the strip's width, not points.
double WindowManager::width(const Win& win, const Screen& screen) const {
    const auto it = stripWidths.constFind(win.el.hash());
    return it != stripWidths.cend() ? *it : defaultStripFraction(screen);
}

// Converts the active index, which counts empty places too, into a position among the live
// windows. With an empty place, A and B, active 2 gives 1. A missing or outdated index, or one on
// an empty place, gives 0.
int WindowManager::liveIndex(const QUuid& slot, const QList<Win>& wins) const {
    const QList<Entry>& stack = stacks.at(slot);
    const auto it = active.constFind(slot);
    if (it == active.cend() || *it < 0 || *it >= stack.size() || !stack[*it].win) return 0;
    return std::max(0, int(wins.indexOf(*stack[*it].win)));
}

// Scrolls just far enough to bring the active window into view, then slides or places the windows.
// In a viewport of 1000 at offset 0, a window at 1020 that is 500 wide gives 1020 + 500 - 1000 =
// 520.
void WindowManager::layoutStrip(const Screen& screen, const Slot& slot, const QList<Win>& wins,
                                bool animated, const QList<Screen>& allScreens) {
    const Strip s = stripNumbers(screen, slot, wins);
    const double viewport = s.rect.width();
    const double old = stripOffset.value(slot.id, 0);
    double target = old;
    const int k = liveIndex(slot.id, wins);
    // liveIndex gives 0 for an empty strip as well, so the size has to be tested before positions
    // is read.
    if (k >= 0 && k < wins.size()) {
        const double p = s.positions[k];
        const double w = s.widths[k];
        // A window at least as wide as the viewport cannot fit, so its left edge is lined up
        // instead.
        if (p < old || w >= viewport) {
            target = p;
        } else if (p + w > old + viewport) {
            target = p + w - viewport;
        }
    }
    // The old offset may lie past the end once a window has closed or become narrower.
    target = std::clamp(target, 0.0, s.maxOffset);
    // Stored before the slide begins, so stripGeometry already reports the target while the
    // windows are still moving.
    stripOffset.insert(slot.id, target);
    if (animated && std::abs(target - old) > 1) {
        QList<AXElement> elements;
        for (const Win& win : wins) elements.append(win.el);
        const std::weak_ptr<int> alive = life_;
        state.strips().slide(
            screen, s.rect, elements, s.widths, old, target, [this, alive, screen, s, target] {
                // Tested before anything reached through `this`, since the slide can outlast the
                // manager. The monitors are read anew because they may have changed meanwhile.
                if (alive.expired()) return;
                placeStrip(screen, s.rect, s.wins, s.widths, target, Screens::current());
            });
    } else {
        placeStrip(screen, s.rect, wins, s.widths, target, allScreens);
    }
}

// Gives each window either the part of its frame that is in view or its parking place. A window
// whose frame cannot be read, or that is already close enough to its target, is left alone.
void WindowManager::placeStrip(const Screen& screen, const Rect& rect, const QList<Win>& wins,
                               const QList<double>& widths, double offset,
                               const QList<Screen>& allScreens) {
    // maxOffset stays 0 here because visibleIn does not use it.
    Strip s{screen, rect, wins, widths, StripLayout::positions(widths, state.gap()), 0};
    for (int i = 0; i < wins.size(); ++i) {
        Rect visible;
        const bool shown = visibleIn(s, i, offset, &visible);
        const Rect park = parkFrame(screen, rect, widths[i], allScreens);
        const Rect target = shown ? visible : park;
        const std::optional<Rect> current = AX::frame(wins[i].el);
        if (!current || current->roughlyEquals(target, placementTolerance())) continue;
        lastForced.insert(wins[i].el.hash(), now());
        lastAsked.insert(wins[i].el.hash(), target);
        AX::setFrame(wins[i].el, target, wins[i].pid);
        if (!shown) continue;
        // A window cut by the strip's edge is asked to shrink to the part in view, which the
        // application may refuse. Asked for 300, a width of 304 is still accepted.
        const std::optional<Rect> after = AX::frame(wins[i].el);
        // An application that keeps a larger minimum width is parked instead.
        if (after && after->width() > target.width() + 4) {
            AX::setFrame(wins[i].el, park, wins[i].pid);
        }
    }
}

// Has a value only for a strip with at least one live window, so callers may take the first item
// without testing.
std::optional<WindowManager::StripGeometry> WindowManager::stripGeometry(const QUuid& slot) const {
    const std::optional<Located> located = locate(slot);
    if (!located || located->slot.mode != SlotMode::strip) return std::nullopt;
    const QList<Win> wins = liveWins(stacks.at(slot));
    if (wins.isEmpty()) return std::nullopt;
    const Strip s = stripNumbers(located->screen, located->slot, wins);
    return StripGeometry{s.screen, s.rect, wins, s.widths, stripOffset.value(slot, 0)};
}

// Scrolls to x and makes sure that the active window is one in view. layoutStrip scrolls towards
// the active window, so leaving one active that has moved out would undo the scroll.
void WindowManager::setStripOffset(const QUuid& slot, double x) {
    const std::optional<Located> located = locate(slot);
    const std::optional<StripGeometry> g = stripGeometry(slot);
    if (!g || !located) return;
    const Strip s = stripNumbers(located->screen, located->slot, g->wins);
    const double offset = std::clamp(x, 0.0, s.maxOffset);
    stripOffset.insert(slot, offset);
    // The width each window has in view, as measured, not its rounded frame.
    QList<double> seen;
    for (int i = 0; i < s.wins.size(); ++i) {
        double v = 0;
        // Windows that visibleIn rejects count as 0, even with a narrow part in view.
        seen.append(visibleIn(s, i, offset, nullptr, &v) ? v : 0);
    }
    const QList<Entry> stack = stacks.value(slot);
    const int a = active.value(slot, -1);
    int k = -1;
    if (active.contains(slot) && a >= 0 && a < stack.size() && stack[a].win) {
        k = int(s.wins.indexOf(*stack[a].win));
    }
    // The active window stays if it is wholly in view, give or take a point.
    if (k >= 0 && seen[k] >= s.widths[k] - 1) {
        layout(slot, false);
    } else {
        // Picks the window with the most in view, the leftmost on a tie. With three 500 wide
        // windows at 0, 510 and 1020 in a viewport of 1000, offset 520 shows 0, 490 and 500, so
        // the third becomes active.
        int best = 0;
        for (int i = 1; i < seen.size(); ++i) {
            if (seen[i] > seen[best]) best = i;
        }
        // `active` counts places in the whole stack, so the position among live windows is
        // converted back. It has to be set before the layout, which reads it.
        active.insert(slot, indexOf(stack, s.wins[best]));
        layout(slot, false);
        bringToFront(s.wins[best]);
    }
    changed();
}

// Items cover live windows only, but their index is the place in the whole stack, gaps included.
// Widths go out as fractions of the strip again.
std::optional<WindowManager::StripInfo> WindowManager::stripInfo(const QUuid& slot) const {
    const std::optional<Located> located = locate(slot);
    const std::optional<StripGeometry> g = stripGeometry(slot);
    if (!g || !located) return std::nullopt;
    const Strip s = stripNumbers(located->screen, located->slot, g->wins);
    const QList<Entry> stack = stacks.value(slot);
    StripInfo info;
    for (int i = 0; i < s.wins.size(); ++i) {
        const int index = indexOf(stack, s.wins[i]);
        info.items.append(
            {index, s.wins[i].bundle, titleOf(s.wins[i].el), s.widths[i] / s.rect.width()});
        if (visibleIn(s, i, g->offset, nullptr)) info.visible.insert(index);
    }
    info.focused = active.contains(slot) ? active.value(slot) : info.items.first().index;
    return info;
}

}  // namespace ordivo
