// Moving along a strip, cycling a window's width, finding a strip, and
// putting a window into one.
#include <algorithm>

#include "app/model/strip_layout.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

// Steps over empty places and stops at the ends. With A, an empty place and C, a step of 1 from A
// activates index 2, and a further one stays there.
void WindowManager::stripStep(const QUuid& slot, int by) {
    const QList<Entry> stack = stacks.value(slot);
    QList<int> live;
    for (int i = 0; i < stack.size(); ++i) {
        if (stack[i].win) live.append(i);
    }
    if (live.isEmpty()) return;
    const int current = active.contains(slot) ? active.value(slot) : live.first();
    const int at = int(live.indexOf(current));
    // The active index is on an empty place, so there is no window to step from.
    if (at < 0) return;
    activate(slot, live[std::clamp(at + by, 0, int(live.size()) - 1)]);
}

// Changes the width of the active window only; an empty place has none to cycle. A window without
// a width of its own starts from the screen's default.
void WindowManager::cycleStripWidth(const QUuid& slot) {
    const QList<Entry> stack = stacks.value(slot);
    const int a = active.value(slot, -1);
    if (!active.contains(slot) || a < 0 || a >= stack.size() || !stack[a].win) return;
    const std::optional<Located> located = locate(slot);
    if (!located) return;
    const Win& win = *stack[a].win;
    stripWidths.insert(win.el.hash(), StripLayout::nextWidth(width(win, located->screen)));
    // The new width reaches the workspace through this mark, as writeBackNow reads it from
    // stripWidths.
    syncApps(slot);
    layout(slot, true);
    changed();
}

// The strip under the pointer comes first; the active slot counts only if the pointer is over
// none.
std::optional<QUuid> WindowManager::stripForShortcut() const {
    const Point pointer = Platform::current().input().mouseLocation();
    // toAX converts rectangles, so the point travels as one without size.
    const Rect atAX = Screens::toAX(Rect(pointer, Size{0, 0}));
    if (const std::optional<QUuid> strip = stripSlot(atAX.origin)) return strip;
    const std::optional<QUuid> slot = activeSlot();
    if (!slot) return std::nullopt;
    const std::optional<Located> located = locate(*slot);
    if (located && located->slot.mode == SlotMode::strip) return slot;
    return std::nullopt;
}

// A strip layout is known by its first slot. A screen that holds the point but shows no strip does
// not end the search.
std::optional<QUuid> WindowManager::stripSlot(Point atAX) const {
    const Workspace& workspace = state.activeWorkspace();
    for (const Screen& screen : state.screens()) {
        if (!Screens::toAX(screen.frame()).contains(atAX)) continue;
        const std::optional<ScreenLayout> layout = workspace.layout(currentLayoutKey(screen));
        if (layout && layout->isStrip()) return layout->slots.first().id;
    }
    return std::nullopt;
}

// Without `index` the window goes right after the active place, or to the end if there is none.
// Windows whose size cannot be set are turned away, since a strip has to resize them.
void WindowManager::insertInStrip(const Win& win, const QUuid& slot, std::optional<int> index) {
    const AXResult<bool> settable = ax().isAttributeSettable(win.el, QStringLiteral("AXSize"));
    if (!settable.succeeded() || !*settable.value) return;
    if (excluded(win.bundle)) return;
    remember(win, std::nullopt);
    // Has to come before the stack is read: the old slot may be this one, and the window would
    // then stand in it twice.
    if (const std::optional<QUuid> old = slotOf(win)) removeWin(win, *old);
    QList<Entry> stack = stacks.value(slot);
    int at = int(stack.size());
    if (index) {
        at = *index;
    } else if (active.contains(slot)) {
        at = active.value(slot) + 1;
    }
    // The removal may have shortened this stack. Moving A in A, B to index 2 leaves B alone first,
    // so the index becomes 1 and the result is B, A.
    at = std::min(at, int(stack.size()));
    stack.insert(at, Entry{win.bundle, win, QString()});
    stacks.insert(slot, stack);
    active.insert(slot, at);
    // The window has found its place, so the other slots stop waiting for its application; empty
    // places in this strip stay.
    forgetReservations(win.bundle, slot);
    syncApps(slot);
    layout(slot, true);
    changed();
}

// False means that nothing was moved: the slot is no strip, the direction is up or down, the
// window is not in the stack or it is already at that end.
bool WindowManager::moveInsideStrip(const Win& win, const QUuid& slot,
                                    GridNavigation::Direction direction) {
    const std::optional<Located> located = locate(slot);
    if (!located || located->slot.mode != SlotMode::strip) return false;
    int d = 0;
    if (direction == GridNavigation::Direction::left) d = -1;
    if (direction == GridNavigation::Direction::right) d = 1;
    if (d == 0) return false;
    const QList<Entry> stack = stacks.value(slot);
    const int k = indexOf(stack, win);
    if (k < 0 || k + d < 0 || k + d >= stack.size()) return false;
    // stripMove moves whichever entry is active, so the window has to become active first.
    active.insert(slot, k);
    stripMove(slot, d);
    return true;
}

// Swaps the active entry with the one `by` places away, which may be an empty place, and lets
// `active` follow it. A live window keeps its width because that is stored by element, not by
// position.
void WindowManager::stripMove(const QUuid& slot, int by) {
    QList<Entry> stack = stacks.value(slot);
    if (!active.contains(slot)) return;
    const int a = active.value(slot);
    const int h = a + by;
    if (a < 0 || a >= stack.size() || h < 0 || h >= stack.size()) return;
    stack.swapItemsAt(a, h);
    stacks.insert(slot, stack);
    active.insert(slot, h);
    syncApps(slot);
    layout(slot, true);
    changed();
}

}  // namespace ordivo
