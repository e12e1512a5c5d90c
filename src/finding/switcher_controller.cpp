#include "finding/switcher_controller.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "finding/window_catalog.h"
#include "finding/window_switcher_view.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kWatch = QStringLiteral("alt-tab");

}  // namespace

void SwitcherModel::setList(QList<WindowIndex::Item> list) {
    list_ = std::move(list);
    Q_EMIT listChanged();
}

void SwitcherModel::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    Q_EMIT selectedChanged();
}

SwitcherController::SwitcherController(AppState& state) : state_(state) {}

SwitcherController::~SwitcherController() {
    finish(false);
}

int SwitcherController::columns(int count) {
    return std::min(std::max(count, 1), maxColumns);
}

Rect SwitcherController::panelFrame(int count, const Rect& visibleFrame) {
    const int cols = columns(count);
    const int rows = (count + cols - 1) / cols;
    const int visibleRows = std::min(rows, maxVisibleRows);
    const double width = std::min(visibleFrame.width() - screenRoom, cols * cellWidth + chrome);
    const double height =
        std::min(visibleFrame.height() - screenRoom, visibleRows * cellHeight + chrome);
    return Rect(visibleFrame.midX() - width / 2, visibleFrame.midY() - height / 2, width, height);
}

void SwitcherController::step(bool backwards) {
    if (active_) {
        const int n = int(model_.list().size());
        const int by = backwards ? -1 : 1;
        model_.setSelected(n == 0 ? 0 : (model_.selected() + by + n) % n);
    } else {
        WindowCatalog& catalog = state_.catalog();
        QList<WindowIndex::Item> list = catalog.frontToBack();
        if (list.isEmpty()) {
            // So that a later press finds the windows.
            catalog.refresh();
            return;
        }
        const int n = int(list.size());
        model_.setList(std::move(list));
        model_.setSelected(n < 2 ? 0 : (backwards ? n - 1 : 1));
        begin();
    }
    // A tap released before we got here commits at once.
    if (!(Platform::current().input().modifierFlags() & ModifierFlag::option)) finish(true);
}

void SwitcherController::begin() {
    active_ = true;
    Hotkey::registerCancel();
    Input& input = Platform::current().input();
    QPointer<SwitcherController> self(this);
    // Key releases too: see modifiersChanged.
    const EventMask flags = eventMaskBit(EventType::FlagsChanged) | eventMaskBit(EventType::KeyUp);
    monitors_.append(input.addGlobalMonitor(flags, [self](const InputEvent& event) {
        if (self) self->modifiersChanged(event);
    }));
    monitors_.append(input.addLocalMonitor(flags, [self](const InputEvent& event) {
        if (self) self->modifiersChanged(event);
        return std::optional<InputEvent>(event);
    }));
    showWork_ = Platform::current().loop().after(showDelay, [self] {
        if (self) self->show();
    });
    // Alt let go while Tab still held the keyboard may reach neither the
    // monitors nor the hot key's release (seen beside openbox): the keyboard
    // is read again now and then while the switcher is open.
    altWatch_ = Platform::current().loop().every(altCheckInterval, [self] {
        if (self) self->keyReleased();
    });
}

void SwitcherController::modifiersChanged(const InputEvent& event) {
    std::uint64_t flags = event.modifierFlags;
    // Alt let go while Tab was still down may never arrive as a change of
    // the modifiers (the key's grab holds the keyboard then): any key let go
    // reads the keyboard as it is now.
    if (event.type == EventType::KeyUp) flags = Platform::current().input().modifierFlags();
    if (!(flags & ModifierFlag::option)) finish(true);
}

void SwitcherController::keyReleased() {
    if (active_ && !(Platform::current().input().modifierFlags() & ModifierFlag::option))
        finish(true);
}

void SwitcherController::show() {
    if (!active_ || panel_) return;
    const QList<Screen>& screens = state_.screens();
    if (screens.isEmpty()) return;
    const Point mouse = Platform::current().input().mouseLocation();
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&](const Screen& s) { return s.frame().contains(mouse); });
    const Screen& monitor = found == screens.end() ? screens.first() : *found;
    WindowCatalog& catalog = state_.catalog();
    catalog.watch(kWatch, 1);

    const int n = int(model_.list().size());
    auto* panel = new FloatingPanel(panelFrame(n, monitor.visibleFrame()),
                                    QStringLiteral("Cambiar de ventana"), panelLevel,
                                    FloatingPanel::allDesktopsBehavior);
    QPointer<SwitcherController> self(this);
    auto* view = new WindowSwitcherView(model_, &catalog, columns(n), [self](int index) {
        if (!self) return;
        self->model_.setSelected(index);
        self->finish(true);
    });
    panel->setContentView(new FirstMouseHostingView(view));
    // Shown, never given the keyboard: the window the user is leaving keeps it.
    panel->orderFrontRegardless();
    panel_ = panel;
}

void SwitcherController::finish(bool commit) {
    if (!active_) return;
    active_ = false;
    showWork_.cancel();
    altWatch_.cancel();
    Hotkey::unregisterCancel();
    Input& input = Platform::current().input();
    for (Input::MonitorToken token : std::exchange(monitors_, {})) input.removeMonitor(token);
    if (FloatingPanel* panel = panel_) {
        panel_ = nullptr;
        panel->orderOut();
        // The click that picked a card may still be on its way through it.
        panel->deleteLater();
    }
    state_.catalog().stopWatching(kWatch);
    const int index = model_.selected();
    if (commit && index >= 0 && index < model_.list().size()) {
        WindowIndex::focus(model_.list()[index]);
    }
}

}  // namespace ordivo
