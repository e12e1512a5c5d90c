/*
 * Shows mouse, wheel and key events to registered handlers before the application's windows get
 * them, and lets a handler swallow one. The first add that finds an application object installs
 * the filter on it; from then on eventFilter has convert build an InputEvent and run offer it to
 * the monitors in the order they were added. A handler that returns false ends both the round of
 * monitors and Qt's own delivery. The shared hub supplies the clock, the screen coordinates and
 * the key map.
 */
#include "platform/x11/x11_local_monitors.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/qt_services.h"
#include "platform/x11/x11_input_hub.h"

namespace ordivo::x11 {

namespace {

// The event types one button reports, with the number that tells apart the buttons sharing the
// OtherMouse types.
struct ButtonTypes {
    EventType down, up, dragged;
    int number;
};

ButtonTypes typesOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return {EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::LeftMouseDragged,
                    0};
        case Qt::RightButton:
            return {EventType::RightMouseDown, EventType::RightMouseUp,
                    EventType::RightMouseDragged, 1};
        case Qt::BackButton:
            return {EventType::OtherMouseDown, EventType::OtherMouseUp,
                    EventType::OtherMouseDragged, 3};
        case Qt::ForwardButton:
            return {EventType::OtherMouseDown, EventType::OtherMouseUp,
                    EventType::OtherMouseDragged, 4};
        // The middle button lands here, and so does any button without a case of its own.
        default:
            return {EventType::OtherMouseDown, EventType::OtherMouseUp,
                    EventType::OtherMouseDragged, 2};
    }
}

int phaseOf(Qt::ScrollPhase phase) {
    switch (phase) {
        case Qt::ScrollBegin:
            return EventPhase::began;
        case Qt::ScrollUpdate:
            return EventPhase::changed;
        case Qt::ScrollEnd:
            return EventPhase::ended;
        // Momentum scrolling also ends up here: convert reports it through momentumPhase instead.
        default:
            return EventPhase::none;
    }
}

}  // namespace

// The hub must not be null: convert uses it before it even looks at the event's type.
LocalMonitors::LocalMonitors(std::shared_ptr<InputHub> hub) : hub_(std::move(hub)) {}

