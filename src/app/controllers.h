#pragma once

#include <QList>
#include <functional>

#include "app/editor/overlay_controller.h"
#include "app/hotkey.h"
#include "app/panels/focus_border.h"
#include "app/screens.h"
#include "companions/tab_bar_controller.h"
#include "engine/strip_controller.h"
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

// The palette lives in finding/palette_controller.h.
class PaletteController;

// The window drawer that opens at a screen edge: finding/drawer_controller.h.
class DrawerController;

// The clip fan opened by shaking the pointer: clipboard/clip_deck_controller.h.
class ClipDeckController;

// The drop panel that sends items to Lumbra: clipboard/lumbra_drop_controller.h.
class LumbraDropController;

// The conversion ring shown while files are dragged.
class ConvertRingController {
  public:
    // TODO(subsystem 12): on a new drag of files, show the conversion targets.
    void mouse(const InputEvent& event) { (void)event; }
};

// The window switcher of the Alt+Tab keys: finding/switcher_controller.h.
class SwitcherController;

// The Super+Alt-click pointer: agents/pointer_controller.h.
class PointerController;

}  // namespace ordivo
