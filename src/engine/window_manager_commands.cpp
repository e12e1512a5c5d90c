// Queries about windows and slots, and the commands that change what a slot
// holds: assigning, activating and reordering tabs, and the keyboard
// commands on the focused window.
#include "engine/window_index.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

// Answers where a window or slot is, and edits the stacks on the strength of those answers. The
// commands share one route: they change stacks and the active index together, then sync, lay out,
// raise the window and report the change. The active tab is stored as an index, so whatever
// reorders or exchanges a stack has to carry that index along. Raises requested while a placing
// pass is posted wait in fronts_. The keyboard commands that move, free or swap leave companion
// slots alone.
std::optional<QUuid> WindowManager::slotOf(const Win& win) const {
    return stacks.slotOf(win);
}

// The part of screenKey before the first '@' names the display, so "A@2" looks for screen "A". The
// result is empty when the slot is not in the active workspace or when no current screen has that
// key.
std::optional<WindowManager::Located> WindowManager::locate(const QUuid& slot) const {
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        for (const Slot& s : layout.slots) {
            if (s.id != slot) continue;
            const QString display = layout.screenKey.section(QLatin1Char('@'), 0, 0);
            for (const Screen& screen : state.screens()) {
                if (screen.key == display) return Located{screen, s};
            }
        }
    }
    return std::nullopt;
}

bool WindowManager::onVisibleSpace(const QUuid& slot) const {
    const std::optional<QString> key = layoutKey(slot);
    if (!key) return false;
    for (const Screen& screen : state.screens()) {
        if (currentLayoutKey(screen) == *key) return true;
    }
    return false;
}

// Refuses our own windows, windows that are not standard and applications without a bundle
// identifier, since stack entries are matched by bundle.
std::optional<WindowManager::Win> WindowManager::focusedWin() const {
    const std::optional<AX::FocusedWindow> focused = AX::focusedWindow();
    if (!focused) return std::nullopt;
    Platform& platform = Platform::current();
    if (focused->pid == platform.apps().currentProcess().pid) return std::nullopt;
    if (!AX::isStandardWindow(focused->el)) return std::nullopt;
    const auto app = platform.apps().byPid(focused->pid);
    if (!app || app->bundleIdentifier.isEmpty()) return std::nullopt;
    return Win{focused->el, focused->pid, app->bundleIdentifier, ax().windowNumber(focused->el)};
}

std::optional<QUuid> WindowManager::activeSlot() const {
    std::optional<QUuid> candidate;
    const auto app =
        AX::attribute<AXElement>(ax().systemWide(), QStringLiteral("AXFocusedApplication"));
    if (app) {
        if (const auto window = AX::attribute<AXElement>(*app, QStringLiteral("AXFocusedWindow"))) {
            const Win win{*window, ax().pid(*window).value_or(0), QString(),
                          ax().windowNumber(*window)};
            candidate = slotOf(win);
        }
    }
    // The pointer decides only when the focused window gives no slot.
    if (!candidate) candidate = slotUnderCursor();
    if (!candidate) return std::nullopt;
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        for (const Slot& s : layout.slots) {
            // A companion slot answers with the slot it accompanies, so callers get the main one.
            if (s.id == *candidate && s.companionOf) return *s.companionOf;
        }
    }
    return candidate;
}

void WindowManager::bringToFront(const Win& win) {
    // After the pending pass, so that its raises come first as they did
    // when slots were placed at once.
    if (passPosted_) {
        fronts_.append(win);
        return;
    }
    WindowIndex::bringToFront(win.pid, win.el);
}

void WindowManager::assign(const Win& win, const QUuid& slot) {
    if (excluded(win.bundle)) return;
    // Records nothing while the window still sits in another slot. A move between slots therefore
    // does not take the old slot's rectangle for the window's own frame.
    remember(win, std::nullopt);
    const std::optional<QUuid> old = slotOf(win);
    // Already in this slot: it is laid out again, but the order, the active tab and the front
    // window stay as they are.
    if (old == slot) {
        layout(slot, true);
        return;
    }
    if (old) removeWin(win, *old);
    const QString title = titleOf(win.el);
    const QList<Entry>& stack = stacks.at(slot);
    int found = -1;
    // Vacant entries of the same bundle are searched by title first, then in stack order. With
    // vacancies "A" and "B", a window titled "B" takes index 1 and one titled "C" takes index 0.
    for (const bool byTitle : {true, false}) {
        for (int i = 0; i < stack.size() && found < 0; ++i) {
            const Entry& e = stack[i];
            if (e.win || e.bundle != win.bundle) continue;
            if (!byTitle || (!e.title.isEmpty() && e.title == title)) found = i;
        }
        if (found >= 0) break;
    }
    if (found >= 0) {
        stacks.setWin(slot, found, win);
    } else {
        // Read before the append, so it is the index of the new entry: a stack of three gives 3.
        found = int(stack.size());
        stacks[slot].list().append(Entry{win.bundle, win, QString()});
    }
    active.insert(slot, found);
    forgetReservations(win.bundle, slot);
    syncApps(slot);
    layout(slot, true);
    bringToFront(win);
    changed();
}

