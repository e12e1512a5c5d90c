#pragma once

#include <QMargins>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>

#include "app/screens.h"
#include "platform/geometry.h"

namespace ordivo {

class AppState;
class FloatingPanel;

// The grid editor's panels: over every screen a click-through or live grid
// panel with the screen's slots, and while the editor is on a toolbar near
// the bottom. Kept in step with the mode, the drag preview and the screens
// by `update`, which AppState calls whenever any of them, or anything the
// panels show, may have changed. Main thread only.
class OverlayController {
  public:
    explicit OverlayController(AppState& state);
    ~OverlayController();
    OverlayController(const OverlayController&) = delete;
    OverlayController& operator=(const OverlayController&) = delete;

    void update();

    // Per screen key; a panel stays until the overlay goes away entirely or
    // its screen does.
    using Panels = std::map<QString, std::unique_ptr<FloatingPanel>>;
    const Panels& grids() const { return grids_; }
    const Panels& toolbars() const { return toolbars_; }

    // Which panels a state of the editor shows.
    struct Plan {
        bool grids = false;        // grid panels shown
        bool clickThrough = true;  // the grid panels let the pointer through
        bool toolbars = false;     // toolbar panels made and shown
    };
    // The editor is off, shows the slots (windows mode) or edits them (grid
    // mode); AppState::Mode is not visible from here, which AppState includes.
    enum class Editing { off, windows, grid };
    static Plan plan(Editing editing, bool dragPreview);

    // Where a toolbar of that size stands on a screen with visible frame
    // `visible` (screen coordinates): centred, 20 points above the bottom,
    // never wider than the visible frame less 24 points, on whole points.
    // `shadow` is the room for the toolbar's shadow that its size includes:
    // the rule places the toolbar itself, and that room hangs outside.
    static Rect toolbarFrame(const Rect& visible, QSizeF size, const QMargins& shadow = {});

  private:
    std::unique_ptr<FloatingPanel> makeGrid(const Screen& screen) const;
    std::unique_ptr<FloatingPanel> makeToolbar(const Screen& screen) const;
    void dropAll();

    AppState& state_;
    Panels grids_;
    Panels toolbars_;
};

}  // namespace ordivo
