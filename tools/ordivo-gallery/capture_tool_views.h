#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// What the capture tools make of a screenshot: its framed copy, and the
// picture pinned in its floating panel with words selected.
std::vector<View> captureToolViews();

}  // namespace ordivo::gallery
