// The strip controller: arrows, the scroll tap and its gestures. The
// curtain's pictures are in strip_controller_curtain.cpp.
#include "engine/strip_controller.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/log.h"
#include "app/model/strip_layout.h"
#include "app/panels/floating_panel.h"
#include "app/panels/focus_border.h"
#include "engine/strip_arrow.h"
#include "engine/strip_curtain.h"
#include "engine/strip_scroll.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

constexpr double kArrowInset = 6;

}  // namespace

// The shared pointer owns a small cell holding this address, not the controller itself. Callbacks
// keep a weak copy, and because the member is declared last it is destroyed first, so their lock
// fails before the other members go.
StripController::StripController(AppState& state)
    : state_(state), self_(std::make_shared<StripController*>(this)) {}

StripController::~StripController() {
    gestureEnd_.cancel();
}

double StripController::gap() const {
    return state_.gap();
}

void StripController::refresh() {
    // The queued call clears the flag before it runs refreshNow, so a refresh asked for during
    // that run queues another turn instead of being lost.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    const std::weak_ptr<StripController*> weak = self_;
    Platform::current().loop().post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        (*self)->refreshQueued_ = false;
        (*self)->refreshNow();
    });
}

void StripController::refreshNow() {
    // Tried again on each refresh, so the tap appears once the accessibility permission has been
    // granted, even if it was missing earlier.
    installScrollTap();
    QSet<QString> seen;
    for (const Screen& screen : state_.screens()) {
        const QString key = screen.layoutKey();
        const std::optional<ScreenLayout> layout = state_.activeWorkspace().layout(key);
        // A screen skipped here, or below for want of geometry, stays out of `seen`, and the loop
        // further down then removes its arrows.
        if (!layout || !layout->isStrip() || state_.mode() != AppState::Mode::off) continue;
        const QUuid slot = layout->slots.first().id;
        const std::optional<WindowManager::StripGeometry> g = state_.windows().stripGeometry(slot);
        if (!g) continue;
        const double max = StripLayout::maxOffset(g->widths, gap(), g->rect.width());
        seen.insert(key);
        ArrowPair& pair = arrows_[key];
        // Panels are made once for a layout key and reused by later refreshes, which only place
        // them and rebind their actions.
        if (!pair.left) pair.left = makeArrow(-1, pair.leftButton);
        if (!pair.right) pair.right = makeArrow(+1, pair.rightButton);
        placeArrows(pair, screen, slot, g->offset, max);
    }
    // Erasing yields the next iterator, so the loop advances by itself only past entries it keeps.
    for (auto it = arrows_.begin(); it != arrows_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.left->orderOut();
        it->second.right->orderOut();
        it = arrows_.erase(it);
    }
    // The pictures follow the strips shown: all of them go with the last.
    const qsizetype budget = pictureBudget();
    // With a budget, one picture may stay even if it alone exceeds it; with none, the cache is
    // emptied completely.
    fitBudget(budget, budget > 0 ? 1 : 0);
    if (budget == 0) backgrounds_.clear();
}

void StripController::placeArrows(ArrowPair& pair, const Screen& screen, const QUuid& slot,
                                  double offset, double max) {
    const Rect visible = screen.visibleFrame();
    const double side = StripArrow::side;
    // Centres the arrow vertically: in a frame from 0 to 900 the middle is 450, so the 44-high
    // button starts at 428.
    const double y = visible.midY() - side / 2;
    pair.left->setFrame(Rect(visible.minX() + kArrowInset, y, side, side));
    pair.right->setFrame(Rect(visible.maxX() - side - kArrowInset, y, side, side));
    // The buttons stay (a hovered one keeps its hover through the refresh
    // its own click caused); only what they step changes.
    const std::weak_ptr<StripController*> weak = self_;
    for (const auto& [button, direction] :
         {std::pair{pair.leftButton, -1}, {pair.rightButton, +1}}) {
        // The slot is captured by value and bound anew on each refresh, since the strip's first
        // slot may have changed since the last one.
        button->setAction([weak, slot, direction] {
            if (const auto self = weak.lock()) (*self)->state_.windows().stripStep(slot, direction);
        });
    }
    const StripScroll::Arrows shown = StripScroll::arrows(offset, max);
    auto show = [](FloatingPanel& panel, bool on) {
        if (on) {
            panel.orderFrontRegardless();
        } else {
            panel.orderOut();
        }
    };
    show(*pair.left, shown.left);
    show(*pair.right, shown.right);
}

