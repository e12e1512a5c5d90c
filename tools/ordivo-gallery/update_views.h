#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The menu panel's update card in each phase of an install.
std::vector<View> updateViews();

}  // namespace ordivo::gallery
