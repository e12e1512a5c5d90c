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

}  // namespace ordivo
