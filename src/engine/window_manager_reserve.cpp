// Reservations: what happens to a slot's places when windows close and
// applications quit, and the writing back of a slot into the workspace.
#include <QStringList>

#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {
// A quit application's places wait this long for it to come back.
constexpr double kForgetDelay = 20;
// Lets the application settle which of its windows remain.
constexpr double kDestroyedDelay = 0.4;
}  // namespace

// Works in two steps. The records kept under the element's hash go at once, while the stack entry
// is dealt with after kDestroyedDelay. A place is taken out only if its application still runs and
// has another entry in the same stack; otherwise it stays as a reservation without a window.
void WindowManager::windowDestroyed(const AXElement& element, std::int32_t pid) {
    const std::size_t key = element.hash();
    originalFrames.remove(key);
    lastForced.remove(key);
    forgetAsked(key);
    watchFailed_.remove(key);
    state.strips().forgetWindow(element);
    later(kDestroyedDelay, [this, element, pid] {
        // Asked when the delay is over, so a window that closed because its application was
        // quitting is seen as such.
        const bool alive = Platform::current().apps().byPid(pid).has_value();
        // A window stands in one stack at most.
        if (const std::optional<QUuid> slot = stacks.slotOfElement(element)) {
            const QList<Entry>& stack = stacks.at(*slot);
            int found = -1;
            for (int i = 0; i < stack.size() && found < 0; ++i) {
                if (stack[i].win && stack[i].win->el == element) found = i;
            }
            const QString bundle = stack[found].bundle;
            // Counts entries, not windows: a place of the same bundle that is itself waiting is
            // enough.
            bool another = false;
            for (int i = 0; i < stack.size(); ++i) {
                another = another || (i != found && stack[i].bundle == bundle);
            }
            // With A running and the stack A1, A2, B, closing A1 leaves A2, B. Closing A2 next
            // leaves an empty place for A before B, since no other entry of A is there.
            if (alive && another) {
                stacks[*slot].list().removeAt(found);
            } else {
                stacks.setWin(*slot, found, std::nullopt);
            }
            fixActive(*slot);
            syncApps(*slot);
            layout(*slot, true);
        }
        changed();
    });
}

// The first step goes by pid and empties the places of the process that ended. The second,
// kForgetDelay later, goes by bundle, because an application that came back has a new pid. Places
// filled again by then have a window and are kept.
void WindowManager::appTerminated(std::int32_t pid, const std::optional<QString>& bundle) {
    observers.remove(pid);
    for (const QUuid& slot : stacks.keys()) {
        const QList<Entry>& stack = stacks.at(slot);
        for (int i = 0; i < stack.size(); ++i) {
            if (stack[i].win && stack[i].win->pid == pid) stacks.setWin(slot, i, std::nullopt);
        }
        fixActive(slot);
        layout(slot, true);
    }
    changed();
    // In these three cases the emptied places go on waiting with no time limit.
    if (!bundle || isGhostty(*bundle) || poweringOff) return;
    const QString app = *bundle;
    later(kForgetDelay, [this, app] {
        // Asked again because the shutdown may have begun during the wait.
        if (poweringOff) return;
        for (const RunningApplication& running : Platform::current().apps().running()) {
            if (running.bundleIdentifier == app) return;
        }
        for (const QUuid& slot : stacks.keys()) {
            const auto waiting = [&](const Entry& e) { return !e.win && e.bundle == app; };
            // Slots without a reservation for the application are neither edited nor marked for
            // writing.
            if (!stacks.waitsFor(app, slot)) continue;
            stacks[slot].list().removeIf(waiting);
            fixActive(slot);
            syncApps(slot);
        }
        Log::info(QStringLiteral("cerraste %1: sus casillas ya no la esperan").arg(app));
        changed();
    });
}

// Drops the bundle's empty places in every slot but `keep`; entries that hold a window stay.
// insertInStrip calls this once the window has its new place.
void WindowManager::forgetReservations(const QString& bundle, const QUuid& keep) {
    const auto waiting = [&](const Entry& e) { return !e.win && e.bundle == bundle; };
    if (!stacks.waitsFor(bundle)) return;
    for (const QUuid& slot : stacks.keys()) {
        if (slot == keep || !stacks.waitsFor(bundle, slot)) continue;
        removeEntries(slot, waiting);
        syncApps(slot);
    }
}

// Only marks the slot. writeBack_ is a set, so several changes before the next writeBack lead to a
// single write of the final stack.
void WindowManager::syncApps(const QUuid& slot) {
    writeBack_.insert(slot);
    schedulePass();
}

// The set is emptied before the first write, so a slot marked again after its own write waits for
// the next run instead of being lost.
void WindowManager::writeBack() {
    // Slot by slot in the stacks' order, then the slots that have none.
    const QSet<QUuid> marked = std::exchange(writeBack_, {});
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        if (marked.contains(it.key())) writeBackNow(it.key());
    }
    for (const QUuid& slot : marked) {
        // A slot without a stack reads as an empty one here, which clears its stored apps and
        // titles.
        if (!stacks.contains(slot)) writeBackNow(slot);
    }
}

// Builds lists that run parallel to the stack: position i in apps, titles and widths belongs to
// entry i. Taking the slot out of writeBack_ first means that a direct call also settles a pending
// mark.
void WindowManager::writeBackNow(const QUuid& slot) {
    writeBack_.remove(slot);
    const QList<Entry> entries = stacks.value(slot);
    QStringList apps;
    QStringList titles;
    for (const Entry& e : entries) {
        apps.append(e.bundle);
        titles.append(e.win ? titleOf(e.win->el) : e.title);
    }
    const std::optional<Located> located = locate(slot);
    // Outside a strip the stored widths are left as they are.
    if (!located || located->slot.mode != SlotMode::strip) {
        state.updateSlot(slot, [&](Slot& s) {
            s.apps = apps;
            s.titles = titles;
        });
        return;
    }
    const double fallback = defaultStripFraction(located->screen);
    const std::optional<QList<double>>& stored = located->slot.widths;
    QList<double> widths;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // An empty place has no element to look up, so it goes straight to the stored width at its
        // position. With a live window known at 0.5, an empty place and a live window not yet
        // known, stored widths 0.3, 0.7 give 0.5, 0.7 and the fallback.
        const auto known = e.win ? stripWidths.constFind(e.win->el.hash()) : stripWidths.cend();
        if (known != stripWidths.cend()) {
            widths.append(*known);
        } else if (!e.win && stored && i < stored->size()) {
            widths.append(stored->at(i));
        } else {
            widths.append(fallback);
        }
    }
    state.updateSlot(slot, [&](Slot& s) {
        s.apps = apps;
        s.titles = titles;
        s.widths = widths;
    });
}

}  // namespace ordivo
