#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The focus coach: its faces, planner, status, nudge, check-in, week card
// and menu row, each from a coach driven on the simulated desktop.
std::vector<View> focusViews();

}  // namespace ordivo::gallery
