#include "app/editor/overlay_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <cmath>

#include "app/app_state.h"
#include "app/editor/edit_toolbar.h"
#include "app/editor/grid_canvas.h"
#include "app/panels/floating_panel.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

constexpr int kGridLevel = FloatingPanel::floatingLevel;
constexpr int kToolbarLevel = FloatingPanel::floatingLevel + 1;

OverlayController::Editing editing(AppState::Mode mode) {
    switch (mode) {
        case AppState::Mode::off:
            return OverlayController::Editing::off;
        case AppState::Mode::windows:
            return OverlayController::Editing::windows;
        case AppState::Mode::grid:
            break;
    }
    return OverlayController::Editing::grid;
}

// Hides and drops every panel whose screen is no longer listed.
void dropMissing(OverlayController::Panels& panels, const QSet<QString>& keys) {
    for (auto it = panels.begin(); it != panels.end();) {
        if (keys.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->orderOut();
        it = panels.erase(it);
    }
}

// The visible frame of the monitor now: the Dock or a panel may have changed
// it since the screen was listed.
Rect currentVisibleFrame(const Screen& screen) {
    for (const DisplayInfo& display : Platform::current().displays().screens()) {
        if (display.number == screen.display.number) return display.visibleFrame;
    }
    return screen.visibleFrame();
}

GridCanvas* canvasOf(const FloatingPanel& panel) {
    FirstMouseHostingView* host = panel.contentView();
    return host ? qobject_cast<GridCanvas*>(host->rootView()) : nullptr;
}

}  // namespace

OverlayController::OverlayController(AppState& state) : state_(state) {}

OverlayController::~OverlayController() = default;

OverlayController::Plan OverlayController::plan(Editing editing, bool dragPreview) {
    switch (editing) {
        case Editing::off:
            return {dragPreview, true, false};
        case Editing::windows:
            return {true, true, true};
        case Editing::grid:
            break;
    }
    return {true, false, true};
}

Rect OverlayController::toolbarFrame(const Rect& visible, QSizeF size, const QMargins& shadow) {
    const double width =
        std::min(std::ceil(size.width() - shadow.left() - shadow.right()), visible.width() - 24);
    const double height = std::ceil(size.height() - shadow.top() - shadow.bottom());
    return Rect(visible.midX() - width / 2 - shadow.left(), visible.minY() + 20 - shadow.bottom(),
                width + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom());
}

void OverlayController::update() {
    // A console run of the engine (the scenario runner) has no widget
    // application: there is nothing the panels could be shown on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const Plan wanted = plan(editing(state_.mode()), state_.dragPreview());
    if (!wanted.grids) {
        dropAll();
        return;
    }
    QSet<QString> keys;
    for (const Screen& screen : state_.screens()) keys.insert(screen.key);
    dropMissing(grids_, keys);
    dropMissing(toolbars_, keys);

    // The editor takes the keyboard when it opens, on its first toolbar, so
    // that Return ends editing instead of reaching the application in front.
    // It also keeps the toolbar over the grid where a window manager lifts a
    // borderless window that fills the monitor into its full-screen layer
    // while no other window on that monitor has the focus (openbox).
    bool focusToolbar = wanted.toolbars && toolbars_.empty();
    for (const Screen& screen : state_.screens()) {
        std::unique_ptr<FloatingPanel>& grid = grids_[screen.key];
        if (!grid) grid = makeGrid(screen);
        grid->setFrame(screen.visibleFrame());
        if (GridCanvas* canvas = canvasOf(*grid)) canvas->refresh();
        grid->setIgnoresMouseEvents(wanted.clickThrough);
        grid->orderFrontRegardless();
        if (!wanted.toolbars) continue;
        std::unique_ptr<FloatingPanel>& toolbar = toolbars_[screen.key];
        if (!toolbar) toolbar = makeToolbar(screen);
        toolbar->orderFrontRegardless();
        if (focusToolbar) toolbar->makeKey();
        focusToolbar = false;
    }
}

void OverlayController::dropAll() {
    for (auto& [key, panel] : grids_) panel->orderOut();
    for (auto& [key, panel] : toolbars_) panel->orderOut();
    grids_.clear();
    toolbars_.clear();
}

std::unique_ptr<FloatingPanel> OverlayController::makeGrid(const Screen& screen) const {
    auto panel = std::make_unique<FloatingPanel>(screen.visibleFrame(),
                                                 QStringLiteral("Grid ") + screen.name, kGridLevel,
                                                 FloatingPanel::allDesktopsBehavior);
    panel->setContentView(new FirstMouseHostingView(new GridCanvas(state_, screen.key)));
    // In grid mode a click on the scrim, faint as it is, empties the selection.
    panel->setTakesClicksEverywhere(true);
    return panel;
}

std::unique_ptr<FloatingPanel> OverlayController::makeToolbar(const Screen& screen) const {
    auto panel =
        std::make_unique<FloatingPanel>(Rect(0, 0, 600, 76), QStringLiteral("Barra ") + screen.name,
                                        kToolbarLevel, FloatingPanel::allDesktopsBehavior);
    // The toolbar places its own panel whenever its size changes; the screen
    // is read again then, so a moved Dock is followed.
    QPointer<FloatingPanel> weak(panel.get());
    const Screen captured = screen;
    auto onSize = [weak, captured](QSizeF size) {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        if (!weak) return;
        weak->setFrame(
            toolbarFrame(currentVisibleFrame(captured), size, EditToolbar::shadowRoom()));
    };
    panel->setContentView(
        new FirstMouseHostingView(new EditToolbar(state_, screen.key, std::move(onSize))));
    return panel;
}

}  // namespace ordivo
