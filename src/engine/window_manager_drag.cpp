// Dragging windows with the mouse: the drag preview, the drop onto a slot or
// a strip, and keeping and restoring a window's own frame.
#include <algorithm>
#include <cmath>

#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {

// Gives the application time to finish moving its window before the drop
// looks at it.
constexpr double kDropDelay = 0.08;

// Follows a left-button gesture from press to release and turns it into a change of slot, strip
// order or strip width. The press stores the window and its frame, dragging updates the preview
// and the drop target, and the release hands copies of both to drop after a short delay. drop
// compares the two frames to tell a click, a strip resize, a strip reorder and a plain move apart,
// and finishDrag settles the plain move. originalFrames holds the frame a window had before it
// entered a slot, until it is restored or discarded. Pointer positions are converted where they
// meet window frames, because the two use different coordinates.
Point pointerInAX() {
    const Point p = Platform::current().input().mouseLocation();
    return Screens::toAX(Rect(p, Size{0, 0})).origin;
}

}  // namespace

void WindowManager::mouse(const InputEvent& event) {
    if (event.type == EventType::LeftMouseDown) {
        mouseDownWin = windowUnderCursor();
        mouseDownFrame = mouseDownWin ? AX::frame(mouseDownWin->el) : std::nullopt;
    } else if (event.type == EventType::LeftMouseDragged) {
        // The Shift preview exists only while the mode is off; in windows mode the drop target is
        // shown without it.
        if (state.mode() == AppState::Mode::off) updateDragPreview(event);
        if (mouseDownWin && (state.mode() == AppState::Mode::windows || state.dragPreview())) {
            state.setDropTarget(slotUnderCursor());
        }
        state.focusBorder().refresh();
    } else if (event.type == EventType::LeftMouseUp) {
        state.focusBorder().refresh();
        // Read before the next line clears the preview. Shift must still be down at release for
        // the drop to place the window.
        const bool placing = state.dragPreview() && (event.modifierFlags & ModifierFlag::shift);
        state.setDragPreview(false);
        const std::optional<Win> win = mouseDownWin;
        const std::optional<Rect> start = mouseDownFrame;
        // Cleared even when the frame was unreadable at button-down: a record
        // left behind would stop every strayed window from being put back.
        mouseDownWin.reset();
        mouseDownFrame.reset();
        if (win && start) {
            // The window and frame are captured by value, since the members are already cleared
            // and a new press may fill them before the delay ends.
            later(kDropDelay, [this, w = *win, s = *start, placing] { drop(w, s, placing); });
        } else {
            state.setDropTarget(std::nullopt);
        }
    }
}

void WindowManager::drop(const Win& win, const Rect& start, bool placing) {
    const std::optional<Rect> now = AX::frame(win.el);
    // A frame within 2 points of its start means a click, not a drag.
    if (!now || now->roughlyEquals(start, 2)) {
        state.setDropTarget(std::nullopt);
        return;
    }
    if (state.mode() != AppState::Mode::grid) {
        const std::optional<QUuid> slot = slotOf(win);
        const std::optional<Located> located = slot ? locate(*slot) : std::nullopt;
        if (located && located->slot.mode == SlotMode::strip) {
            // A change of width above 4 points is a resize: from 600 to 640 sets a new strip
            // width, while from 600 to 603 goes on as a move.
            if (std::abs(now->width() - start.width()) > 4) {
                stripResized(win, *slot, start, *now);
                return;
            }
            // Returns false when the pointer has left the strip's screen, and the drop then goes
            // on like that of any other window.
            if (stripReorder(win, *slot)) {
                state.setDropTarget(std::nullopt);
                return;
            }
        }
    }
    // The frame from button-down is recorded, because by now the drag has moved the window away
    // from it.
    remember(win, start);
    dragged = win;
    finishDrag(placing);
    // A window that ended up in no slot needs no way back. Dropping the record lets its next drag
    // store a fresh start.
    if (!slotOf(win)) originalFrames.remove(win.el.hash());
}

void WindowManager::updateDragPreview(const InputEvent& event) {
    if (!(event.modifierFlags & ModifierFlag::shift)) {
        // Letting go of Shift during the drag cancels the preview and its target.
        if (state.dragPreview()) {
            state.setDragPreview(false);
            state.setDropTarget(std::nullopt);
        }
        return;
    }
    if (state.dragPreview() || !mouseDownWin || !mouseDownFrame) return;
    const std::optional<Rect> now = AX::frame(mouseDownWin->el);
    if (!now || excluded(mouseDownWin->bundle)) return;
    const Rect& s = *mouseDownFrame;
    // The size must hold within 2 points, so pulling a window's edge does not start the preview. A
    // move of 3 across and 4 down is 5 points, just enough to start it.
    const bool sameSize =
        std::abs(now->width() - s.width()) < 2 && std::abs(now->height() - s.height()) < 2;
    const double moved = std::hypot(now->x() - s.x(), now->y() - s.y());
    if (sameSize && moved > 4) state.setDragPreview(true);
}

