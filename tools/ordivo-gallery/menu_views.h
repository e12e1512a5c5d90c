#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The menu panel with sample workspaces and monitors: with one and with
// several workspaces, with an update waiting, and without the permission.
std::vector<View> menuViews();

}  // namespace ordivo::gallery
