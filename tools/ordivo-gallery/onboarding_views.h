#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The first-run guide at each of its steps and states.
std::vector<View> onboardingViews();

}  // namespace ordivo::gallery
