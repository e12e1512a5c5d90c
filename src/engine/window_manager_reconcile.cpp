// Keeping the stacks in step with the workspace, adopting the windows that
// already stand on a strip's screen, and taking windows out in bulk.
#include <QSet>
#include <algorithm>

#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {

// Builds a new slot's stack out of entries that name an app but hold no window yet. With one title
// per app, repeats stay apart: apps [A, A] with titles [x, y] give two entries.
QList<WindowManager::Entry> reservationsFor(const Slot& slot) {
    QList<WindowManager::Entry> stack;
    if (slot.titles && slot.titles->size() == slot.apps.size()) {
        for (int i = 0; i < slot.apps.size(); ++i) {
            stack.append({slot.apps[i], std::nullopt, slot.titles->at(i)});
        }
        return stack;
    }
    // Without a title for each app, nothing tells two entries of one app apart, so repeats
    // collapse: [A, B, A] becomes A, B.
    QSet<QString> seen;
    for (const QString& app : slot.apps) {
        if (seen.contains(app)) continue;
        seen.insert(app);
        stack.append({app, std::nullopt, QString()});
    }
    return stack;
}

}  // namespace

void WindowManager::reconcile() {
    Stacks::Map next;
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        for (const Slot& slot : layout.slots) {
            const auto existing = stacks.constFind(slot.id);
            // A slot that already has a stack keeps it with its windows; reservations only fill
            // slots seen for the first time. Stacks of slots outside the active workspace are not
            // carried over.
            next.insert(slot.id, existing != stacks.cend() ? *existing : reservationsFor(slot));
        }
    }
    stacks.assign(next);
    // keys() returns a copy, so entries can be removed while looping.
    for (const QUuid& slot : active.keys()) {
        if (!stacks.contains(slot)) active.remove(slot);
    }
    changed();
}

void WindowManager::adoptWindows(const QUuid& slot) {
    const std::optional<Located> located = locate(slot);
    if (!located) return;
    // Converted to the accessibility coordinates that AX::frame reports in, since the two are
    // compared below.
    const Rect area = Screens::toAX(located->screen.frame());
    Platform& platform = Platform::current();
    const std::int32_t self = platform.apps().currentProcess().pid;
    QList<std::pair<Win, double>> found;
    for (const RunningApplication& app : platform.apps().running()) {
        if (!app.isRegular() || app.hidden || app.pid == self || excluded(app.bundleIdentifier)) {
            continue;
        }
        for (const AXElement& element : AX::windows(app.pid)) {
            const Win win{element, app.pid, app.bundleIdentifier, ax().windowNumber(element)};
            if (slotOf(win)) continue;
            const AXResult<bool> settable =
                ax().isAttributeSettable(element, QStringLiteral("AXSize"));
            // A failed query counts as "cannot be resized", and the window is left alone.
            if (!settable.succeeded() || !*settable.value) continue;
            const std::optional<Rect> frame = AX::frame(element);
            // The centre decides which screen owns a straddling window: on a screen spanning 0 to
            // 1440, one at x 1300 and 400 wide has its centre at 1500 and is not taken.
            if (!frame || !area.contains(Point{frame->midX(), frame->midY()})) continue;
            // Position alone cannot tell desktops apart, so a window over the right area may still
            // belong to another one.
            if (!belongs(win, slot)) continue;
            // Must come before layout, which will change the frame.
            remember(win, *frame);
            found.append({win, frame->minX()});
        }
    }
    if (found.isEmpty()) return;
    // Strip order follows the left edges on screen; equal edges keep the order in which they were
    // found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    {
        auto edit = stacks[slot];
        for (const auto& [win, left] : found) edit.list().append(Entry{win.bundle, win, QString()});
    }
    // Adopted windows go to the end, so an existing active index still points at the same entry.
    if (!active.contains(slot)) active.insert(slot, 0);
    syncApps(slot);
    layout(slot, false);
    changed();
    Log::info(QStringLiteral("cinta: adoptó %1 ventanas en %2")
                  .arg(found.size())
                  .arg(located->screen.name));
}

void WindowManager::adoptAllStrips() {
    QList<QUuid> strips;
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        if (layout.slots.size() == 1 && layout.slots.first().mode == SlotMode::strip) {
            strips.append(layout.slots.first().id);
        }
    }
    for (const QUuid& slot : strips) adoptWindows(slot);
}

