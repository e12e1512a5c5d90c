#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The grid editor's controls: the edit toolbar in its modes, the template
// menu and the companion control, each over its own application state.
std::vector<View> editorControlViews();

}  // namespace ordivo::gallery
