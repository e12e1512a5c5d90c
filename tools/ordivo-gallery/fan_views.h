#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The clip fan: its cards for each kind of clip, a search, and no match.
std::vector<View> fanViews();

}  // namespace ordivo::gallery
