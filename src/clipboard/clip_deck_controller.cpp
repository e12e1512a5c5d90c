/*
 * Opens a fan of recent clips at the pointer when the mouse is shaken, and closes it on a pick, a
 * click elsewhere or when the pointer stays away. start() installs the lasting monitors; pointer
 * moves then feed the shake recogniser while no panel exists and the leave check while one does.
 * open() notes the application in front, builds the panel and adds monitors that close() removes.
 * A pick writes the clip to the clipboard and, if the setting allows, pastes it into the noted
 * application.
 */
#include "clipboard/clip_deck_controller.h"

#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/panels/floating_panel.h"
#include "clipboard/clip_deck_view.h"
#include "clipboard/clip_history.h"
#include "clipboard/lumbra.h"
#include "platform/platform.h"
#include "platform/primary_selection.h"

namespace ordivo {

namespace {

// Positional key codes of the paste keys.
constexpr int kShiftKey = 56;
constexpr int kInsertKey = 114;

// Compared by process id, so two running copies of one program differ. With no application at all
// the answer is false.
bool sameApp(const std::optional<RunningApplication>& app, const RunningApplication& other) {
    return app && app->pid == other.pid;
}

}  // namespace

ClipDeckController::ClipDeckController(AppState& state) : state_(state) {
    // The model fetches the clips through this function, so it reads the history's list as it is
    // at that moment.
    model_.setSource([this] { return state_.clipHistory().items(); });
}

ClipDeckController::~ClipDeckController() {
    leaveWork_.cancel();
    // Monitors can only be removed through a platform that is still installed; at shutdown it may
    // already be gone.
    if (Platform::installed()) {
        Input& input = Platform::current().input();
        for (Input::MonitorToken token : std::as_const(monitors_)) input.removeMonitor(token);
        for (Input::MonitorToken token : std::as_const(openMonitors_)) input.removeMonitor(token);
    }
    // Deleted at once, not with deleteLater, which would need the event loop to run again. A null
    // pointer is fine here.
    delete panel_.data();
}

bool ClipDeckController::shakeEnabled() {
    return Platform::current().defaults().get(Keys::clipDeck);
}

bool ClipDeckController::isOpen() const {
    return !panel_.isNull();
}

FloatingPanel* ClipDeckController::panel() const {
    return panel_;
}

ClipDeckView* ClipDeckController::view() const {
    if (!panel_ || !panel_->contentView()) return nullptr;
    return qobject_cast<ClipDeckView*>(panel_->contentView()->rootView());
}

// Centres the fan on the pointer and then pushes it inside the visible area. With a size of 400, a
// margin of 10 and an area from 0 to 1000, a centre of 50 gives 10 instead of -150, and 950 gives
// 590 instead of 750. The upper limit is applied last, so it wins when the area is too small for
// both margins.
Rect ClipDeckController::panelFrame(const Rect& visible, const Point& pointer) {
    const auto place = [](double centre, double size, double low, double high) {
        return std::min(high - size - edgeMargin, std::max(centre - size / 2, low + edgeMargin));
    };
    return Rect(place(pointer.x, panelWidth, visible.minX(), visible.maxX()),
                place(pointer.y, panelHeight, visible.minY(), visible.maxY()), panelWidth,
                panelHeight);
}

// Grows the fan's rectangle by the room its cards need around it. fan_ keeps the smaller one,
// which the leave check measures from.
Rect ClipDeckController::windowFrame(const Rect& fan) {
    const QMargins room = ClipDeckView::cardsRoom;
    // Screen space runs upwards: the room below the fan comes first.
    return Rect(fan.x() - room.left(), fan.y() - room.bottom(),
                fan.width() + room.left() + room.right(),
                fan.height() + room.top() + room.bottom());
}

bool ClipDeckController::onFan(const Point& at) const {
    if (fan_.contains(at)) return true;
    // Past the frame only the cards are the fan's, and only where the panel
    // shows its room.
    ClipDeckView* fan = view();
    if (!fan || !panel_ || panel_->shadowMargins().isNull()) return false;
    const Rect window = panel_->frame();
    // Screen y runs upwards and widget y downwards, so y is measured down from the window's top
    // edge.
    return fan->cardAt(QPointF(at.x - window.minX(), window.maxY() - at.y)).has_value();
}

// Can be called again without effect, so monitors are not installed twice. The callbacks hold a
// QPointer and do nothing once the controller is gone.
void ClipDeckController::start() {
    if (started_) return;
    started_ = true;
    // The cards follow the history while the fan is up.
    connect(&state_.clipHistory(), &ClipHistory::itemsChanged, &model_,
            &ClipDeckModel::sourceChanged);
    Input& input = Platform::current().input();
    const QPointer<ClipDeckController> self(this);
    monitors_.append(
        input.addGlobalMonitor(eventMask({EventType::MouseMoved}), [self](const InputEvent& event) {
            if (self) self->moved(event);
        }));
    // Strokes made before a click never count towards a shake.
    monitors_.append(input.addGlobalMonitor(
        eventMask({EventType::LeftMouseDown, EventType::RightMouseDown, EventType::OtherMouseDown}),
        [self](const InputEvent&) {
            if (self) self->recognizer_.reset();
        }));
}

// Runs on every pointer move. While the fan is up it only watches for the pointer leaving, so
// shaking over an open fan does not open another.
void ClipDeckController::moved(const InputEvent& event) {
    if (panel_) {
        watchLeave();
        return;
    }
    Platform& platform = Platform::current();
    // Each of these conditions also throws away the strokes gathered so far, so half a shake made
    // during a drag cannot be finished after the button is released.
    if (!shakeEnabled() || state_.mode() != AppState::Mode::off || !state_.axTrusted() ||
        platform.input().pressedMouseButtons() != 0) {
        recognizer_.reset();
        return;
    }
    // Read again on each move, so a changed setting applies without a restart.
    recognizer_.sensitivity =
        ShakeRecognizer::sensitivityNamed(platform.defaults().get(Keys::clipShakeSensitivity));
    const ShakeRecognizer::Result result =
        recognizer_.feed(platform.input().mouseLocation().x, event.timestamp);
    // The history is checked only once a shake has fired; with no clips the shake opens nothing.
    if (result.fired && !state_.clipHistory().items().isEmpty()) open();
}

void ClipDeckController::open() {
    Platform& platform = Platform::current();
    Applications& apps = platform.apps();
    // Asked before the panel exists, so the answer is the application the user was working in and
    // not the fan.
    std::optional<RunningApplication> front = apps.frontmost();
    // With Ordivo itself in front a pick only fills the clipboard.
    if (front && front->pid == apps.currentProcess().pid) front.reset();
    target_ = front;
    model_.setIndex(0);
    model_.setQuery(QString());

    const Point pointer = platform.input().mouseLocation();
    const std::optional<DisplayInfo> display = platform.displays().screenAt(pointer);
    // With the pointer on no display there is nowhere to place the fan, and panel_ stays null.
    if (!display) return;

    fan_ = panelFrame(display->visibleFrame, pointer);
    auto* panel = new FloatingPanel(windowFrame(fan_), QStringLiteral("Portapapeles"), panelLevel,
                                    FloatingPanel::allDesktopsBehavior);
    panel->setShadowMargins(ClipDeckView::cardsRoom);
    const QPointer<ClipDeckController> self(this);
    auto* view = new ClipDeckView(
        model_, state_.clipHistory().dir(),
        [self](const Clip& clip) {
            if (self) self->pick(clip);
        },
        [self](const Clip& clip, const CardAction& action) {
            if (self) self->act(clip, action);
        },
        [self] {
            if (self) self->close();
        },
        side);
    panel->setContentView(new FirstMouseHostingView(view));
    // Made transparent before it is ordered in, so the first frame does not flash at full strength
    // ahead of the fade.
    panel->setWindowOpacity(0);
    panel_ = panel;
    panel->orderFrontRegardless();
    // Typing goes to the fan while the target stays the application in front.
    panel->makeKey();
    view->focusSearch();

    // The animation is a child of the panel and the panel is also the connection's context.
    // Closing during the fade therefore deletes both, and the callback cannot reach a deleted
    // panel.
    auto* fade = new QVariantAnimation(panel);
    fade->setDuration(int(std::lround(fadeIn * 1000)));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, panel,
            [panel](const QVariant& v) { panel->setWindowOpacity(v.toDouble()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    fade_ = fade;

    watchWhileOpen();
}

// These monitors live only as long as the fan and are kept apart from monitors_, so close() can
// drop them and leave the shake monitors running.
void ClipDeckController::watchWhileOpen() {
    Input& input = Platform::current().input();
    const QPointer<ClipDeckController> self(this);
    openMonitors_.append(
        input.addGlobalMonitor(eventMask({EventType::LeftMouseDown, EventType::RightMouseDown}),
                               [self](const InputEvent& event) {
                                   // Where global monitors also see our own windows' clicks, a
                                   // click on the fan is the fan's.
                                   if (!self || !self->panel_ || self->onFan(event.location))
                                       return;
                                   self->close();
                               }));
    openMonitors_.append(input.addLocalMonitor(
        eventMask({EventType::ScrollWheel}),
        [self](const InputEvent& event) -> std::optional<InputEvent> {
            // Scrolling outside the panel passes through unchanged. Inside it, the event turns the
            // cards and is swallowed by returning nullopt.
            if (!self || !self->panel_ || !self->panel_->frame().contains(event.location)) {
                return event;
            }
            self->scroll(event);
            return std::nullopt;
        }));
}

void ClipDeckController::close() {
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    // Cleared before the window is hidden, so a second close() made meanwhile returns at the guard
    // and isOpen() is already false.
    panel_ = nullptr;
    panel->orderOut();
    // Escape and Return close the fan from inside its own key handlers.
    panel->deleteLater();
    leaveWork_.cancel();
    Input& input = Platform::current().input();
    for (Input::MonitorToken token : std::as_const(openMonitors_)) input.removeMonitor(token);
    openMonitors_.clear();
    // Moves made before or during the fan do not count towards the next shake.
    recognizer_.reset();
}

// Called on every move while the fan is up. The first move beyond leaveMargin starts one timer,
// and later moves leave it running instead of pushing it back.
void ClipDeckController::watchLeave() {
    if (!panel_) return;
    const auto pointerInside = [this] {
        const Rect grown = fan_.insetBy(-leaveMargin, -leaveMargin);
        return grown.contains(Platform::current().input().mouseLocation());
    };
    // Coming back does not call off a pending close: its own check does.
    if (pointerInside() || leaveWork_.active()) return;
    const QPointer<ClipDeckController> self(this);
    leaveWork_ = Platform::current().loop().after(leaveDelay, [self, pointerInside] {
        if (!self || !self->panel_) return;
        // The handle is emptied before the check, so if the pointer is back inside, a later exit
        // can start a new timer.
        self->leaveWork_ = TimerHandle();
        if (!pointerInside()) self->close();
    });
}

// Uses the stronger axis, so vertical and horizontal scrolling both turn the fan. A positive delta
// goes towards the first card with either kind of device.
void ClipDeckController::scroll(const InputEvent& event) {
    // Inertia after the fingers lift moves nothing.
    if (event.momentumPhase != EventPhase::none) return;
    const double delta = std::abs(event.scrollDeltaX) > std::abs(event.scrollDeltaY)
                             ? event.scrollDeltaX
                             : event.scrollDeltaY;
    // A wheel without precise deltas moves one card per event, however large the delta.
    if (!event.hasPreciseScrollingDeltas) {
        if (delta != 0) model_.step(delta > 0 ? -1 : 1);
        return;
    }
    scrollAccum_ -= delta;
    // Spends the gathered distance in whole steps and keeps the rest: 2.5 steps move two cards and
    // leave half a step for the next event. The index stops at the first and last card. The
    // distance is used up even with no cards, or the loop would not end.
    while (std::abs(scrollAccum_) >= scrollStep) {
        const auto count = int(model_.items().size());
        if (count > 0) {
            const int next = model_.index() + (scrollAccum_ > 0 ? 1 : -1);
            model_.setIndex(next <= 0 ? 0 : std::min(next, count - 1));
        }
        scrollAccum_ += scrollAccum_ > 0 ? -scrollStep : scrollStep;
    }
    if (event.phase == EventPhase::ended) scrollAccum_ = 0;
}

// The clip reaches the clipboard in any case; the paste after it needs the setting and a noted
// application. The fan closes first, so it no longer holds the keyboard when the keys are sent.
void ClipDeckController::pick(const Clip& clip) {
    close();
    state_.clipHistory().write(clip);
    Platform& platform = Platform::current();
    // Shift+Insert pastes the selection in terminals and the clipboard
    // elsewhere: both hold the clip.
    PrimarySelection::shareClipboard();
    if (!platform.defaults().get(Keys::clipPasteOnPick) || !target_) return;
    Applications& apps = platform.apps();
    if (!sameApp(apps.frontmost(), *target_)) apps.activate(target_->pid);
    const QPointer<ClipDeckController> self(this);
    // Copied for the timer, because another open() during the delay could change target_.
    const RunningApplication target = *target_;
    platform.loop().after(pasteDelay, [self, target] {
        if (!self) return;
        // Checked again after the delay, since activation may fail or the user may switch away.
        // The keys then go nowhere, and the clip waits in the clipboard.
        if (sameApp(Platform::current().apps().frontmost(), target)) {
            pressCommandV();
            return;
        }
        const QString who =
            target.bundleIdentifier.isEmpty() ? QStringLiteral("?") : target.bundleIdentifier;
        Log::info(
            QStringLiteral("abanico: %1 ya no está al frente, queda en el portapapeles").arg(who));
    });
}

void ClipDeckController::act(const Clip& clip, const CardAction& action) {
    if (action.isLumbra()) {
        // The fan stays; the card shows the mark once the history has it.
        Lumbra::save(clip, state_.clipHistory());
        return;
    }
    // close() only schedules the view's deletion, so `action`, which came from the view, can still
    // be used on the next line.
    close();
    ClipActions::perform(*action.action);
}

// Ctrl+V is no paste in a terminal (xterm reads the next key literally):
// Shift+Insert is, in terminals and in GTK and Qt fields alike.
void ClipDeckController::pressCommandV() {
    Input& input = Platform::current().input();
    // Shift is pressed as a key of its own: a posted key carries no modifiers.
    const auto key = [&input](int code, bool down, std::uint64_t flags) {
        InputEvent event;
        event.type = down ? EventType::KeyDown : EventType::KeyUp;
        event.keyCode = code;
        event.modifierFlags = flags;
        event.location = input.mouseLocation();
        input.postEvent(event);
    };
    // Shift goes down first and comes up last, so Insert is pressed and released while it is held.
    // The final release carries no flag, which leaves no modifier set.
    key(kShiftKey, true, ModifierFlag::shift);
    key(kInsertKey, true, ModifierFlag::shift);
    key(kInsertKey, false, ModifierFlag::shift);
    key(kShiftKey, false, 0);
}

}  // namespace ordivo
