#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The captures companion's shelf on its panel's glass: captures with their
// pictures, the two notices, the empty state, a hovered card, the downloads.
std::vector<View> shelfViews();

}  // namespace ordivo::gallery