std::optional<WindowManager::Win> WindowManager::windowUnderCursor() const {
    const AXResult<AXElement> hit = ax().elementAtPosition(ax().systemWide(), pointerInAX());
    if (!hit.succeeded()) return std::nullopt;
    std::optional<AXElement> window = *hit.value;
    // The element under the pointer may be a control inside the window; its AXWindow attribute
    // leads to the window that holds it.
    if (AX::attribute<QString>(*window, QStringLiteral("AXRole")) != QLatin1String("AXWindow")) {
        window = AX::attribute<AXElement>(*window, QStringLiteral("AXWindow"));
    }
    if (!window || !AX::isStandardWindow(*window)) return std::nullopt;
    const std::optional<std::int32_t> pid = ax().pid(*window);
    Platform& platform = Platform::current();
    if (!pid || *pid == platform.apps().currentProcess().pid) return std::nullopt;
    const auto app = platform.apps().byPid(*pid);
    if (!app || app->bundleIdentifier.isEmpty()) return std::nullopt;
    return Win{*window, *pid, app->bundleIdentifier, ax().windowNumber(*window)};
}

// Looks only at the layout each screen shows now. The first slot in layout order that contains the
// pointer wins.
std::optional<QUuid> WindowManager::slotUnderCursor() const {
    const Point pointer = Platform::current().input().mouseLocation();
    const Workspace& workspace = state.activeWorkspace();
    for (const Screen& screen : state.screens()) {
        if (!screen.frame().contains(pointer)) continue;
        const std::optional<ScreenLayout> layout = workspace.layout(currentLayoutKey(screen));
        if (!layout) continue;
        for (const Slot& slot : layout->slots) {
            if (screen.appKitFrame(slot.rect, state.gap()).contains(pointer)) return slot.id;
        }
    }
    return std::nullopt;
}

void WindowManager::freeWin(const Win& win) {
    const std::optional<QUuid> slot = slotOf(win);
    if (!slot) return;
    // Taken out of its slot before its frame is set: windowMoved lays out the slot of a window
    // that still has one.
    removeWin(win, *slot);
    restoreFrame(win, true);
    changed();
}

void WindowManager::finishDrag(bool placing) {
    if (!dragged) {
        state.setDropTarget(std::nullopt);
        return;
    }
    const Win win = *dragged;
    const std::optional<QUuid> under = slotUnderCursor();
    Log::info(QStringLiteral("arrastre: suelta %1 sobre casilla %2 (modo %3, ⇧ %4)")
                  .arg(win.bundle,
                       under ? under->toString(QUuid::WithoutBraces).toUpper().left(8)
                             : QStringLiteral("ninguna"),
                       AppState::caseName(state.mode()),
                       placing ? QStringLiteral("true") : QStringLiteral("false")));
    if (state.mode() == AppState::Mode::windows || placing) {
        lastForced.remove(win.el.hash());
        const std::optional<Located> target = under ? locate(*under) : std::nullopt;
        // A drop outside the slots, or on a companion slot, frees the window.
        if (!under || (target && target->slot.companion)) {
            freeWin(win);
        } else if (target && target->slot.mode == SlotMode::strip) {
            insertInStrip(win, *under, stripDropIndex(*under, std::nullopt));
        } else {
            assign(win, *under);
        }
    } else if (const std::optional<QUuid> slot = slotOf(win)) {
        // Moved without being placed, a window that has a slot returns to it.
        layout(*slot, true);
    } else if (const std::optional<Rect> frame = AX::frame(win.el)) {
        // A free window joins a strip when its centre lies on one, wherever the pointer is.
        if (const std::optional<QUuid> strip = stripSlot(Point{frame->midX(), frame->midY()})) {
            insertInStrip(win, *strip, std::nullopt);
        }
    }
    dragged.reset();
    state.setDropTarget(std::nullopt);
}

void WindowManager::stripResized(const Win& win, const QUuid& slot, const Rect& before,
                                 const Rect& after) {
    const std::optional<StripGeometry> g = stripGeometry(slot);
    if (!g) return;
    const int i = int(g->wins.indexOf(win));
    if (i < 0) return;
    const double viewport = g->rect.width();
    // The width is held between 15 percent of the viewport and all of it. In a viewport of 1200
    // points, a window pulled to 100 gets 180 and is stored as the fraction 0.15.
    const double points = std::clamp(after.width(), 0.15 * viewport, viewport);
    stripWidths.insert(win.el.hash(), points / viewport);
    // Pulled at its left edge: the right edge stays where it is.
    if (std::abs(after.maxX() - before.maxX()) < 4) {
        // The scroll offset grows by as much as the window does. Widening from 400 to 500 points
        // adds 100, which shifts the left edge and leaves the right one in place.
        stripOffset.insert(slot, stripOffset.value(slot, 0) + points - g->widths[i]);
    }
    active.insert(slot, indexOf(stacks.value(slot), win));
    Log::info(QStringLiteral("cinta: ancho de %1 → %2 %")
                  .arg(win.bundle)
                  .arg(int(points / viewport * 100)));
    syncApps(slot);
    layout(slot, false);
    changed();
}

