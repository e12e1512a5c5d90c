// Whole-workspace operations: switching, opening a workspace's applications,
// reopening terminal companions, and the edits of the workspace list.
#include <QPointer>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "app/spaces.h"
#include "app/workspace_actions.h"
#include "companions/companion_controller.h"
#include "engine/terminal.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Whether the process counts as hidden (or shown): a process that quit or
// refuses the attribute is left as it is and counts, only a window manager
// that cannot do it (none running) makes the request fail.
bool setHidden(std::int32_t pid, bool hidden) {
    Accessibility& ax = Platform::current().ax();
    return ax.setAttribute(ax.application(pid), QStringLiteral("AXHidden"), hidden) !=
           AXError::cannotComplete;
}

// Returns a copy, so callers can edit it, or keep it while library_ is being replaced.
std::optional<Workspace> find(const WorkspaceLibrary& library, const QUuid& id) {
    for (const Workspace& w : library.items) {
        if (w.id == id) return w;
    }
    return std::nullopt;
}

// Tells whether a slot is a terminal companion. An id not found in the workspace counts as not
// being one.
bool isTerminalSlot(const Workspace& workspace, const QUuid& slot) {
    for (const ScreenLayout& layout : workspace.screens) {
        for (const Slot& s : layout.slots) {
            if (s.id == slot) return s.companion == Companion(Companion::terminal);
        }
    }
    return false;
}

// Opens the application at `location` without bringing it forward; one that
// shows no window 3 s after launching is asked once more.
void openApplication(const QString& location) {
    Platform& platform = Platform::current();
    platform.apps().openApplication(
        location, false, [location](std::optional<RunningApplication> app, const QString&) {
            if (!app) return;
            const std::int32_t pid = app->pid;
            // The pid and location are captured by value, as this runs long after the call. The
            // process is looked up again because it may have quit in the meantime.
            Platform::current().loop().after(3.0, [pid, location] {
                Platform& p = Platform::current();
                const std::optional<RunningApplication> running = p.apps().byPid(pid);
                // No second request when the application has gone or already shows a window. The
                // second request has an empty callback, so there is never a third.
                if (!running || running->terminated || !AX::windows(pid).isEmpty()) return;
                p.apps().openApplication(location, false,
                                         [](std::optional<RunningApplication>, const QString&) {});
            });
        });
}

}  // namespace

// The keys of the layouts that can be shown on the attached displays, on any of their desktops and
// not just the visible one. Keys have the form display@space, or the display alone.
QSet<QString> AppState::liveLayoutKeys(const Workspace& workspace) const {
    QSet<QString> attached;
    for (const Screen& s : screens_) attached.insert(s.key);
    const Spaces::Snapshot snapshot = Spaces::snapshot();
    // With a list of spaces, the keys come from the system and the workspace is not consulted.
    // With display A attached and spaces A/1, A/2 and B/3, the result is A, A@1 and A@2.
    if (!snapshot.byID.isEmpty()) {
        QSet<QString> keys = attached;
        for (const Spaces::Place& place : snapshot.byID) {
            if (attached.contains(place.display)) {
                keys.insert(place.display + QLatin1Char('@') + place.space);
            }
        }
        return keys;
    }
    // Without that list, the stored layouts are filtered by the part before the @. With A
    // attached, A@1 is kept and C@2 is not; a key with no @ is compared whole.
    QSet<QString> keys;
    for (const ScreenLayout& layout : workspace.screens) {
        if (attached.contains(layout.screenKey.section(QLatin1Char('@'), 0, 0))) {
            keys.insert(layout.screenKey);
        }
    }
    return keys;
}

