#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The settings' workspaces card with its two editors, and the captures and
// clipboard cards, each on its own in the settings window's column width.
std::vector<View> settingsWorkspaceViews();

}  // namespace ordivo::gallery
