/*
 * Opens and closes a panel of window cards at a monitor's edge. Pointer moves come in through a
 * global monitor: while no drawer is open they time a rest on an edge, and while one is open they
 * time the pointer's absence. Both timers check the situation again when they fire, then lead to
 * open() or close(). open() builds the panel, starts its slide and watches for clicks outside;
 * close() undoes all of this. A set panel_ is what marks a drawer as open.
 */
#include "finding/drawer_controller.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <algorithm>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "engine/window_index.h"
#include "finding/window_catalog.h"
#include "finding/window_drawer_view.h"
#include "finding/window_grid.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// open() and close() must use the same name, or the catalog would go on being watched.
const QString kWatch = QStringLiteral("cajon");

// Linear in each component: t 0 gives `from`, 1 gives `to`. The easing is already in t.
Rect between(const Rect& from, const Rect& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                mix(from.height(), to.height()));
}

// The first monitor holding the point.
const Screen* monitorAt(const QList<Screen>& screens, Point p) {
    // The result points into the given list and is good only as long as that list is.
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&](const Screen& s) { return s.frame().contains(p); });
    return found == screens.end() ? nullptr : &*found;
}

}  // namespace

DrawerController::DrawerController(AppState& state) : state_(state) {}

// close() returns early without a drawer and never touches the dwell timer or the pointer monitor,
// so those are ended here.
DrawerController::~DrawerController() {
    close();
    dwellWork_.cancel();
    if (pointerMonitor_) Platform::current().input().removeMonitor(pointerMonitor_);
}

void DrawerController::start() {
    if (std::exchange(started_, true)) return;
    QPointer<DrawerController> self(this);
    pointerMonitor_ = Platform::current().input().addGlobalMonitor(
        eventMaskBit(EventType::MouseMoved), [self](const InputEvent& event) {
            if (self) self->mouseMoved(event.location);
        });
}

WindowDrawerView* DrawerController::view() const {
    if (!panel_ || !panel_->contentView()) return nullptr;
    return qobject_cast<WindowDrawerView*>(panel_->contentView()->rootView());
}

Point DrawerController::mouse() const {
    return Platform::current().input().mouseLocation();
}

QList<Rect> DrawerController::frames() const {
    QList<Rect> out;
    for (const Screen& s : state_.screens()) out.append(s.frame());
    return out;
}

std::optional<DrawerEdge::Side> DrawerController::sideAtMouse() const {
    return DrawerEdge::side(mouse(), frames());
}

// Only one of the two halves applies at a time, depending on whether a drawer is open.
void DrawerController::mouseMoved(Point at) {
    QPointer<DrawerController> self(this);
    MainLoop& loop = Platform::current().loop();
    if (!panel_) {
        const std::optional<DrawerEdge::Side> side = DrawerEdge::side(at, frames());
        // Resting on one edge (or away from all of them) changes nothing.
        if (side == dwellSide_) return;
        // Remembered even if no timer starts. After a drawer closes with the pointer still on its
        // edge, the side is unchanged, so the pointer has to leave that edge before resting there
        // opens another.
        dwellSide_ = side;
        dwellWork_.cancel();
        if (!side || !Platform::current().defaults().get(Keys::drawerEdge)) return;
        dwellWork_ = loop.after(dwell, [self, s = *side] {
            if (self) self->dwellEnded(s);
        });
        return;
    }
    // Further moves outside do not restart a running wait, and coming back does not cancel it;
    // pointerAway decides by where the pointer is at the end.
    if (!closesOnLeave_ || !outsideMargin(at) || leaveWork_.active()) return;
    leaveWork_ = loop.after(dwell, [self] {
        if (self) self->pointerAway();
    });
}

// The timer only knows that the edge was reached 0.35 s ago. Meanwhile toggle() may have opened a
// drawer, a button may be held down or the pointer may have moved on, so each is tested now.
void DrawerController::dwellEnded(DrawerEdge::Side side) {
    if (panel_ || state_.mode() != AppState::Mode::off || !state_.axTrusted()) return;
    Input& input = Platform::current().input();
    if (input.pressedMouseButtons() != 0 || sideAtMouse() != side) return;
    if (const Screen* monitor = monitorAt(state_.screens(), input.mouseLocation())) {
        open(*monitor, side, true);
    }
}

void DrawerController::pointerAway() {
    // Cleared first, so that a later move outside can start a new wait if the drawer stays.
    leaveWork_ = {};
    // A pointer that came back in time keeps the drawer.
    if (panel_ && closesOnLeave_ && outsideMargin(mouse())) close();
}

