#pragma once

#include "platform/tools.h"

namespace ordivo {

// Whether the desktop asks for high contrast, where it publishes such a
// setting: GNOME's "high-contrast" (org.gnome.desktop.a11y.interface),
// read through the tools table's "gsettings". False where the table has no
// such program, the schema is missing or the answer is anything but true.
// Runs the program: read it when a view is made, not while painting.
bool desktopHighContrast(const Tools& tools);

}  // namespace ordivo