// Leaves one workspace for another: hides what the target does not use, makes it active, shows
// what was hidden when it was last left, opens its applications and rebuilds the engine's stacks.
// Placing windows waits for a delayed second step.
void AppState::switchWorkspace(const QUuid& id) {
    if (id == library_.active().id) return;
    const std::optional<Workspace> found = find(library_, id);
    if (!found) return;
    // target and old are copies, because library_ is replaced further down and both are still
    // needed afterwards.
    const Workspace target = *found;
    const Workspace old = library_.active();
    const QSet<QString> kept = target.apps(liveLayoutKeys(target));

    QList<std::int32_t> hide;
    WindowManager& engine = windows();
    // A manager that arranges windows itself ignores iconify requests too:
    // nothing is hidden, and the log does not pretend otherwise.
    const bool hiding = !engine.managerArranges();
    for (auto it = engine.stacks.cbegin(); hiding && it != engine.stacks.cend(); ++it) {
        const bool terminal = isTerminalSlot(old, it.key());
        for (const WindowManager::Entry& entry : it.value()) {
            // Hiding applies to a whole process, so each pid is listed once however many windows
            // it has. Entries without a window have nothing to hide.
            if (!entry.win || hide.contains(entry.win->pid)) continue;
            // A terminal belongs to its slot, so it is hidden even if the target uses the same
            // application. If the old workspace shows A, B and a terminal, and the target wants B
            // and Ghostty, then A and the terminal are hidden and B stays.
            if (terminal || !kept.contains(entry.win->bundle)) hide.append(entry.win->pid);
        }
    }
    QList<std::int32_t> hidden;
    for (std::int32_t pid : hide) {
        if (setHidden(pid, true)) hidden.append(pid);
    }
    // Remembers only the processes for which the request counted as done, so that returning to
    // this workspace shows exactly those again.
    hiddenOnLeave_.insert(old.id, hidden);

    WorkspaceLibrary next = library_;
    next.activeID = target.id;
    setLibrary(next);
    // The new active workspace is stored before refreshScreens, so the screens are read with the
    // target already in force.
    writeLibrary();
    refreshScreens();
    Log::info(QStringLiteral("espacio: %1 → %2 · escondidas %3 apps")
                  .arg(old.name, target.name)
                  .arg(hidden.size()));

    // take also removes the record, so each list is used for one return. A workspace not left
    // before in this run gives an empty list.
    for (std::int32_t pid : hiddenOnLeave_.take(target.id)) setHidden(pid, false);
    // The target as it was found, without the layouts just made for the
    // current screens: its log line counts the layouts it had.
    openApps(target);
    // The stacks are keyed by the old workspace's slots. They were needed above to decide what to
    // hide, and are emptied before reconcile builds those of the target.
    engine.stacks.clear();
    engine.active.clear();
    engine.reconcile();
    companions().refresh();
    tabBars().refresh();
    overlays().update();

    // The actions are the target's as the switch began.
    const QList<WorkspaceAction> actions = target.actions;
    QPointer<AppState> self(this);
    // Gives the applications just opened a moment to show windows. Claiming comes before
    // openMissingTerminals, which would otherwise find the terminal slots empty and open terminals
    // that already exist. The workspace's actions run last.
    Platform::current().loop().after(0.8, [self, actions] {
        if (!self) return;
        self->windows().claimPendingFromRunningApps();
        self->windows().layoutAll();
        self->tabBars().refresh();
        self->openMissingTerminals();
        for (const WorkspaceAction& action : actions) WorkspaceActions::run(action);
    });
}

// Numbers start at 1: with three workspaces, 1 to 3 map to indexes 0 to 2, and 0 or 4 does
// nothing.
void AppState::switchWorkspace(int number) {
    const int index = number - 1;
    if (index < 0 || index >= library_.items.size()) return;
    switchWorkspace(library_.items.at(index).id);
}

