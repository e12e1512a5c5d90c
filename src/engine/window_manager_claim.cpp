// Claiming: which waiting place of which slot takes a window that appears.
#include <QSet>

#include "app/spaces.h"
#include "engine/terminal.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

// Matches windows that appear with stack entries that name a bundle but hold no window yet. A
// sweep goes from the running applications to one application's windows and then to
// claimIfPending, which picks a slot and an index and hands both to claim. claim writes the window
// into the shared stacks and asks for a layout. Placing follows at once, or when the outermost
// ChangeBatch closes.
bool WindowManager::isGhostty(const QString& bundle) {
    return bundle == kGhosttyBundleID;
}

// Ghostty is never excluded, even when the list of excluded applications names it.
bool WindowManager::excluded(const QString& bundle) const {
    return !isGhostty(bundle) && state.excludedApps().contains(bundle);
}

// The two booleans must agree, so the rule works both ways: our own terminal process fits only a
// terminal companion slot, and another process only a slot that is not one. A slot that locate
// cannot find counts as not a terminal slot.
bool WindowManager::fitsTerminalRule(const Win& win, const QUuid& slot) const {
    const std::optional<Located> located = locate(slot);
    const bool terminalSlot = located && located->slot.companion == Companion::terminal;
    return Terminal::isOurs(win.pid) == terminalSlot;
}

void WindowManager::claimIfPending(const Win& win) {
    if (slotOf(win) || excluded(win.bundle) || !stacks.waitsFor(win.bundle)) return;
    auto waits = [&](const Entry& e) { return !e.win && e.bundle == win.bundle; };
    QList<QUuid> order;
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        if (!stacks.waitsFor(win.bundle, it.key())) continue;
        // The slot expecting a terminal is tried first in both passes.
        if (it.key() == expectingTerminal) {
            order.prepend(it.key());
        } else {
            order.append(it.key());
        }
    }
    if (order.isEmpty()) return;

    const QString title = titleOf(win.el);
    // The titles of the application's other free windows, read only when
    // the loose pass needs them.
    std::optional<QSet<QString>> otherFree;
    const auto freeTitles = [&]() -> const QSet<QString>& {
        if (!otherFree) {
            otherFree.emplace();
            for (const AXElement& other : AX::windows(win.pid)) {
                if (other == win.el || slotOf(makeWin(other, win.pid))) continue;
                otherFree->insert(titleOf(other));
            }
        }
        return *otherFree;
    };
    const bool ghostty = isGhostty(win.bundle);
    // The exact pass covers all slots before the loose one starts. With "A" awaited in the first
    // slot and "B" in the second, a window titled "B" takes the second.
    for (const bool exact : {true, false}) {
        for (const QUuid& slot : order) {
            if (!(ghostty && slot == expectingTerminal) && !belongs(win, slot)) continue;
            if (ghostty && !fitsTerminalRule(win, slot)) continue;
            const QList<Entry>& stack = stacks.at(slot);
            for (int i = 0; i < stack.size(); ++i) {
                if (!waits(stack[i])) continue;
                const QString& wanted = stack[i].title;
                // Loosely, an entry with a title is left alone while another free window bears
                // that title. If "Notes" is awaited and "Draft" appears, "Draft" gets the place
                // only when no other free window is called "Notes".
                const bool fits = exact ? (!wanted.isEmpty() && wanted == title)
                                        : (wanted.isEmpty() || !freeTitles().contains(wanted));
                if (!fits) continue;
                claim(win, slot, i);
                return;
            }
        }
    }
    std::optional<QString> desktop;
    if (const auto number = ax().windowNumber(win.el)) {
        desktop = Spaces::layoutKey(*number, snapshot());
    }
    Log::info(QStringLiteral("%1 «%2»: su casilla la espera pero no la tomó (escritorio %3)")
                  .arg(win.bundle, title, desktop.value_or(QStringLiteral("?"))));
}

void WindowManager::claim(const Win& win, const QUuid& slot, int index) {
    // Must come before setWin: remember records nothing for a window that already has a slot.
    remember(win, std::nullopt);
    // The stored widths line up with the stack once its pending write-back
    // is in.
    if (writeBack_.contains(slot)) writeBackNow(slot);
    stacks.setWin(slot, index, win);
    if (const std::optional<Located> located = locate(slot)) {
        const std::optional<QList<double>>& widths = located->slot.widths;
        // The width moves from a stack index to the window's hash, so it follows the window when
        // the order changes.
        if (widths && index < widths->size()) stripWidths.insert(win.el.hash(), widths->at(index));
    }
    if (expectingTerminal == slot) expectingTerminal.reset();
    // A claim does not displace a tab that is already active.
    if (!active.contains(slot)) active.insert(slot, index);
    layout(slot, true);
    claimed_ = true;
    if (batches_ == 0) placeClaimed();
    changed();
}

void WindowManager::placeClaimed() {
    // A new window's manager is still settling it in: our move reaches it
    // before the bars, the border and the menus redraw for the claim.
    if (claimed_) arrange();
}

void WindowManager::claimPending(const RunningApplication& app) {
    // Timers pass in an older copy of the application, so the process is looked up again.
    const auto running = Platform::current().apps().byPid(app.pid);
    if (app.terminated || !running) return;
    if (!stacks.waitsFor(running->bundleIdentifier)) return;
    if (!observers.contains(app.pid)) observe(*running, 0);
    const ChangeBatch batch(*this);
    for (const AXElement& window : AX::windows(app.pid)) {
        if (const auto it = observers.constFind(app.pid); it != observers.cend()) {
            watchWindow(window, **it);
        }
        claimIfPending(makeWin(window, app.pid));
    }
}

void WindowManager::claimPendingFromRunningApps() {
    const ChangeBatch batch(*this);
    for (const RunningApplication& app : Platform::current().apps().running()) {
        if (app.isRegular()) claimPending(app);
    }
}

}  // namespace ordivo
