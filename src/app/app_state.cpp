/*
 * Keeps the application's shared state and makes its controllers on demand. The constructor reads
 * trust, library and settings; afterwards setters store a value first and then emit its signal, so
 * listeners read the new one. Most accessors create their controller on the first call and return
 * the same object later, passing this state where the controller needs it. Changing the mode also
 * drives the overlay, strips and focus border, and a screen refresh can add layouts to the active
 * workspace and save it. Destruction disconnects outside callbacks before anything is torn down.
 */
#include "app/app_state.h"

#include "agents/ask_bubble.h"
#include "agents/pointer_controller.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "app/panels/focus_border.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_history.h"
#include "clipboard/lumbra.h"
#include "clipboard/lumbra_drop_controller.h"
#include "companions/companion_controller.h"
#include "companions/notes/notes_store.h"
#include "companions/notes/sync_folder.h"
#include "companions/notes/tasks_store.h"
#include "engine/dock_lock.h"
#include "engine/window_manager.h"
#include "finding/drawer_controller.h"
#include "finding/palette_controller.h"
#include "finding/switcher_controller.h"
#include "focus/focus_controller.h"
#include "menu/key_sounds.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ordivo {

QString AppState::caseName(Mode mode) {
    switch (mode) {
        case Mode::off:
            return QStringLiteral("off");
        case Mode::windows:
            return QStringLiteral("windows");
        case Mode::grid:
            return QStringLiteral("grid");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new mode lacks its name.
    return QString();
}

namespace {
// Set by the first instance and cleared only by that same one; later instances leave it alone.
AppState* g_shared = nullptr;
}

// With minus infinity, the time elapsed since the last wake is infinite until a real wake is
// stored.
AppState::AppState() : wokeAt_(-std::numeric_limits<double>::infinity()) {
    Platform& platform = Platform::current();
    axTrusted_ = platform.ax().isTrusted();
    library_ = WorkspaceStore::load();
    // Every launch starts in the default workspace.
    library_.activeID = library_.defaultID;
    excludedApps_ = platform.defaults().get(Keys::excludedApps);
    // Any status other than Enabled reads as off.
    launchAtLogin_ = platform.loginItem().status() == LoginItemStatus::Enabled;
    if (!g_shared) g_shared = this;
}

AppState::~AppState() {
    // Timers, observers and the monitor go first, so none of them can call into a state that is
    // partly destroyed.
    screensSettle_.cancel();
    permissionTimer_.cancel();
    Platform& platform = Platform::current();
    for (const auto& [kind, token] : observers_) platform.notifications(kind).removeObserver(token);
    // Zero means that no monitor was installed.
    if (convertMonitor_) platform.input().removeMonitor(convertMonitor_);
    // The engine refers back to this state; it goes first.
    windows_.reset();
    // A change made this turn is not lost with the state.
    flushSave();
    // The remaining controllers are destroyed after this body, when the pointer is already null.
    // Their destructors must not call shared, which would abort.
    if (g_shared == this) g_shared = nullptr;
}

AppState& AppState::shared() {
    if (!g_shared) {
        std::fputs("ordivo: no application state exists\n", stderr);
        std::abort();
    }
    return *g_shared;
}

bool AppState::hasShared() {
    return g_shared != nullptr;
}

void AppState::setAxTrusted(bool trusted) {
    if (axTrusted_ == trusted) return;
    axTrusted_ = trusted;
    Q_EMIT axTrustedChanged();
}

void AppState::setMode(Mode mode) {
    if (mode_ == mode) return;
    const Mode old = mode_;
    // Stored before the signal and the refreshes, so whatever they trigger sees the new mode. The
    // old one is kept for the log line.
    mode_ = mode;
    Q_EMIT modeChanged();
    Log::info(QStringLiteral("modo: %1 → %2").arg(caseName(old), caseName(mode)));
    overlays().update();
    strips().refresh();
    focusBorder().refresh();
    // Leaving the editor puts every window back into its slot.
    if (mode == Mode::off) windows().layoutAll();
}

const Workspace& AppState::activeWorkspace() const {
    // Gives the returned reference something lasting to refer to when the library is empty.
    static const Workspace none;
    for (const Workspace& w : library_.items) {
        if (w.id == library_.activeID) return w;
    }
    // An active id that matches no workspace falls back to the first one.
    return library_.items.isEmpty() ? none : library_.items.constFirst();
}

void AppState::setLibrary(const WorkspaceLibrary& library) {
    // Not compared with the old value: every call emits, even for an equal library. setScreens
    // does the same.
    library_ = library;
    Q_EMIT libraryChanged();
}

void AppState::setScreens(const QList<Screen>& screens) {
    screens_ = screens;
    Q_EMIT screensChanged();
}

void AppState::setDropTarget(std::optional<QUuid> target) {
    if (dropTarget_ == target) return;
    dropTarget_ = target;
    Q_EMIT dropTargetChanged();
}

void AppState::setSelectedSlots(const QSet<QUuid>& slots) {
    if (selectedSlots_ == slots) return;
    selectedSlots_ = slots;
    Q_EMIT selectedSlotsChanged();
}

void AppState::setDragPreview(bool on) {
    if (dragPreview_ == on) return;
    dragPreview_ = on;
    Q_EMIT dragPreviewChanged();
    overlays().update();
}

void AppState::setWindowManagerNotice(const QString& notice) {
    if (windowManagerNotice_ == notice) return;
    windowManagerNotice_ = notice;
    Q_EMIT windowManagerNoticeChanged();
}

void AppState::setExcludedApps(const QStringList& apps) {
    if (excludedApps_ == apps) return;
    // Changes only the value in memory and tells listeners; nothing is written to the settings
    // here.
    excludedApps_ = apps;
    Q_EMIT excludedAppsChanged();
}

double AppState::gap() const {
    return Platform::current().defaults().get(Keys::gap);
}

namespace {

// The controller in `slot`, made on first use and kept from then on.
template <typename T, typename... Args>
T& madeOnce(std::unique_ptr<T>& slot, Args&... args) {
    // The slot is filled only once the constructor has returned. A constructor that asked this
    // state for its own controller would find the slot empty and start another one, without end.
    if (!slot) slot = std::make_unique<T>(args...);
    return *slot;
}

}  // namespace

WindowManager& AppState::windows() {
    return madeOnce(windows_, *this);
}

OverlayController& AppState::overlays() {
    return madeOnce(overlays_, *this);
}

TabBarController& AppState::tabBars() {
    return madeOnce(tabBars_, *this);
}

CompanionController& AppState::companions() {
    return madeOnce(companions_, *this);
}

StripController& AppState::strips() {
    return madeOnce(strips_, *this);
}

FocusBorderController& AppState::focusBorder() {
    return madeOnce(focusBorder_, *this);
}

DockLock& AppState::dockLock() {
    return madeOnce(dockLock_);
}

NotesStore& AppState::notesStore() {
    // The folder is asked for only when the store is made, not on later calls. The tasks store
    // below works the same way.
    if (!notesStore_) notesStore_ = std::make_unique<NotesStore>(SyncFolder::root());
    return *notesStore_;
}

TasksStore& AppState::tasksStore() {
    if (!tasksStore_) tasksStore_ = std::make_unique<TasksStore>(SyncFolder::root());
    return *tasksStore_;
}

KeySounds& AppState::keySounds() {
    return madeOnce(keySounds_);
}

PaletteController& AppState::palette() {
    return madeOnce(palette_, *this);
}

WindowCatalog& AppState::catalog() {
    return madeOnce(catalog_, *this);
}

DrawerController& AppState::drawer() {
    return madeOnce(drawer_, *this);
}

ClipDeckController& AppState::clipDeck() {
    return madeOnce(clipDeck_, *this);
}

LumbraDropController& AppState::lumbraDrop() {
    return madeOnce(lumbraDrop_);
}

ClipHistory& AppState::clipHistory() {
    // Returns early so that the link is set once, when the history is made.
    if (clipHistory_) return *clipHistory_;
    ClipHistory& history = madeOnce(clipHistory_);
    // The configuration is looked up at each call, so a change takes effect without a new link.
    // The reference to the history stays valid because it points at the object that receives the
    // link.
    history.setLumbraLink({[] { return Lumbra::config().has_value(); },
                           [&history](const Clip& clip) { Lumbra::save(clip, history); }});
    return history;
}

ConvertRingController& AppState::convertRing() {
    return madeOnce(convertRing_);
}

SwitcherController& AppState::switcher() {
    return madeOnce(switcher_, *this);
}

PointerController& AppState::pointer() {
    if (!pointer_) {
        // The mode is read at each click, so pointing pauses while either editing mode is on.
        pointer_ = std::make_unique<PointerController>([this] { return mode() != Mode::off; });
        // The question bubble is made on the first Shift click, not before.
        pointer_->setBubbleLink({[this](const Pointed& pointed) { askBubble().open(pointed); },
                                 [this]() -> std::optional<QString> {
                                     // Looks at the member and not at askBubble(), which would
                                     // create the bubble during a mere sweep of pictures.
                                     return askBubble_ ? askBubble_->imageName() : std::nullopt;
                                 }});
    }
    return *pointer_;
}

FocusController& AppState::focus() {
    return madeOnce(focus_, *this);
}

AskBubble& AppState::askBubble() {
    return madeOnce(askBubble_);
}

void AppState::setLaunchAtLogin(bool on) {
    LoginItem& item = Platform::current().loginItem();
    QString error;
    const bool ok = on ? item.registerItem(&error) : item.unregisterItem(&error);
    // If registering fails while the item is off, the flag stays false and no signal is sent; on
    // success the requested value is taken without asking again.
    setLaunchAtLoginFlag(ok ? on : item.status() == LoginItemStatus::Enabled);
}

void AppState::setLaunchAtLoginFlag(bool on) {
    if (launchAtLogin_ == on) return;
    launchAtLogin_ = on;
    Q_EMIT launchAtLoginChanged();
}

void AppState::refreshScreens() {
    QList<Screen> listed = Screens::current();
    for (Screen& screen : listed) {
        if (screen.space) continue;
        // A momentarily unreadable desktop keeps its last known id.
        for (const Screen& before : screens_) {
            // Monitors are matched by key. One that was not listed before has no earlier id and
            // stays without one.
            if (before.key == screen.key) screen.space = before.space;
        }
    }
    // Stored before the layouts are checked, since the loop below walks the stored screens.
    setScreens(listed);

    const Workspace active = library_.active();
    // The changes go into a second copy, so the original is left for the comparison at the end.
    Workspace copy = active;
    for (const Screen& screen : screens_) {
        const Rect visible = screen.visibleFrame();
        // Keeps the division below away from zero: 1920 by 1080 gives about 1.78, while a height
        // of 0 counts as 1 and gives 1920.
        const double height = visible.height() <= 1 ? 1 : visible.height();
        copy.ensureLayout(screen.key, screen.layoutKey(), visible.width() / height);
    }
    // Saves only when a layout was added or altered, so a refresh that changes nothing causes no
    // write.
    if (copy.screens != active.screens) save(copy);
}

}  // namespace ordivo
