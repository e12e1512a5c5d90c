#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The notes and tasks companions on their panel's glass: the list of notes,
// the editor, and the task list.
std::vector<View> notesViews();

}  // namespace ordivo::gallery
