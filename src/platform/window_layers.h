#pragma once

// Layers of the window server's list that tell a kind of window.
namespace ordivo::WindowLayers {

// The desktop's own panels and docks (on X11 the windows of type
// _NET_WM_WINDOW_TYPE_DOCK): bars of the desktop, not of an application.
inline constexpr int desktopPanel = 25;

}  // namespace ordivo::WindowLayers
