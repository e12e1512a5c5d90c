#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The window finders: the palette with sample commands, windows and
// applications, and the window grid with six cards.
std::vector<View> findingViews();

}  // namespace ordivo::gallery
