#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The Lumbra drop panel in each of its states.
std::vector<View> lumbraViews();

}  // namespace ordivo::gallery
