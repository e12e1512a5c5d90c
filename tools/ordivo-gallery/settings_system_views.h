#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The settings window's excluded applications, shortcuts and system cards,
// and the update line in each of its states.
std::vector<View> settingsSystemViews();

}  // namespace ordivo::gallery
