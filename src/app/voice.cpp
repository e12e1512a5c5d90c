#include "app/voice.h"

#include "platform/platform.h"

namespace ordivo {

VoiceController& VoiceController::shared() {
    static VoiceController instance;
    return instance;
}

void VoiceController::press() {
    if (listener_) {
        finish();
        return;
    }
    pressedAt_ = Platform::current().loop().now();
    // TODO(subsystem 11): clear the heard text and the undo list, enter the
    // listening phase, show the pill panel and start the speech listener.
    listener_ = true;
}

void VoiceController::finish() {
    // TODO(subsystem 11): stop the speech listener and act on what was heard.
    listener_ = false;
}

}  // namespace ordivo
