#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The question bubble's card in its states.
std::vector<View> bubbleViews();

}  // namespace ordivo::gallery
