// Operations that change the layouts and slots of the active workspace and
// bring the engine, companion panels, tab bars, strips and overlay in line.
#include "app/app_state.h"
#include "app/ax.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "companions/companion_controller.h"
#include "engine/terminal.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// The first layout of the workspace holding a slot with this id.
std::optional<ScreenLayout> layoutHolding(const Workspace& workspace, const QUuid& slot) {
    // Slots are matched by id across the layouts, and what comes back is a copy. An edit to it
    // reaches the library only when the caller passes it to setLayout.
    for (const ScreenLayout& layout : workspace.screens) {
        for (const Slot& s : layout.slots) {
            if (s.id == slot) return layout;
        }
    }
    return std::nullopt;
}

// Collects the windows the engine has stacked in a slot. Entries whose win is empty are skipped,
// and a slot without a stack gives an empty list. The result is a separate list, so callers can
// remove windows from the engine while walking it.
QList<WindowManager::Win> placedWindows(const WindowManager& engine, const QUuid& slot) {
    QList<WindowManager::Win> wins;
    for (const WindowManager::Entry& e : engine.stacks.value(slot)) {
        if (e.win) wins.append(*e.win);
    }
    return wins;
}

}  // namespace

// Puts the edited workspace into the library and writes the file at once. The edit is made on a
// copy of the library, so setLibrary receives the whole new value in one step.
void AppState::save(const Workspace& workspace) {
    WorkspaceLibrary next = library_;
    next.update(workspace);
    setLibrary(next);
    // The write below stores the whole library, including edits updateSlot left waiting, so the
    // delayed write is no longer needed.
    pendingSave_.cancel();
    WorkspaceStore::save(library_);
}

// Forces out the write that updateSlot postponed. With nothing pending, the file is not touched.
void AppState::flushSave() {
    if (!pendingSave_.active()) return;
    pendingSave_.cancel();
    WorkspaceStore::save(library_);
}

// Finds the screen by its display key, then the layout by layoutKey(), which desktopChanged
// expects to change with the desktop. The result is therefore the layout for the desktop now
// recorded for that display, or nothing if the display is not attached.
std::optional<ScreenLayout> AppState::layout(const QString& forDisplay) const {
    for (const Screen& s : screens_) {
        if (s.key == forDisplay) return library_.active().layout(s.layoutKey());
    }
    return std::nullopt;
}

// The common way out for layout edits: store and save first, so that the engine and companions
// reconcile against a library that already holds the new layout. Windows are laid out again and
// tab bars refreshed only when relayout is true.
void AppState::setLayout(const ScreenLayout& layout, bool relayout) {
    Workspace copy = library_.active();
    copy.setLayout(layout);
    save(copy);
    windows().reconcile();
    companions().refresh();
    if (relayout) {
        windows().layoutAll();
        tabBars().refresh();
    }
}

void AppState::applyTemplate(GridTemplate gridTemplate, const Screen& screen) {
    std::optional<ScreenLayout> layout = library_.active().layout(screen.layoutKey());
    // Grid templates do not apply to a strip, so a screen in strip mode is left as it is.
    if (!layout || layout->isStrip()) return;
    layout->apply(gridTemplate);
    setLayout(*layout, true);
    // The selection may name slots of the previous arrangement, so it is emptied after the change.
    setSelectedSlots({});
}