// Hands the button back through `button` so that its action can be set later; until placeArrows
// does that, the action is empty.
std::unique_ptr<FloatingPanel> StripController::makeArrow(int direction, StripArrow*& button) {
    auto panel = std::make_unique<FloatingPanel>(Rect(), QStringLiteral("Flecha de la cinta"),
                                                 FloatingPanel::floatingLevel,
                                                 FloatingPanel::thisDesktopBehavior);
    button = new StripArrow(direction, {});
    panel->setContentView(new FirstMouseHostingView(button));
    return panel;
}

const FloatingPanel* StripController::arrow(const QString& layoutKey, int direction) const {
    const auto it = arrows_.find(layoutKey);
    if (it == arrows_.end()) return nullptr;
    return direction < 0 ? it->second.left.get() : it->second.right.get();
}

void StripController::installScrollTap() {
    Platform& platform = Platform::current();
    if (tap_ || !platform.ax().isTrusted()) return;
    Input& input = platform.input();
    EventTapOptions options;
    options.mask = eventMaskBit(EventType::ScrollWheel);
    // A session that takes events only through grabs shows the tap the
    // scrolls made with Control and Option held, which is all a strip needs
    // while no gesture runs (and such a session reports no gestures).
    if (!input.canSwallowEvents()) {
        options.wheelModifiers = ModifierFlag::control | ModifierFlag::option;
    }
    const std::weak_ptr<StripController*> weak = self_;
    // Returning the event lets it pass on, while returning nothing swallows it.
    tap_ = input.createEventTap(options, [weak](const InputEvent& event) -> TapResult {
        const auto self = weak.lock();
        if (!self) return event;
        StripController& c = **self;
        if (event.type == EventType::TapDisabledByTimeout ||
            event.type == EventType::TapDisabledByUserInput) {
            // The system switches a tap off when its callback is too slow; without switching it on
            // again, scrolls would no longer arrive here.
            if (c.tap_) c.tap_->setEnabled(true);
            return event;
        }
        if (c.scroll(event)) return std::nullopt;
        return event;
    });
    if (!tap_)
        Log::info(QStringLiteral("cinta: no se pudo escuchar el scroll (sin ⌃⌥ + dos dedos)"));
}

// Returns whether the event is to be swallowed. The order of the steps matters: a gesture begins
// before its first delta is applied, and ends only after the last one.
bool StripController::scroll(const InputEvent& event) {
    const bool gesture = gesture_.has_value();
    std::optional<QUuid> slot;
    // The strip under the pointer is looked up only to start something new. A running gesture
    // keeps its own slot wherever the pointer goes, and momentum left from an earlier scroll
    // starts nothing.
    if (!gesture && event.momentumPhase == EventPhase::none && StripScroll::controlOption(event)) {
        slot = state_.windows().stripSlot(Screens::toAX(Rect(event.location, Size{0, 0})).origin);
    }
    const StripScroll::Actions a = StripScroll::decide(event, gesture, slot.has_value());
    if (a.beginGesture) beginGesture(*slot);
    if (a.wheel) {
        // The remainder is carried over to the next event, so small wheel deltas add up until they
        // make a step.
        const StripScroll::Wheel w = StripScroll::wheel(wheelAccum_, a.delta);
        wheelAccum_ = w.accumulated;
        if (w.step != 0) state_.windows().stripStep(*slot, w.step);
    }
    if (a.move) moveGesture(a.delta);
    if (a.cancelPendingEnd) gestureEnd_.cancel();
    if (a.endSoon) endGestureSoon();
    if (a.endNow) endGesture();
    return a.swallow;
}

