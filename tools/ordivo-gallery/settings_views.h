#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The settings window scrolled to its top and its bottom, and its monitors
// and appearance cards on their own.
std::vector<View> settingsViews();

}  // namespace ordivo::gallery
