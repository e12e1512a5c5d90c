#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The ways into the application: the status item (panel and tray icon) on
// light and dark bars, and every symbol beside its filled form.
std::vector<View> entryViews();

}  // namespace ordivo::gallery