void StripController::beginGesture(const QUuid& slot) {
    const std::optional<WindowManager::StripGeometry> g = state_.windows().stripGeometry(slot);
    if (!g) return;
    ++generation_;
    const double max = StripLayout::maxOffset(g->widths, gap(), g->rect.width());
    gesture_ = Gesture{slot, g->offset, max};
    // Without the screen-recording permission the gesture is still tracked but gets no new
    // curtain; the windows then move only when it ends.
    if (!Platform::current().screenCapture().preflight()) return;
    QList<AXElement> wins;
    for (const WindowManager::Win& w : g->wins) wins.append(w.el);
    const std::shared_ptr<StripCurtain> c =
        showCurtain(g->screen, g->rect, wins, g->widths, g->offset);
    // A swipe reaches about a screen either way; farther tiles keep the
    // pictures they have, or their icons.
    const double reach = g->rect.width();
    // With a strip 1440 wide at offset 500, this covers track offsets from -940 to 1940, nearest
    // to 500 first.
    refreshShots(c, g->screen, g->rect, wins,
                 tilesDrawn(g->widths, g->rect, {g->offset - reach, g->offset + reach}, g->offset));
}

void StripController::moveGesture(double dx) {
    if (!gesture_) return;
    gesture_->offset = StripScroll::rubberBand(gesture_->offset, dx, gesture_->max);
    if (curtain_) curtain_->setOffset(gesture_->offset);
}

void StripController::endGestureSoon() {
    // Restarting the timer leaves at most one end pending, counted from the latest request.
    gestureEnd_.cancel();
    const std::weak_ptr<StripController*> weak = self_;
    gestureEnd_ = Platform::current().loop().after(StripScroll::endDelay, [weak] {
        if (const auto self = weak.lock()) (*self)->endGesture();
    });
}

void StripController::endGesture() {
    gestureEnd_.cancel();
    if (!gesture_) return;
    const Gesture g = *gesture_;
    // Cleared before the engine is called, so gestureUnderWay is already false while the windows
    // are being placed. The copy keeps the slot and offsets for the rest.
    gesture_.reset();
    // Undoes the rubber band's overshoot: with a maximum of 800, an offset of 830 comes to rest at
    // 800 and one of -35 at 0.
    const double target = std::clamp(g.offset, 0.0, g.max);
    WindowManager& engine = state_.windows();
    // The real windows go to their final place first, behind the curtain if there is one, so they
    // are already there when its animation reaches the same offset.
    engine.setStripOffset(g.slot, target);
    if (!curtain_) return;
    // Read again instead of kept from the start of the gesture, because windows may have come or
    // gone meanwhile.
    const std::optional<WindowManager::StripGeometry> geometry = engine.stripGeometry(g.slot);
    if (!geometry) {
        // The strip vanished under the fingers: nothing to spring to, and a
        // curtain left standing would cover the screen with old pictures.
        fadeAway(curtain_);
        return;
    }
    QList<AXElement> wins;
    for (const WindowManager::Win& w : geometry->wins) wins.append(w.el);
    const QList<AXElement> shown = shownAt(wins, geometry->widths, geometry->rect, target);
    // The callback holds its own reference and the generation of this moment, so settle gets the
    // curtain that was animated even if `curtain_` has been replaced by then.
    const std::shared_ptr<StripCurtain> c = curtain_;
    const int gen = generation_;
    const std::weak_ptr<StripController*> weak = self_;
    c->animate(target, [weak, c, gen, shown] {
        if (const auto self = weak.lock()) (*self)->settle(c, gen, shown);
    });
}

}  // namespace ordivo
