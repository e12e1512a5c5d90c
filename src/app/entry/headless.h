#pragma once

namespace ordivo {

// Called before the application object exists. With no display to open
// (neither DISPLAY nor WAYLAND_DISPLAY set) and no platform chosen by the
// user (QT_QPA_PLATFORM), Qt would abort looking for one; run on the
// offscreen platform instead and say so in one line on stderr. Returns
// whether it did.
bool fallBackToOffscreenWithoutDisplay();

}  // namespace ordivo