// Makes the applications of the live layouts available: a running one is shown if hidden, and one
// that is not running is opened. The count in the log is taken before exclusions are applied.
void AppState::openApps(const Workspace& workspace) {
    const QSet<QString> live = liveLayoutKeys(workspace);
    const QSet<QString> apps = workspace.apps(live);
    int liveLayouts = 0;
    for (const ScreenLayout& layout : workspace.screens) {
        if (live.contains(layout.screenKey)) ++liveLayouts;
    }
    Log::info(QStringLiteral("abro %1 apps de %2 (%3 de %4 grids a la vista)")
                  .arg(apps.size())
                  .arg(workspace.name)
                  .arg(liveLayouts)
                  .arg(workspace.screens.size()));

    Applications& running = Platform::current().apps();
    for (const QString& bundle : apps) {
        if (excludedApps_.contains(bundle) && bundle != kGhosttyBundleID) continue;
        std::optional<RunningApplication> instance;
        for (const RunningApplication& app : running.running()) {
            if (app.bundleIdentifier == bundle) {
                instance = app;
                break;
            }
        }
        if (instance) {
            if (instance->hidden) setHidden(instance->pid, false);
            continue;
        }
        // An application with no known location is passed over, and the loop goes on with the
        // next.
        if (const std::optional<QString> location = running.applicationLocation(bundle)) {
            openApplication(*location);
        }
    }
}

// Opens a terminal for each terminal companion in the active workspace whose stack holds no
// window. Entries without a window do not count as placed.
void AppState::openMissingTerminals() {
    WindowManager& engine = windows();
    for (const ScreenLayout& layout : library_.active().screens) {
        for (const Slot& slot : layout.slots) {
            if (slot.companion != Companion(Companion::terminal)) continue;
            bool placed = false;
            for (const WindowManager::Entry& e : engine.stacks.value(slot.id))
                placed |= e.win.has_value();
            if (placed) continue;
            engine.expectingTerminal = slot.id;
            // An attached companion uses its parent's id and a filled slot its own. These are the
            // names openCompanion and fillSlot used, so the terminal is reopened under the same
            // session name.
            Terminal::open(Terminal::sessionName(slot.companionOf.value_or(slot.id)));
        }
    }
}

// The copy has to be in library_ before the switch, because switchWorkspace looks the id up there
// and ignores unknown ones.
void AppState::duplicateWorkspace() {
    WorkspaceLibrary next = library_;
    const std::optional<Workspace> copy = next.duplicate(library_.active().id);
    if (!copy) return;
    setLibrary(next);
    writeLibrary();
    switchWorkspace(copy->id);
}

// Changes the stored name only; the engine and the views are not touched. An unknown id does
// nothing.
void AppState::renameWorkspace(const QUuid& id, const QString& name) {
    std::optional<Workspace> found = find(library_, id);
    if (!found) return;
    found->name = name;
    WorkspaceLibrary next = library_;
    next.update(*found);
    setLibrary(next);
    writeLibrary();
}

// Replaces the whole list of actions without running any. They run when switchWorkspace next
// enters the workspace.
void AppState::setActions(const QList<WorkspaceAction>& actions, const QUuid& workspace) {
    std::optional<Workspace> found = find(library_, workspace);
    if (!found) return;
    found->actions = actions;
    WorkspaceLibrary next = library_;
    next.update(*found);
    setLibrary(next);
    writeLibrary();
}

void AppState::setDefaultWorkspace(const QUuid& id) {
    WorkspaceLibrary next = library_;
    next.defaultID = id;
    setLibrary(next);
    writeLibrary();
}

// The active workspace cannot be removed while in use, so the first other one is entered
// beforehand. With no other workspace, no switch takes place.
void AppState::deleteWorkspace(const QUuid& id) {
    if (id == library_.active().id) {
        for (const Workspace& w : library_.items) {
            if (w.id != id) {
                switchWorkspace(w.id);
                // switchWorkspace has replaced the library this loop is walking, so the loop must
                // end here.
                break;
            }
        }
    }
    // Copied after the switch, so that the new activeID is kept. A copy taken earlier would bring
    // back the old one.
    WorkspaceLibrary next = library_;
    next.remove(id);
    setLibrary(next);
    writeLibrary();
}

// Writes the library immediately. Any write postponed by updateSlot is cancelled, since its edits
// are already in library_ and go out with this one.
void AppState::writeLibrary() {
    pendingSave_.cancel();
    WorkspaceStore::save(library_);
}

}  // namespace ordivo
