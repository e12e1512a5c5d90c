#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// A strip screen with its edge arrows (at the start, in the middle with the
// pointer on the right arrow, at the end) and the curtain caught mid-slide.
std::vector<View> stripViews();

}  // namespace ordivo::gallery
