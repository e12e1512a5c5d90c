/*
 * Runs work on the thread of `context_`: queued calls for `post`, QTimers for delayed and
 * repeating work. Each timer shares a state object with the handle given to the caller, and as a
 * child of `context_` it is destroyed with the loop.
 */
#include "platform/qt_main_loop.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/json.h"

namespace ordivo {

QtMainLoop::QtMainLoop() {
    clock_.start();
}

QtMainLoop::~QtMainLoop() = default;

double QtMainLoop::now() const {
    return clock_.nsecsElapsed() / 1e9;
}

double QtMainLoop::dateNow() const {
    return Json::referenceSeconds(QDateTime::currentDateTimeUtc());
}

void QtMainLoop::post(std::function<void()> work) {
    // A queued call on an object of the main thread runs there on a later turn,
    // whichever thread posts it.
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

TimerHandle QtMainLoop::after(double seconds, std::function<void()> work) {
    return schedule(seconds, false, std::move(work));
}

TimerHandle QtMainLoop::every(double seconds, std::function<void()> work) {
    return schedule(seconds, true, std::move(work));
}

TimerHandle QtMainLoop::schedule(double seconds, bool repeating, std::function<void()> work) {
    auto state = std::make_shared<TimerHandle::State>();
    auto* timer = new QTimer(&context_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    // Negative and non-finite delays become 0, and the cap of 2.0e9 ms, about 23 days, keeps the
    // value within an int; 0.25 s gives 250.
    timer->setInterval(static_cast<int>(std::min(ms, 2.0e9)));
    // The timer keeps the state alive: dropping the handle does not cancel.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, s = state, repeating, work]() {
        if (s->cancelled) {
            timer->deleteLater();
            return;
        }
        if (!repeating) {
            s->done = true;
            // `onCancel` holds the raw timer pointer, which must not be used once the timer is
            // deleted.
            s->onCancel = nullptr;
            // Deletion waits for the event loop, so this lambda and its `work` stay alive during
            // the call below.
            timer->deleteLater();
        }
        work();
    });
    state->onCancel = [timer]() {
        timer->stop();
        timer->deleteLater();
    };
    timer->start();
    return TimerHandle(state);
}

}  // namespace ordivo
