#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The grid editor over a screen with a 2 x 2 layout, in grid and windows mode.
std::vector<View> editorViews();

}  // namespace ordivo::gallery
