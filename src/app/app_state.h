#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "app/controllers.h"
#include "app/model/workspace_model.h"
#include "app/screens.h"

namespace ordivo {

class WindowManager;

// The observable hub of the application: the state that views draw from and
// the controllers of every feature that acts on screens. Main thread only.
class AppState final : public QObject {
    Q_OBJECT
  public:
    // The editing mode, in this order: no overlay (strayed windows are put
    // back), the overlay showing the slots, the live grid editor.
    enum class Mode { off, windows, grid };
    static QString caseName(Mode mode);

    // Reads the trust flag, loads the library and makes its default workspace
    // the active one, and reads the excluded applications.
    AppState();
    ~AppState() override;

    bool axTrusted() const { return axTrusted_; }
    void setAxTrusted(bool trusted);

    Mode mode() const { return mode_; }
    // A different value logs the change and, back to off, lays every window
    // out again.
    void setMode(Mode mode);

    const WorkspaceLibrary& library() const { return library_; }
    void setLibrary(const WorkspaceLibrary& library);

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

    // "gap" in user defaults, 8 when missing or not a number; read at every use.
    double gap() const;

    // The controllers, made on first use and kept for the whole run.
    WindowManager& windows();
    OverlayController& overlays();
    TabBarController& tabBars();
    CompanionController& companions();
    StripController& strips();
    FocusBorderController& focusBorder();

    // Lists the monitors again, keeping a desktop id that became unreadable,
    // and makes sure the active workspace has a layout for each of them.
    void refreshScreens();

    // Stores the workspace in the library and writes the whole library.
    void save(const Workspace& workspace);
    // Applies `change` to the slot with this id in every layout of the active
    // workspace that holds it, then saves (also when no slot matched).
    void updateSlot(const QUuid& slot, const std::function<void(Slot&)>& change);

  Q_SIGNALS:
    void axTrustedChanged();
    void modeChanged();
    void libraryChanged();
    void screensChanged();
    void dropTargetChanged();
    void selectedSlotsChanged();
    void dragPreviewChanged();
    void excludedAppsChanged();

  private:
    bool axTrusted_ = false;
    Mode mode_ = Mode::off;
    WorkspaceLibrary library_;
    QList<Screen> screens_;
    std::optional<QUuid> dropTarget_;
    QSet<QUuid> selectedSlots_;
    bool dragPreview_ = false;
    QStringList excludedApps_;

    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<OverlayController> overlays_;
    std::unique_ptr<TabBarController> tabBars_;
    std::unique_ptr<CompanionController> companions_;
    std::unique_ptr<StripController> strips_;
    std::unique_ptr<FocusBorderController> focusBorder_;
};

}  // namespace ordivo
