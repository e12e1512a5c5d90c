#pragma once

#include <QList>
#include <functional>

#include "app/editor/overlay_controller.h"
#include "app/hotkey.h"
#include "app/panels/focus_border.h"
#include "app/screens.h"
#include "companions/tab_bar_controller.h"
#include "engine/strip_controller.h"
#include "finding/palette_action.h"
#include "finding/window_catalog.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/input.h"

// The controllers that AppState owns for features built elsewhere. Each one
// is the interface its feature offers; until the feature lands, its calls do
// nothing. The strip controller lives in engine/strip_controller.h.
namespace ordivo {

class AppState;

// The companion panels docked beside slots: companions/companion_controller.h.
class CompanionController;

// The command palette (window finding).
class PaletteController {
  public:
    // One entry of the palette.
    using Action = PaletteAction;

    explicit PaletteController(AppState& state) : state_(state) {}
    // TODO(subsystem 5): build and show the palette panel.
    void open() {}
    // TODO(subsystem 5): whether the palette's panel exists and is shown.
    bool isOpen() const { return false; }
    // TODO(subsystem 5): order the panel out and drop it.
    void close() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The window drawer that opens at a screen edge.
class DrawerController {
  public:
    explicit DrawerController(AppState& state) : state_(state) {}
    // TODO(subsystem 5): install the mouse-moved monitor (first call only).
    void start() {}
    // TODO(subsystem 5): open or close the drawer on the mouse's screen.
    void toggle() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The clip fan opened by shaking the pointer.
class ClipDeckController {
  public:
    explicit ClipDeckController(AppState& state) : state_(state) {}
    // TODO(subsystem 8): install the shake and mouse-down monitors (first call only).
    void start() {}
    // TODO(subsystem 8): whether the fan's panel exists.
    bool isOpen() const { return false; }
    // TODO(subsystem 8): open the fan at the mouse.
    void open() {}
    // TODO(subsystem 8): close the fan.
    void close() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The drop panel that sends items to Lumbra.
class LumbraDropController {
  public:
    // TODO(subsystem 8): show or hide the drop panel on the mouse's screen.
    void toggle() {}
};

// The conversion ring shown while files are dragged.
class ConvertRingController {
  public:
    // TODO(subsystem 12): on a new drag of files, show the conversion targets.
    void mouse(const InputEvent& event) { (void)event; }
};

// The window switcher of the Option-Tab keys.
class SwitcherController {
  public:
    explicit SwitcherController(AppState& state) : state_(state) {}
    // True while the switcher is open.
    bool active() const { return active_; }
    // TODO(subsystem 5): move the selection, or list the windows and begin.
    void step(bool backwards) { (void)backwards; }
    // Opens the switcher; Option-Escape cancels it while it is open.
    void begin() {
        active_ = true;
        Hotkey::registerCancel();
        // TODO(subsystem 5): the modifier-change monitors, then the panel.
    }
    // Closes the switcher, focusing the selection on commit.
    void finish(bool commit) {
        if (!active_) return;
        active_ = false;
        Hotkey::unregisterCancel();
        // TODO(subsystem 5): remove the monitors, order the panel out, stop
        // the catalog's "alt-tab" watch and, on commit, focus the selection.
        (void)commit;
    }

  private:
    [[maybe_unused]] AppState& state_;
    bool active_ = false;
};

}  // namespace ordivo