// Needs an open drawer; both callers test panel_ first. The negative inset enlarges the frame, so
// with a right edge at 400 the pointer counts as inside up to 440.
bool DrawerController::outsideMargin(Point p) const {
    return !panel_->frame().insetBy(-leaveMargin, -leaveMargin).contains(p);
}

void DrawerController::toggle() {
    if (panel_) {
        close();
        return;
    }
    const QList<Screen>& screens = state_.screens();
    if (screens.isEmpty()) return;
    const Point p = mouse();
    const Screen* monitor = monitorAt(screens, p);
    // A pointer that lies on no monitor falls back to the first one.
    if (!monitor) monitor = &screens.first();
    // On a visible frame from 0 to 1440 a pointer at 900 gives the right side; exactly in the
    // middle, at 720, it gives the left.
    const auto side =
        monitor->visibleFrame().midX() < p.x ? DrawerEdge::Side::right : DrawerEdge::Side::left;
    open(*monitor, side, false);
}

// Expects that no drawer is open, which toggle() and dwellEnded() see to. closesOnLeave decides
// whether mouseMoved may time the pointer's absence.
void DrawerController::open(const Screen& monitor, DrawerEdge::Side side, bool closesOnLeave) {
    closesOnLeave_ = closesOnLeave;
    WindowCatalog& catalog = state_.catalog();
    catalog.refresh();
    catalog.watch(kWatch, 1);

    const Rect visible = monitor.visibleFrame();
    resting_ = DrawerEdge::finalFrame(visible, side);
    const Rect start = DrawerEdge::startFrame(visible, side);
    auto* panel = new FloatingPanel(start, QStringLiteral("Cajón de ventanas"), panelLevel,
                                    FloatingPanel::allDesktopsBehavior);
    QPointer<DrawerController> self(this);
    WindowDrawerView::Callbacks callbacks;
    callbacks.pick = [self](const WindowIndex::Item& item) {
        if (!self) return;
        // close() only schedules the panel's deletion, so the view whose callback is running here
        // is still there afterwards.
        self->close();
        WindowIndex::focus(item);
    };
    callbacks.dismiss = [self] {
        if (self) self->close();
    };
    // A drawer the user types in stays when the pointer leaves it.
    callbacks.typing = [self] {
        if (self) self->closesOnLeave_ = false;
    };
    auto* view = new WindowDrawerView(std::move(callbacks));
    view->follow(catalog);
    panel->setContentView(new FirstMouseHostingView(view));
    // Fully transparent until the slide raises the opacity, so the panel doesn't flash up at its
    // starting place.
    panel->setWindowOpacity(0);
    panel->orderFrontRegardless();
    panel->makeKey();
    // slideIn and watchClicks work through panel_, so it has to be set before them.
    panel_ = panel;
    slideIn(start);
    watchClicks();
}

// One value running from 0 to 1 drives both the frame and the opacity. The animation is a child of
// the panel and goes with it if the drawer closes during the slide.
void DrawerController::slideIn(const Rect& start) {
    slide_ = new QVariantAnimation(panel_);
    slide_->setDuration(slideMs);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // Starts at speed and slows towards the end.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    slide_->setEasingCurve(easeOut);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    const QPointer<FloatingPanel> panel = panel_;
    const Rect end = resting_;
    connect(slide_, &QVariantAnimation::valueChanged, panel_,
            [panel, start, end](const QVariant& v) {
                if (!panel) return;
                const double t = v.toDouble();
                panel->setFrame(between(start, end, t));
                panel->setWindowOpacity(t);
            });
    // The animation deletes itself when done, after which slide_ is null.
    slide_->start(QAbstractAnimation::DeleteWhenStopped);
}

// Lasts as long as the drawer: close() removes the monitor again.
void DrawerController::watchClicks() {
    QPointer<DrawerController> self(this);
    clickMonitor_ = Platform::current().input().addGlobalMonitor(
        eventMask({EventType::LeftMouseDown, EventType::RightMouseDown}),
        [self](const InputEvent& event) {
            // Where global monitors also see our own windows' clicks, a
            // click in the drawer is the drawer's.
            if (!self || !self->panel_ || self->panel_->frame().contains(event.location)) return;
            self->close();
        });
}

void DrawerController::close() {
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    // Cleared before the panel is hidden, so a call back into close() from there finds no drawer
    // and returns.
    panel_ = nullptr;
    panel->orderOut();
    // The click that closes the drawer may still be on its way through it.
    panel->deleteLater();
    // Otherwise a wait begun for this drawer could close the next one too early.
    leaveWork_.cancel();
    // The token becomes 0 as it is handed over, so it cannot be removed twice.
    if (clickMonitor_) Platform::current().input().removeMonitor(std::exchange(clickMonitor_, 0));
    state_.catalog().stopWatching(kWatch);
}

}  // namespace ordivo
