/*
 * Keeps a table of floating panels, keyed by slot id, in step with the companion slots of the
 * active workspace. refresh() places a panel for each companion slot on a present screen, then
 * drops the panels it did not come across, and lastly starts or stops the window catalog's watch.
 * The table is therefore only as current as the last refresh().
 */
#include "companions/companion_controller.h"

#include <QLatin1String>

#include "app/app_state.h"
#include "app/panels/floating_panel.h"
#include "companions/companion_panel.h"
#include "finding/window_catalog.h"

namespace ordivo {

CompanionController::CompanionController(AppState& state) : state_(state) {}

CompanionController::~CompanionController() {
    // Deleted at once rather than through drop(), so that the panels still in the table do not
    // outlive the controller.
    for (FloatingPanel* panel : std::as_const(panels_)) delete panel;
}

bool CompanionController::hasPanel(const Slot& slot) {
    return slot.companion && *slot.companion != Companion::terminal;
}

FloatingPanel* CompanionController::panel(const QUuid& slot) const {
    return panels_.value(slot);
}

CompanionPanel* CompanionController::content(const QUuid& slot) const {
    const FloatingPanel* found = panel(slot);
    if (!found || !found->contentView()) return nullptr;
    return qobject_cast<CompanionPanel*>(found->contentView()->rootView());
}

void CompanionController::refresh() {
    // The slots placed in this pass. A panel whose id is missing here afterwards goes, whether its
    // slot was removed, became a terminal or lies on a screen that is no longer present.
    QSet<QUuid> seen;
    const Workspace active = state_.library().active();
    for (const ScreenLayout& layout : active.screens) {
        const Screen* shown = nullptr;
        for (const Screen& screen : state_.screens()) {
            if (screen.layoutKey() == layout.screenKey) {
                shown = &screen;
                break;
            }
        }
        if (!shown) continue;
        for (const Slot& slot : layout.slots) {
            if (!hasPanel(slot)) continue;
            seen.insert(slot.id);
            // "gap" is read for every slot: a settings change may land between two.
            place(slot, shown->appKitFrame(slot.rect, state_.gap()));
        }
    }
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        drop(it.value());
        // erase() returns the next entry, so the loop must not step again; the panel is read from
        // the iterator before this makes it invalid.
        it = panels_.erase(it);
    }
    updateWatch();
}

void CompanionController::place(const Slot& slot, const Rect& frame) {
    const Companion kind = *slot.companion;
    const QUuid parent = slot.companionOf.value_or(slot.id);
    // A lambda, so that content is built only in the branches that use it; a mere move builds
    // none.
    const auto build = [&] {
        return new FirstMouseHostingView(new CompanionPanel(state_, kind, parent));
    };
    if (FloatingPanel* existing = panels_.value(slot.id)) {
        existing->setFrame(frame, true);
        // A slot filled anew with another kind keeps its id: only then is
        // the content made again; a mere move keeps it.
        const CompanionPanel* shown = content(slot.id);
        // Missing content counts as different too, so a panel without a CompanionPanel inside gets
        // one here.
        if (!shown || shown->kind() != kind || shown->parentSlot() != parent) {
            existing->setWindowTitle(kind.title());
            existing->setContentView(build());
        }
        return;
    }
    auto* made = new FloatingPanel(frame, kind.title(), FloatingPanel::normalLevel,
                                   FloatingPanel::thisDesktopBehavior);
    made->setContentView(build());
    made->orderFrontRegardless();
    panels_.insert(slot.id, made);
}

// The first windows companion on a present screen settles it: the watch has one name for all of
// them, so one is enough to keep it running. Only a search that ends without a find stops it.
void CompanionController::updateWatch() {
    const QString name = QLatin1String(watchName);
    const Workspace active = state_.library().active();
    for (const Screen& screen : state_.screens()) {
        const std::optional<ScreenLayout> layout = active.layout(screen.layoutKey());
        if (!layout) continue;
        for (const Slot& slot : layout->slots) {
            if (slot.companion == Companion(Companion::windows)) {
                state_.catalog().watch(name, watchEvery);
                return;
            }
        }
    }
    state_.catalog().stopWatching(name);
}

void CompanionController::drop(FloatingPanel* panel) {
    panel->orderOut();
    panel->deleteLater();
}

}  // namespace ordivo