// Switches a screen between grid and strip. In both directions the layout is stored through
// setLayout before the engine is asked to move windows into their new places.
void AppState::setScreenMode(const Screen& screen, bool strip) {
    std::optional<ScreenLayout> layout = library_.active().layout(screen.layoutKey());
    // A screen already in the requested mode is left alone, so repeating a request does not
    // rebuild its layout.
    if (!layout || layout->isStrip() == strip) return;
    WindowManager& engine = windows();
    QString word;
    if (!strip) {
        // The windows of the first slot are read before makeGrid changes the slots, because the
        // engine's stacks are looked up by slot id. The empty check guards constFirst, which needs
        // at least one element.
        const QList<WindowManager::Win> parked =
            layout->slots.isEmpty() ? QList<WindowManager::Win>()
                                    : placedWindows(engine, layout->slots.constFirst().id);
        layout->makeGrid();
        setLayout(*layout, true);
        engine.claimPendingFromRunningApps();
        engine.layoutAll();
        engine.unpark(parked, screen);
        word = QStringLiteral("grid");
    } else {
        // Only a prompt: without the permission the strip has no pictures.
        ScreenCapture& capture = Platform::current().screenCapture();
        if (!capture.preflight()) capture.request();
        // makeStrip names the slot that will take the windows. adoptWindows is called with it only
        // after setLayout has stored a layout containing that slot.
        const QUuid stripSlot = layout->makeStrip();
        setLayout(*layout, true);
        engine.adoptWindows(stripSlot);
        word = QStringLiteral("cinta");
    }
    setSelectedSlots({});
    tabBars().refresh();
    strips().refresh();
    overlays().update();
    Log::info(screen.name + QStringLiteral(": modo ") + word);
}

void AppState::openCompanion(Companion kind, const QUuid& slot) {
    std::optional<ScreenLayout> layout = layoutHolding(library_.active(), slot);
    if (!layout) return;
    // No id means that no companion was added, and then nothing is saved or opened.
    const std::optional<QUuid> added = layout->addCompanion(kind, slot);
    if (!added) return;
    setLayout(*layout, true);
    companions().refresh();
    if (kind == Companion::terminal) {
        // The engine is told which slot awaits a terminal before the terminal is opened. The
        // session is named after the parent slot, not the companion's own id, and
        // openMissingTerminals rebuilds the same name later.
        windows().expectingTerminal = *added;
        Terminal::open(Terminal::sessionName(slot));
    }
}

// Turns an existing slot into a companion, whereas openCompanion adds one beside it. The windows
// in the slot have to leave it first.
void AppState::fillSlot(Companion kind, const QUuid& slot) {
    std::optional<ScreenLayout> layout = layoutHolding(library_.active(), slot);
    if (!layout) return;
    WindowManager& engine = windows();
    for (const WindowManager::Win& win : placedWindows(engine, slot)) {
        const std::optional<QUuid> holder = engine.slotOf(win);
        // A window the engine no longer assigns to a slot needs no release. For the others, the
        // slot reported by slotOf is the one they are removed from.
        if (!holder) continue;
        engine.removeWin(win, *holder);
        engine.restoreFrame(win, false);
        engine.onChange();
    }
    layout->fill(slot, kind);
    setLayout(*layout, true);
    companions().refresh();
    if (kind == Companion::terminal) {
        engine.expectingTerminal = slot;
        Terminal::open(Terminal::sessionName(slot));
    }
}

// Handles two cases. A slot filled by fillSlot has a companion but no companionOf: it loses its
// content and stays. Otherwise the companion slot attached to a parent is removed, whether the id
// given is the parent's or the companion's.
void AppState::closeCompanion(const QUuid& slot) {
    std::optional<ScreenLayout> layout = layoutHolding(library_.active(), slot);
    if (!layout) return;
    Slot* own = nullptr;
    for (Slot& s : layout->slots) {
        if (s.id == slot) own = &s;
    }
    if (!own->companionOf && own->companion) {
        // Terminals are closed before setLayout passes on the change, because closeTerminals finds
        // their windows through the engine's stack for this slot.
        if (own->companion == Companion(Companion::terminal)) closeTerminals(own->id);
        own->companion.reset();
        own->apps.clear();
        setLayout(*layout, true);
        companions().refresh();
        return;
    }
    // For a companion, companionOf gives the parent; for a parent, the slot's own id is used. If P
    // has companion C, closing either P or C resolves to P and removes C.
    const QUuid parent = own->companionOf.value_or(own->id);
    const std::optional<Slot> companion = layout->companion(parent);
    if (!companion) return;
    if (companion->companion == Companion(Companion::terminal)) closeTerminals(companion->id);
    layout->removeCompanion(parent);
    setLayout(*layout, true);
    companions().refresh();
}

