#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The companion panels beside a slot's window: the window grid, the
// captures shelf while it is still empty, notes and tasks.
std::vector<View> companionViews();

}  // namespace ordivo::gallery
