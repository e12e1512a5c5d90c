#pragma once

#include <vector>

#include "views.h"

namespace ordivo::gallery {

// The grid editor over a screen with a 2 x 2 layout, in grid and windows mode.
std::vector<View> editorViews();

// The sample applications (an editor, a browser, a terminal, mail, music …),
// installed with their icons on the gallery's simulated desktop; once.
void installSampleApps();
// Where the sample application of that name is installed.
QString sampleAppLocation(const QString& name);

}  // namespace ordivo::gallery
