#pragma once

#include <QList>
#include <functional>

#include "app/screens.h"
#include "platform/accessibility.h"
#include "platform/geometry.h"

// The controllers that AppState owns for features built elsewhere. Each one
// is the interface its feature offers; until the feature lands, its calls do
// nothing (or, for the strip slide, apply the end state at once).
namespace ordivo {

class AppState;

// The slot overlay over every screen and the grid editor's panels.
class OverlayController {
  public:
    explicit OverlayController(AppState& state) : state_(state) {}
    // TODO(subsystem 3): show or hide the overlay panels for the mode, the
    // drop target and the drag preview.
    void update() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The tab bars above slots with several windows and the strip bars.
class TabBarController {
  public:
    explicit TabBarController(AppState& state) : state_(state) {}
    // TODO(subsystem 6): redraw the tab bars from the engine's stacks.
    void refresh() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The companion panels docked beside slots.
class CompanionController {
  public:
    explicit CompanionController(AppState& state) : state_(state) {}
    // TODO(subsystem 6): place the companion panels of the shown layouts.
    void refresh() {}

  private:
    [[maybe_unused]] AppState& state_;
};

// The strip controls: scrolling gestures, arrows and the curtain that
// animates a strip's move.
class StripController {
  public:
    explicit StripController(AppState& state) : state_(state) {}
    // TODO(subsystem 2): strip arrows and scroll taps.
    void refresh() {}
    // Moves a strip from one offset to another behind a curtain and places
    // the windows through `apply` at the end.
    // TODO(subsystem 2): the curtain animation; until it exists the end state
    // is applied at once so the windows still reach their places.
    void slide(const Screen& screen, const Rect& rect, const QList<AXElement>& wins,
               const QList<double>& widths, double from, double to,
               const std::function<void()>& apply) {
        (void)screen, (void)rect, (void)wins, (void)widths, (void)from, (void)to;
        apply();
    }

  private:
    [[maybe_unused]] AppState& state_;
};

// The border drawn around the focused window.
class FocusBorderController {
  public:
    explicit FocusBorderController(AppState& state) : state_(state) {}
    // TODO(subsystem 2): draw the border around the focused window.
    void refresh() {}

  private:
    [[maybe_unused]] AppState& state_;
};

}  // namespace ordivo