void WindowManager::release(const QString& app) {
    // remove leaves announcing the change to its caller, so it is told once after every slot is
    // done.
    for (const QUuid& slot : stacks.keys()) remove(app, slot);
    changed();
}

void WindowManager::remove(const QString& app, const QUuid& slot) {
    if (!stacks.contains(slot)) return;
    const QList<Entry>& stack = stacks.at(slot);
    const auto ofApp = [&](const Entry& e) { return e.bundle == app; };
    if (!std::any_of(stack.cbegin(), stack.cend(), ofApp)) return;
    QList<Win> leaving;
    // Gathered before the removal, which drops the entries holding these windows.
    for (const Entry& e : stack) {
        if (e.win && e.bundle == app) leaving.append(*e.win);
    }
    removeEntries(slot, ofApp);
    syncApps(slot);
    layout(slot, true);
    // Has to follow removeEntries: unpark skips any window that still sits in a slot.
    if (const std::optional<Located> located = locate(slot)) unpark(leaving, located->screen);
}

void WindowManager::unpark(const QList<Win>& wins, const Screen& screen) {
    const Rect v = Screens::toAX(screen.visibleFrame());
    for (const Win& win : wins) {
        if (slotOf(win)) continue;
        if (restoreFrame(win, false)) continue;
        const std::optional<Rect> frame = AX::frame(win.el);
        if (!frame) continue;
        // Strips park the windows out of view just below the screen.
        if (frame->minY() <= v.maxY() - 40) continue;
        const double w = std::min(v.width() * 0.6, frame->width());
        const double h = std::min(v.height() * 0.8, frame->height());
        AX::setFrame(win.el, Rect(v.midX() - w / 2, v.midY() - h / 2, w, h), win.pid);
    }
}

void WindowManager::removeWin(const Win& win, const QUuid& slot) {
    if (stacks.contains(slot)) {
        // Entries without a window never match, so reservations stay.
        stacks[slot].list().removeIf([&](const Entry& e) { return e.win && *e.win == win; });
    }
    fixActive(slot);
    syncApps(slot);
    layout(slot, true);
}

void WindowManager::removeEntries(const QUuid& slot,
                                  const std::function<bool(const Entry&)>& matches) {
    std::optional<Win> front;
    // The active window is remembered by identity because removal shifts indices: with C active at
    // 2 in [A, B, C], removing A leaves it at 1. If the active window itself goes, fixActive picks
    // another.
    const int a = active.value(slot, -1);
    if (active.contains(slot) && a >= 0 && a < stacks.at(slot).size()) {
        front = stacks.at(slot)[a].win;
    }
    stacks[slot].list().removeIf(matches);
    const QList<Entry>& stack = stacks.at(slot);
    const int index = front ? indexOf(stack, *front) : -1;
    if (index >= 0) {
        active.insert(slot, index);
    } else {
        active.remove(slot);
    }
    fixActive(slot);
}

// Keeps the rule that an active index points at an entry with a window, or is absent. A valid
// index is untouched; otherwise the last entry with a window wins, so [window, window,
// reservation] with 2 active moves to 1.
void WindowManager::fixActive(const QUuid& slot) {
    const QList<Entry>& stack = stacks.at(slot);
    const auto it = active.constFind(slot);
    if (it != active.cend() && *it >= 0 && *it < stack.size() && stack[*it].win) return;
    for (int i = int(stack.size()) - 1; i >= 0; --i) {
        if (stack[i].win) {
            active.insert(slot, i);
            return;
        }
    }
    active.remove(slot);
}

QList<GridNavigation::Candidate> WindowManager::targets(std::optional<QUuid> excluding) const {
    QList<GridNavigation::Candidate> out;
    const Workspace& workspace = state.activeWorkspace();
    for (const Screen& screen : state.screens()) {
        const std::optional<ScreenLayout> layout = workspace.layout(currentLayoutKey(screen));
        if (!layout) continue;
        for (const Slot& slot : layout->slots) {
            // An empty `excluding` equals no id, so then only companion slots are skipped.
            if (slot.companion || slot.id == excluding) continue;
            out.append({slot.id, screen.appKitFrame(slot.rect, state.gap())});
        }
    }
    return out;
}

}  // namespace ordivo
