#pragma once

// How RealPlatform reaches the X11 backend without seeing any X11 header.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/desktop_switching.h"
#include "platform/desktops.h"
#include "platform/displays.h"
#include "platform/executor.h"
#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"
#include "platform/screen_capture.h"
#include "platform/window_server.h"

namespace ordivo::x11 {

struct Services {
    std::unique_ptr<Accessibility> ax;
    std::unique_ptr<WindowServer> windowServer;
    std::unique_ptr<Desktops> desktops;
    std::unique_ptr<Applications> apps;
    // None when the input connection cannot be set up.
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<Input> input;
    std::unique_ptr<DesktopSwitching> desktopSwitching;
    // Owns the connections; the services above hold on to it too.
    std::shared_ptr<void> backend;
};

// The X11 services when Qt runs on xcb and the X server can be reached;
// none otherwise, with the reason in `reason` (a Spanish sentence). A
// missing window manager is no reason: the services then report that they
// are not trusted until one appears.
// `hiddenRecord` is the file where the services record the windows they
// take off the screen (see HiddenWindows).
std::optional<Services> makeServices(MainLoop& loop, NotificationCenter& workspace, bool fence,
                                     const QString& hiddenRecord, QString* reason);

// Gives back every window the services above (`backend` is theirs) took off
// the screen: the application is ending. Nothing without them.
void giveBackHiddenWindows(const std::shared_ptr<void>& backend);

// Pictures of windows and displays beside the services above (`backend` is
// theirs); none without them or when the display cannot be opened again.
std::unique_ptr<ScreenCapture> makeScreenCapture(const std::shared_ptr<void>& backend,
                                                 MainLoop& loop, Executor& executor,
                                                 const Displays& displays);

// The process of the client that owns the CLIPBOARD selection now, for the
// services above (`backend` is theirs); an empty function without them.
std::function<std::optional<std::int32_t>()> clipboardOwner(const std::shared_ptr<void>& backend);

}  // namespace ordivo::x11