void WindowManager::activate(const QUuid& slot, int index) {
    const QList<Entry>& stack = stacks.at(slot);
    // An entry still waiting for its window cannot be activated.
    if (!stacks.contains(slot) || index < 0 || index >= stack.size() || !stack[index].win) return;
    active.insert(slot, index);
    const std::optional<Located> located = locate(slot);
    // A strip is laid out again for its new active window; in other modes raising the window is
    // enough.
    if (located && located->slot.mode == SlotMode::strip) layout(slot, true);
    bringToFront(*stack[index].win);
    changed();
}

void WindowManager::moveTab(const QUuid& slot, int from, int to) {
    if (!stacks.contains(slot)) return;
    QList<Entry> stack = stacks.value(slot);
    const int count = int(stack.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    // Keeps the active window itself, because its index may shift. Moving 0 to 2 in A, B, C with B
    // active gives B, C, A, and the active index goes from 1 to 0.
    std::optional<Win> front;
    const int a = active.value(slot, -1);
    if (active.contains(slot) && a >= 0 && a < count) front = stack[a].win;
    const Entry moved = stack.takeAt(from);
    stack.insert(to, moved);
    stacks.insert(slot, stack);
    const int index = front ? indexOf(stack, *front) : -1;
    if (index >= 0) {
        active.insert(slot, index);
    } else {
        // No window was active before the move, so no index is kept for the slot.
        active.remove(slot);
    }
    syncApps(slot);
    changed();
}

void WindowManager::moveFocused(GridNavigation::Direction direction) {
    const std::optional<Win> win = focusedWin();
    if (!win) return;
    const std::optional<QUuid> from = slotOf(*win);
    const std::optional<Located> located = from ? locate(*from) : std::nullopt;
    Rect reference;
    if (located) {
        if (located->slot.companion) return;
        // Inside a strip the window first tries to move within it; the neighbouring slots are
        // considered only when that returns false.
        if (moveInsideStrip(*win, *from, direction)) return;
        reference = located->screen.appKitFrame(located->slot.rect, state.gap());
    } else {
        const std::optional<Rect> frame = AX::frame(win->el);
        if (!frame) return;
        // Converts the free window's frame to the coordinates that appKitFrame gives in the other
        // branch, so neighbor compares like with like.
        reference = Screens::toAX(*frame);
    }
    const std::optional<QUuid> destination =
        GridNavigation::neighbor(reference, direction, targets(from));
    if (!destination) return;
    lastForced.remove(win->el.hash());
    const std::optional<Located> target = locate(*destination);
    if (target && target->slot.mode == SlotMode::strip) {
        insertInStrip(*win, *destination, std::nullopt);
    } else {
        assign(*win, *destination);
    }
}

void WindowManager::freeFocused() {
    const std::optional<Win> win = focusedWin();
    if (!win) return;
    const std::optional<QUuid> slot = slotOf(*win);
    if (!slot) return;
    const std::optional<Located> located = locate(*slot);
    if (located && located->slot.companion) return;
    // Compared with the frame after the restore, to tell whether the window visibly left its slot.
    const std::optional<Rect> before = AX::frame(win->el);
    if (slotOf(*win)) {
        removeWin(*win, *slot);
        restoreFrame(*win, false);
        changed();
    }
    const std::optional<Rect> after = AX::frame(win->el);
    if (before && after && before->roughlyEquals(*after, 4)) {
        // No remembered frame came back: shrink it so the user sees it left.
        AX::setFrame(win->el, before->insetBy(before->width() * 0.1, before->height() * 0.1),
                     win->pid);
    }
    bringToFront(*win);
}

void WindowManager::swapFocused(GridNavigation::Direction direction) {
    const std::optional<Win> win = focusedWin();
    const std::optional<QUuid> from = win ? slotOf(*win) : std::nullopt;
    const std::optional<Located> located = from ? locate(*from) : std::nullopt;
    if (!located) return;
    if (located->slot.companion) return;
    if (located->slot.mode == SlotMode::strip) {
        // A strip window changes place within its strip; whole stacks are exchanged only between
        // slots that are not strips.
        moveInsideStrip(*win, *from, direction);
        return;
    }
    const Rect reference = located->screen.appKitFrame(located->slot.rect, state.gap());
    const std::optional<QUuid> to = GridNavigation::neighbor(reference, direction, targets(from));
    if (!to) return;
    const std::optional<Located> destination = locate(*to);
    if (destination && destination->slot.mode == SlotMode::strip) return;
    const QList<Entry> mine = stacks.value(*from);
    stacks.insert(*from, stacks.value(*to));
    stacks.insert(*to, mine);
    // Kept as optionals so that a missing active index is exchanged too. If this slot has 2 and
    // the other has none, the other ends with 2 and this one with none.
    const std::optional<int> a =
        active.contains(*from) ? std::optional(active.value(*from)) : std::nullopt;
    const std::optional<int> b =
        active.contains(*to) ? std::optional(active.value(*to)) : std::nullopt;
    active.remove(*from);
    active.remove(*to);
    if (b) active.insert(*from, *b);
    if (a) active.insert(*to, *a);
    // The windows of both stacks get a new rectangle, so their earlier forced placements no longer
    // count.
    for (const QUuid& slot : {*from, *to}) {
        for (const Win& w : liveWins(stacks.at(slot))) lastForced.remove(w.el.hash());
    }
    syncApps(*from);
    syncApps(*to);
    layout(*from, true);
    layout(*to, true);
    bringToFront(*win);
    changed();
}

}  // namespace ordivo
