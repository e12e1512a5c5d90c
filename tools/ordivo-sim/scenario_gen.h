#pragma once

#include <QJsonObject>

namespace ordivo::sim {

// A large scenario for the window engine, in the format of README.md: three
// monitors (a 3 × 3 grid, a 5 × 2 grid and a strip), `apps` applications
// with `perApp` windows each, every window waited for by name in a slot.
// Most applications run at start; the rest launch during the run, some
// windows are moved away, one is dragged with Shift into another slot and
// a few applications open a new window. Runs until the last delayed claim
// sweep has passed.
QJsonObject generateScenario(int apps, int perApp);

// A long strip for the strip's pictures: one 2560 × 1440 monitor at scale 2
// whose one slot is a strip of every window of `apps` applications with
// `perApp` windows each, all running at start, then a Control-Option wheel
// step a second for a minute, fifteen one way, fifteen back, and again.
QJsonObject generateStripScenario(int apps, int perApp);

}  // namespace ordivo::sim
