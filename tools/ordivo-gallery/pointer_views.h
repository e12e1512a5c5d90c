#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The pointer's marks on a window capture and the frame it flashes.
std::vector<View> pointerViews();

}  // namespace ordivo::gallery
