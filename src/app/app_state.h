#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/controllers.h"
#include "app/model/workspace_model.h"
#include "app/neighbours.h"
#include "app/screens.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"

namespace ordivo {

class WindowManager;
class DockLock;
class NotesStore;
class TasksStore;
class KeySounds;
class ClipHistory;
class FocusController;
class AskBubble;

// What start-up takes from the process: `main` fills it from the environment
// and the arguments; tests fill it directly.
struct StartupOptions {
    // ORDIVO_SNAPSHOT is set (whatever its value, even empty): list the
    // screens and start nothing else.
    bool snapshot = false;

    static StartupOptions fromProcess();
};

// The observable hub of the application: the state that views draw from and
// the controllers of every feature that acts on screens. Main thread only.
//
// Creating it reads the state (trust, library, excluded applications, login
// item); `start` then performs the rest of the start-up. The first instance
// made is the process-wide one.
class AppState final : public QObject {
    Q_OBJECT
  public:
    // The editing mode, in this order: no overlay (strayed windows are put
    // back), the overlay showing the slots, the live grid editor.
    enum class Mode { off, windows, grid };
    static QString caseName(Mode mode);

    AppState();
    ~AppState() override;

    // The process-wide instance; aborts when none exists.
    static AppState& shared();
    static bool hasShared();

    // Schedules the snapshot, installs hot keys, monitors, observers and the
    // permission timer, lists the screens, writes a missing workspace file,
    // starts the engine with the permission and opens the active workspace's
    // applications. Call once.
    void start(const StartupOptions& options);

    bool axTrusted() const { return axTrusted_; }
    void setAxTrusted(bool trusted);

    Mode mode() const { return mode_; }
    // A different value logs the change and, back to off, lays every window
    // out again.
    void setMode(Mode mode);

    const WorkspaceLibrary& library() const { return library_; }
    void setLibrary(const WorkspaceLibrary& library);
    // The active workspace as stored, without a copy (see
    // `WorkspaceLibrary::active`); valid until the library changes.
    const Workspace& activeWorkspace() const;

    const QList<Screen>& screens() const { return screens_; }
    void setScreens(const QList<Screen>& screens);

    std::optional<QUuid> dropTarget() const { return dropTarget_; }
    void setDropTarget(std::optional<QUuid> target);

    const QSet<QUuid>& selectedSlots() const { return selectedSlots_; }
    void setSelectedSlots(const QSet<QUuid>& slots);

    bool dragPreview() const { return dragPreview_; }
    // A different value refreshes the overlay.
    void setDragPreview(bool on);

    const QStringList& excludedApps() const { return excludedApps_; }
    void setExcludedApps(const QStringList& apps);

    // Per workspace, the processes hidden when it was left.
    const QHash<QUuid, QList<std::int32_t>>& hiddenOnLeave() const { return hiddenOnLeave_; }

    // What the status item's menu says on top while the window manager
    // arranges windows itself and refuses Ordivo's; empty otherwise.
    const QString& windowManagerNotice() const { return windowManagerNotice_; }
    void setWindowManagerNotice(const QString& notice);

    bool launchAtLogin() const { return launchAtLogin_; }
    // Every write (also of the current value) registers or unregisters the
    // login item; a failure leaves the flag at the item's real status.
    void setLaunchAtLogin(bool on);

    Updater& updater() { return updater_; }

    // "gap" in user defaults, 8 when missing or not a number; read at every use.
    double gap() const;

    // The controllers, made on first use and kept for the whole run.
    WindowManager& windows();
    OverlayController& overlays();
    TabBarController& tabBars();
    CompanionController& companions();
    PaletteController& palette();
    StripController& strips();
    FocusBorderController& focusBorder();
    WindowCatalog& catalog();
    DrawerController& drawer();
    ClipDeckController& clipDeck();
    LumbraDropController& lumbraDrop();
    ClipHistory& clipHistory();
    ConvertRingController& convertRing();
    SwitcherController& switcher();
    // The Super+Alt-click pointer.
    PointerController& pointer();
    // The focus coach.
    FocusController& focus();
    // The question bubble of Ctrl+Alt+Shift-clicks.
    AskBubble& askBubble();
    // The lock that keeps the Dock on the chosen monitor.
    DockLock& dockLock();
    // The notes and the tasks of the sync folder, made by the first view
    // that shows them and kept for the whole run.
    NotesStore& notesStore();
    TasksStore& tasksStore();
    KeySounds& keySounds();

    // Lists the monitors again, keeping a desktop id that became unreadable,
    // and makes sure the active workspace has a layout for each of them.
    void refreshScreens();