bool WindowManager::stripReorder(const Win& win, const QUuid& slot) {
    const std::optional<StripGeometry> g = stripGeometry(slot);
    if (!g) return false;
    const int i = int(g->wins.indexOf(win));
    if (i < 0 || !Screens::toAX(g->screen.frame()).contains(pointerInAX())) return false;
    // The index is counted without the dragged window, so it fits the list once that window is
    // removed. Dragging A past the centre of B in A, B, C gives 1 and the order B, A, C.
    const int v = stripDropIndex(slot, win);
    QList<Win> order = g->wins;
    order.removeAt(i);
    order.insert(std::min(v, int(order.size())), win);
    QList<Entry> stack;
    for (const Win& w : order) stack.append(Entry{w.bundle, w, QString()});
    // Waiting entries go behind the live ones. The first indices of the stack then match the
    // strip's windows, which is why v can serve as the active index.
    for (const Entry& e : stacks.value(slot)) {
        if (!e.win) stack.append(e);
    }
    stacks.insert(slot, stack);
    active.insert(slot, v);
    Log::info(QStringLiteral("cinta: %1 del lugar %2 al %3").arg(win.bundle).arg(i + 1).arg(v + 1));
    syncApps(slot);
    layout(slot, false);
    changed();
    return true;
}

// Counts the windows whose centre is not to the right of the pointer; that count is the index to
// insert at. Without a geometry or a located slot the answer is 0.
int WindowManager::stripDropIndex(const QUuid& slot, const std::optional<Win>& excluding) const {
    const std::optional<Located> located = locate(slot);
    const std::optional<StripGeometry> g = stripGeometry(slot);
    if (!g || !located) return 0;
    const Strip s = stripNumbers(located->screen, located->slot, g->wins);
    const double pointer = pointerInAX().x;
    int count = 0;
    for (int i = 0; i < s.wins.size(); ++i) {
        if (excluding && s.wins[i] == *excluding) continue;
        Rect frame;
        // A visible window is measured where it is shown, another where scrolling would put it.
        // With the strip starting at 0, position 800, offset 200 and width 400, the centre is 800
        // - 200 + 200 = 800.
        const double centre = visibleIn(s, i, g->offset, &frame)
                                  ? frame.midX()
                                  : s.rect.minX() + s.positions[i] - g->offset + s.widths[i] / 2;
        if (centre > pointer) return count;
        ++count;
    }
    return count;
}

// The first record wins: a window in a slot, or one already recorded, keeps what it has. Without a
// given frame the current one is read, and an unreadable frame leaves no record.
void WindowManager::remember(const Win& win, std::optional<Rect> frame) {
    if (slotOf(win) || originalFrames.contains(win.el.hash())) return;
    const std::optional<Rect> own = frame ? frame : AX::frame(win.el);
    if (own) originalFrames.insert(win.el.hash(), *own);
}

bool WindowManager::restoreFrame(const Win& win, bool atCursor) {
    const auto it = originalFrames.constFind(win.el.hash());
    if (it == originalFrames.cend()) return false;
    const Rect recorded = *it;
    // The record is used up here, even if no screen turns out to suit it.
    originalFrames.remove(win.el.hash());
    if (atCursor) {
        const Point pointer = Platform::current().input().mouseLocation();
        const std::optional<Rect> now = AX::frame(win.el);
        for (const Screen& screen : state.screens()) {
            if (!screen.frame().contains(pointer) || !now) continue;
            const Rect vf = Screens::toAX(screen.visibleFrame());
            const double w = std::min(vf.width(), recorded.width());
            const double h = std::min(vf.height(), recorded.height());
            // Centres the window under the pointer but keeps it on the screen. At 800 points wide
            // with the pointer at 100 and the visible area starting at 0, x would be -300 and
            // becomes 0. Limiting w to the visible width keeps the upper bound from falling below
            // the lower.
            const double x = std::clamp(pointerInAX().x - w / 2, vf.minX(), vf.maxX() - w);
            const double y = std::clamp(now->minY(), vf.minY(), vf.maxY() - h);
            AX::setFrame(win.el, Rect(x, y, w, h), win.pid);
            return true;
        }
    }
    for (const Screen& screen : state.screens()) {
        // A frame recorded on a screen that is gone may meet no visible area; the window then
        // stays where it is and the result is false.
        if (recorded.intersects(Screens::toAX(screen.visibleFrame()))) {
            AX::setFrame(win.el, recorded, win.pid);
            return true;
        }
    }
    return false;
}

}  // namespace ordivo
