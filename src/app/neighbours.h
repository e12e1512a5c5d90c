#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/screens.h"
#include "engine/native/instant_spaces.h"
#include "menu/onboarding.h"
#include "menu/updater.h"

// The process-wide services of features built elsewhere that start-up and
// the settings observer call. Each is the interface its feature offers; until
// the feature lands, its calls do nothing.
namespace ordivo {

namespace DevSnapshot {
// TODO(subsystem 4): with ORDIVO_SNAPSHOT set, schedule the demo state and
// the pictures of the titled windows.
inline void scheduleIfRequested() {}
}  // namespace DevSnapshot

class KeySounds {
  public:
    static KeySounds& shared() {
        static KeySounds instance;
        return instance;
    }
    // TODO(subsystem 4): re-read the key-sound settings and (un)install the monitors.
    void refresh() {}
};

class ClipHistory {
  public:
    static ClipHistory& shared() {
        static ClipHistory instance;
        return instance;
    }
    // TODO(subsystem 8): start or stop the pasteboard polling per "clipHistory".
    void refresh() {}
};

// The local agent server.
class OrdivoMCP {
  public:
    static OrdivoMCP& shared() {
        static OrdivoMCP instance;
        return instance;
    }
    // TODO(subsystem 9): start or stop the listener per "mcpServer".
    void refresh() {}
};

// The Command-Option-click pointer.
class PointerController {
  public:
    static PointerController& shared() {
        static PointerController instance;
        return instance;
    }
    // TODO(subsystem 9): create the click tap once the permission is granted.
    void start() {}
};

// The focus coach; the menu-bar label shows the remaining time of a block.
class FocusController {
  public:
    static FocusController& shared() {
        static FocusController instance;
        return instance;
    }
    // TODO(subsystem 10): the running work block; none while none runs.
    std::optional<double> remaining() const { return std::nullopt; }
    // TODO(subsystem 10): open or close the coach's panel.
    void toggle() {}
};

}  // namespace ordivo