// Closes each terminal window in the slot by the gentlest means that works: its close button
// first, and ending the process only when that fails and the process has no other window.
void AppState::closeTerminals(const QUuid& slot) {
    Platform& platform = Platform::current();
    for (const WindowManager::Win& win : placedWindows(windows(), slot)) {
        const std::optional<AXElement> button =
            AX::attribute<AXElement>(win.el, QStringLiteral("AXCloseButton"));
        if (button &&
            platform.ax().performAction(*button, QStringLiteral("AXPress")) == AXError::success) {
            // The count includes this window. With two, the process is spared and the window is
            // left floating; with one or none, the process is terminated.
            Log::info(QStringLiteral("terminal: cerrada con su botón"));
        } else if (AX::windows(win.pid).size() > 1) {
            Log::info(
                QStringLiteral("terminal: Ghostty tiene otras ventanas, esta queda flotando"));
        } else {
            platform.apps().terminate(win.pid);
            Log::info(QStringLiteral("terminal: cerrada la instancia de Ghostty"));
        }
    }
}

// Changes a slot without a reconcile or a relayout, and delays the file write to the next turn of
// the loop. Three calls in one turn update the library three times but write the file once.
void AppState::updateSlot(const QUuid& slot, const std::function<void(Slot&)>& change) {
    Workspace copy = library_.active();
    for (ScreenLayout& layout : copy.screens) {
        for (Slot& s : layout.slots) {
            if (s.id == slot) change(s);
        }
    }
    WorkspaceLibrary next = library_;
    next.update(copy);
    setLibrary(next);
    // The waiting timer saves library_ as it stands when it fires, so it will include this edit
    // too.
    if (pendingSave_.active()) return;
    pendingSave_ = Platform::current().loop().after(0, [this] {
        // Clears the handle before writing, so the next updateSlot call finds no active timer and
        // schedules a new one.
        pendingSave_ = TimerHandle();
        WorkspaceStore::save(library_);
    });
}

void AppState::setExcluded(const QString& bundle, bool excluded) {
    QStringList apps = excludedApps_;
    // Removing before appending keeps the bundle in the list at most once: excluding A from [A, B]
    // gives [B, A].
    apps.removeAll(bundle);
    if (excluded) apps.append(bundle);
    setExcludedApps(apps);
    Platform::current().defaults().set(Keys::excludedApps, apps);
    // Lifting an exclusion ends here. Slots that forgot the application when it was excluded do
    // not get it back.
    if (!excluded) return;
    windows().release(bundle);
    WorkspaceLibrary next = library_;
    next.forget(bundle);
    setLibrary(next);
    writeLibrary();
    overlays().update();
}

void AppState::removeApp(const QString& bundle, const QUuid& slot, const QUuid& workspace) {
    // The engine's stacks belong to the active workspace, as switchWorkspace clears them on each
    // switch. For any other workspace only the stored slots change.
    if (workspace == library_.active().id) windows().remove(bundle, slot);
    for (Workspace w : library_.items) {
        if (w.id != workspace) continue;
        for (ScreenLayout& layout : w.screens) {
            for (Slot& s : layout.slots) {
                if (s.id == slot) s.forget(bundle);
            }
        }
        save(w);
        overlays().update();
        // save has just replaced library_, whose list this loop is walking, so the method leaves
        // at once.
        return;
    }
}

// Drops the layouts whose key is not in liveLayoutKeys. This includes those of displays that are
// not attached at the moment, so their arrangement is lost when this runs.
void AppState::pruneStaleLayouts(const QUuid& workspace) {
    for (Workspace w : library_.items) {
        if (w.id != workspace) continue;
        const QSet<QString> live = liveLayoutKeys(w);
        QList<ScreenLayout> kept;
        for (const ScreenLayout& layout : w.screens) {
            if (live.contains(layout.screenKey)) kept.append(layout);
        }
        w.screens = kept;
        save(w);
        // The engine only needs to reconcile when the workspace it is showing has lost layouts.
        if (workspace == library_.active().id) windows().reconcile();
        return;
    }
}

}  // namespace ordivo
