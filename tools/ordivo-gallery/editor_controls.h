#pragma once

#include <vector>

#include "app/screens.h"
#include "views.h"

namespace ordivo::gallery {

// The one monitor of the pictures that build an application state.
Screen galleryScreen();

// The grid editor's controls: the edit toolbar in its modes, the template
// menu and the companion control, each over its own application state.
std::vector<View> editorControlViews();

}  // namespace ordivo::gallery
