#pragma once

// Smooth scrolling for the wheel taps: the XInput 2.1 scroll valuators of a
// device turned into precise scroll events with phases. Pure, so that the
// rules can be checked without a server. Internal to src/platform/x11/.

#include <QHash>
#include <QList>
#include <QPointF>
#include <optional>

#include "platform/input.h"

namespace ordivo::x11 {

// One scroll class of a device: its valuator and how much of it makes one
// scroll unit (one emulated wheel click). A negative increment scrolls the
// other way.
struct ScrollValuator {
    int number = 0;
    double increment = 0;
    bool vertical = true;
};

// Points of precise scroll per scroll unit. With libinput, whose touchpad
// valuators count in pointer-motion units with a unit of 15, this makes the
// content follow the fingers one to one; for other drivers a unit is a line.
inline constexpr double kPointsPerScrollUnit = 15;
// A sequence of smooth motions ends after this long without one.
inline constexpr double kScrollQuietPeriod = 0.1;

// The valuator values of one raw motion, by valuator number.
using ValuatorValues = QHash<int, double>;

// The scroll deltas of one motion, in points, signed as the wheel's (up and
// left positive); none when the motion moved no scroll valuator.
std::optional<QPointF> scrollPoints(const QList<ScrollValuator>& axes,
                                    const ValuatorValues& values);

// Whether every scroll valuator the motion moved moved by whole units, as a
// mouse wheel's clicks do (a touchpad's fingers hardly ever).
bool wholeUnits(const QList<ScrollValuator>& axes, const ValuatorValues& values);

// The phases of a run of smooth motions: began on the first after a pause,
// changed for each, ended after the quiet period. While a run lasts, the
// wheel clicks the server emulates from it are the same movement again.
class SmoothScroll {
  public:
    bool active() const { return active_; }
    // The events of one motion: began (no deltas) then changed when it
    // starts a run, else changed alone.
    QList<InputEvent> motion(QPointF points);
    // The quiet period passed: the ended event, none when no run lasted.
    std::optional<InputEvent> quiet();
    // The tap's answer to the run's last event: whether it went on.
    void answered(bool passOn) { passOn_ = passOn; }
    // A wheel click from the grab: during a run, the server's emulation of
    // it, not counted again but passed on or swallowed as the run's last
    // event was; none outside a run, where the click is the tap's.
    std::optional<bool> emulatedClick() const;

  private:
    bool active_ = false;
    bool passOn_ = true;
};

}  // namespace ordivo::x11