LocalMonitors::~LocalMonitors() {
    // At exit the application object may already be gone, and then there is nothing to take the
    // filter from.
    if (installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void LocalMonitors::add(Input::MonitorToken token, EventMask mask, Input::LocalHandler handler) {
    monitors_.append(Monitor{token, mask, std::move(handler)});
    // The filter goes in once, however many monitors follow. Without an application object the
    // monitor is still stored, and the next add tries the installation again.
    if (!installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
}

void LocalMonitors::remove(Input::MonitorToken token) {
    // An unknown token changes nothing. The filter stays installed after the last monitor goes,
    // and eventFilter then returns at its first test.
    monitors_.removeIf([token](const Monitor& m) { return m.token == token; });
}

bool LocalMonitors::eventFilter(QObject* watched, QEvent* event) {
    // Each input event reaches its QWindow first: seen once, there.
    if (monitors_.isEmpty() || !watched->isWindowType()) return false;
    const std::optional<InputEvent> converted = convert(event);
    // Returning true stops Qt's delivery. An event that convert does not translate gives false, so
    // it goes on to its window untouched.
    return converted && !run(*converted);
}

bool LocalMonitors::run(const InputEvent& event) {
    // Handlers may add or remove monitors.
    const QList<Monitor> monitors = monitors_;
    // A modifier key can be seen in two ways, as FlagsChanged and as a plain key event. The type
    // test keeps mouse and wheel events out whatever their keyCode holds.
    const bool flags = isModifierKey(event.keyCode) &&
                       (event.type == EventType::KeyDown || event.type == EventType::KeyUp);
    for (const Monitor& m : monitors) {
        // A monitor whose mask has both bits is called twice for one key press, first with
        // FlagsChanged. The type is changed on a copy, so the key event itself and later monitors
        // still see KeyDown or KeyUp.
        if (flags && (m.mask & eventMaskBit(EventType::FlagsChanged))) {
            InputEvent changed = event;
            changed.type = EventType::FlagsChanged;
            if (!m.handler(changed)) return false;
        }
        if ((m.mask & eventMaskBit(event.type)) && !m.handler(event)) return false;
    }
    return true;
}

std::optional<InputEvent> LocalMonitors::convert(QEvent* event) const {
    InputEvent e;
    // Stamped with the loop's clock at the time of conversion, not with the time Qt's event
    // carries.
    e.timestamp = hub_->loop().now();
    auto place = [&](QPointF global) {
        // Qt's position may have fractions; toPoint rounds it to the nearest whole pixel before
        // the hub converts it into the two coordinate forms.
        const QPoint root = global.toPoint();
        e.location = hub_->screenOf(root);
        e.globalLocation = hub_->globalOf(root);
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(event);
            place(m->globalPosition());
            e.modifierFlags = modifierFlagsOf(m->modifiers());
            // Qt names no single button for a move, so the type comes from the buttons held down.
            // Left goes before right, and right before the rest: with left and right both held,
            // the move is a LeftMouseDragged with number 0.
            if (event->type() == QEvent::MouseMove) {
                const Qt::MouseButtons held = m->buttons();
                const Qt::MouseButton first = held & Qt::LeftButton    ? Qt::LeftButton
                                              : held & Qt::RightButton ? Qt::RightButton
                                                                       : Qt::MiddleButton;
                const ButtonTypes t = typesOf(first);
                // With nothing held, the choice above still falls to the middle button, so this
                // case has to be tested apart.
                e.type = held == Qt::NoButton ? EventType::MouseMoved : t.dragged;
                e.buttonNumber = held == Qt::NoButton ? 0 : t.number;
            } else {
                const ButtonTypes t = typesOf(m->button());
                e.type = event->type() == QEvent::MouseButtonPress ? t.down : t.up;
                e.buttonNumber = t.number;
                e.clickCount = 1;
            }
            return e;
        }
        case QEvent::Wheel: {
            const auto* w = static_cast<QWheelEvent*>(event);
            place(w->globalPosition());
            e.type = EventType::ScrollWheel;
            e.modifierFlags = modifierFlagsOf(w->modifiers());
            // Either sign is enough. The end of a gesture may come with no movement, and its phase
            // must still get through: it gives deltas of 0 and the phase ended.
            if (!w->pixelDelta().isNull() || w->phase() != Qt::NoScrollPhase) {
                // A touchpad (XInput 2.1 valuators): points, with the
                // gesture's phases.
                e.hasPreciseScrollingDeltas = true;
                e.scrollDeltaX = w->pixelDelta().x();
                e.scrollDeltaY = w->pixelDelta().y();
                e.phase = phaseOf(w->phase());
                if (w->phase() == Qt::ScrollMomentum) e.momentumPhase = EventPhase::changed;
                return e;
            }
            // 120 units are one line, one click of a wheel.
            e.scrollDeltaX = w->angleDelta().x() / 120.0;
            // The division is in floating point, so a wheel that reports parts of a click keeps
            // them: 30 units give 0.25, and -120 give -1.
            e.scrollDeltaY = w->angleDelta().y() / 120.0;
            return e;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* k = static_cast<QKeyEvent*>(event);
            // On Qt's xcb platform the native scan code is the X keycode, which the hub's key map
            // turns into the key code the monitors expect.
            const std::optional<int> code =
                hub_->keyMap().keyCode(xcb_keycode_t(k->nativeScanCode()));
            // A key the map does not know is not offered to the monitors, but its window still
            // receives it.
            if (!code) return std::nullopt;
            e.type = event->type() == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp;
            e.keyCode = *code;
            e.isRepeat = k->isAutoRepeat();
            e.modifierFlags = modifierFlagsOf(k->modifiers());
            return e;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace ordivo::x11