    // --- Workspaces (app_state_workspaces.cpp).
    // The layout keys on screen now or on another desktop of an attached monitor.
    QSet<QString> liveLayoutKeys(const Workspace& workspace) const;
    void switchWorkspace(const QUuid& id);
    // `number` counts from 1.
    void switchWorkspace(int number);
    void openApps(const Workspace& workspace);
    void openMissingTerminals();
    void duplicateWorkspace();
    void renameWorkspace(const QUuid& id, const QString& name);
    void setDefaultWorkspace(const QUuid& id);
    void deleteWorkspace(const QUuid& id);
    void setActions(const QList<WorkspaceAction>& actions, const QUuid& workspace);

    // --- Layouts, slots and companions (app_state_layout.cpp).
    // Stores the workspace in the library and writes the whole library.
    void save(const Workspace& workspace);
    std::optional<ScreenLayout> layout(const QString& forDisplay) const;
    void setLayout(const ScreenLayout& layout, bool relayout);
    void applyTemplate(GridTemplate gridTemplate, const Screen& screen);
    void setScreenMode(const Screen& screen, bool strip);
    void openCompanion(Companion kind, const QUuid& slot);
    void fillSlot(Companion kind, const QUuid& slot);
    void closeCompanion(const QUuid& slot);
    // Applies `change` to the slot with this id in every layout of the active
    // workspace that holds it, then saves (also when no slot matched). The
    // file is written once per main-loop turn, however many slots changed.
    void updateSlot(const QUuid& slot, const std::function<void(Slot&)>& change);
    // Writes a save that is still waiting for the end of the turn.
    void flushSave();
    void setExcluded(const QString& bundle, bool excluded);
    void removeApp(const QString& bundle, const QUuid& slot, const QUuid& workspace);
    void pruneStaleLayouts(const QUuid& workspace);

  Q_SIGNALS:
    void axTrustedChanged();
    void modeChanged();
    void libraryChanged();
    void screensChanged();
    void dropTargetChanged();
    void selectedSlotsChanged();
    void dragPreviewChanged();
    void excludedAppsChanged();
    void launchAtLoginChanged();
    void windowManagerNoticeChanged();

  private:
    // Start-up and its observers (app_state_startup.cpp).
    void observe();
    void permissionTick();
    void screensChangedSettle();
    void settle();
    void desktopChanged();
    void settingsChanged();
    void startWithPermission();
    void writeLibrary();
    // Closes the terminal windows held in a slot (button, else the process).
    void closeTerminals(const QUuid& slot);
    void setLaunchAtLoginFlag(bool on);

    bool axTrusted_ = false;
    Mode mode_ = Mode::off;
    WorkspaceLibrary library_;
    QHash<QUuid, QList<std::int32_t>> hiddenOnLeave_;
    TimerHandle screensSettle_;
    // The write of the library waiting for the end of the turn.
    TimerHandle pendingSave_;
    double wokeAt_;  // main-loop seconds; the distant past until a wake
    QList<Screen> screens_;
    std::optional<QUuid> dropTarget_;
    QSet<QUuid> selectedSlots_;
    bool dragPreview_ = false;
    QStringList excludedApps_;
    QString windowManagerNotice_;

    // Before the controllers, so that they outlive the panels whose views
    // write to them when they close.
    std::unique_ptr<NotesStore> notesStore_;
    std::unique_ptr<TasksStore> tasksStore_;
    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<OverlayController> overlays_;
    std::unique_ptr<TabBarController> tabBars_;
    std::unique_ptr<CompanionController> companions_;
    std::unique_ptr<PaletteController> palette_;
    std::unique_ptr<StripController> strips_;
    std::unique_ptr<FocusBorderController> focusBorder_;
    std::unique_ptr<WindowCatalog> catalog_;
    std::unique_ptr<DrawerController> drawer_;
    std::unique_ptr<ClipDeckController> clipDeck_;
    std::unique_ptr<LumbraDropController> lumbraDrop_;
    std::unique_ptr<ClipHistory> clipHistory_;
    std::unique_ptr<ConvertRingController> convertRing_;
    std::unique_ptr<SwitcherController> switcher_;
    std::unique_ptr<PointerController> pointer_;
    std::unique_ptr<FocusController> focus_;
    std::unique_ptr<AskBubble> askBubble_;
    std::unique_ptr<DockLock> dockLock_;
    std::unique_ptr<KeySounds> keySounds_;

    Updater updater_;
    bool launchAtLogin_ = false;

    // What start-up installed, so that a destroyed instance leaves nothing
    // behind that refers to it.
    TimerHandle permissionTimer_;
    std::uint64_t convertMonitor_ = 0;
    QList<std::pair<NotificationCenterKind, NotificationCenter::Token>> observers_;
    // The settings observer's last-seen values.
    double lastGap_ = 0;
    QString lastDockScreen_;
};

}  // namespace ordivo
