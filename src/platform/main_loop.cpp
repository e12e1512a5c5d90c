/*
 * Cancels scheduled work through state shared by handle copies, running the cleanup callback at
 * most once.
 */
#include "platform/main_loop.h"

namespace ordivo {

void TimerHandle::cancel() {
    if (!state_ || state_->cancelled) return;
    state_->cancelled = true;
    if (auto onCancel = std::move(state_->onCancel)) onCancel();
}

bool TimerHandle::active() const {
    return state_ && !state_->cancelled && !state_->done;
}

}  // namespace ordivo
