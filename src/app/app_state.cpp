#include "app/app_state.h"

#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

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
    return QString();
}

AppState::AppState() {
    Platform& platform = Platform::current();
    axTrusted_ = platform.ax().isTrusted();
    library_ = WorkspaceStore::load();
    // Every launch starts in the default workspace.
    library_.activeID = library_.defaultID;
    excludedApps_ = platform.defaults().readStringList(QStringLiteral("excludedApps")).valueOr({});
}

AppState::~AppState() = default;

void AppState::setAxTrusted(bool trusted) {
    if (axTrusted_ == trusted) return;
    axTrusted_ = trusted;
    Q_EMIT axTrustedChanged();
}

void AppState::setMode(Mode mode) {
    if (mode_ == mode) return;
    const Mode old = mode_;
    mode_ = mode;
    Q_EMIT modeChanged();
    Log::info(QStringLiteral("modo: %1 → %2").arg(caseName(old), caseName(mode)));
    overlays().update();
    strips().refresh();
    focusBorder().refresh();
    // Leaving the editor puts every window back into its slot.
    if (mode == Mode::off) windows().layoutAll();
}

void AppState::setLibrary(const WorkspaceLibrary& library) {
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

void AppState::setExcludedApps(const QStringList& apps) {
    if (excludedApps_ == apps) return;
    excludedApps_ = apps;
    Q_EMIT excludedAppsChanged();
}

double AppState::gap() const {
    return Platform::current().defaults().get(Keys::gap);
}

WindowManager& AppState::windows() {
    if (!windows_) windows_ = std::make_unique<WindowManager>(*this);
    return *windows_;
}

OverlayController& AppState::overlays() {
    if (!overlays_) overlays_ = std::make_unique<OverlayController>(*this);
    return *overlays_;
}

TabBarController& AppState::tabBars() {
    if (!tabBars_) tabBars_ = std::make_unique<TabBarController>(*this);
    return *tabBars_;
}

CompanionController& AppState::companions() {
    if (!companions_) companions_ = std::make_unique<CompanionController>(*this);
    return *companions_;
}

StripController& AppState::strips() {
    if (!strips_) strips_ = std::make_unique<StripController>(*this);
    return *strips_;
}

FocusBorderController& AppState::focusBorder() {
    if (!focusBorder_) focusBorder_ = std::make_unique<FocusBorderController>(*this);
    return *focusBorder_;
}

void AppState::refreshScreens() {
    QList<Screen> listed = Screens::current();
    for (Screen& screen : listed) {
        if (screen.space) continue;
        // A momentarily unreadable desktop keeps its last known id.
        for (const Screen& before : screens_) {
            if (before.key == screen.key) screen.space = before.space;
        }
    }
    setScreens(listed);

    const Workspace active = library_.active();
    Workspace copy = active;
    for (const Screen& screen : screens_) {
        const Rect visible = screen.visibleFrame();
        const double height = visible.height() <= 1 ? 1 : visible.height();
        copy.ensureLayout(screen.key, screen.layoutKey(), visible.width() / height);
    }
    if (copy.screens != active.screens) save(copy);
}

void AppState::save(const Workspace& workspace) {
    WorkspaceLibrary next = library_;
    next.update(workspace);
    setLibrary(next);
    WorkspaceStore::save(library_);
}

void AppState::updateSlot(const QUuid& slot, const std::function<void(Slot&)>& change) {
    Workspace copy = library_.active();
    for (ScreenLayout& layout : copy.screens) {
        for (Slot& s : layout.slots) {
            if (s.id == slot) change(s);
        }
    }
    save(copy);
}

}  // namespace ordivo
