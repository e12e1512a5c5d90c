#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The bars over slots: the tab bar collapsed and expanded, the strip bar
// collapsed and expanded, and the terminal header, each over the top of a
// window as they stand on the desktop.
std::vector<View> barViews();

}  // namespace ordivo::gallery
