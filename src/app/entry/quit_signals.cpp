/*
 * Carries a signal out of its handler through a non-blocking pipe, since a handler may call only
 * async-signal-safe functions such as write. The file-level write end ties the handler to the
 * instance that installed it: it is set before the handlers go in and cleared after they come out.
 */
#include "app/entry/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>

namespace ordivo {

namespace {

// The write end of the pipe, for the handler; -1 while none is installed.
volatile std::sig_atomic_t g_writeEnd = -1;

void onSignal(int signal) {
    // write can change errno under the interrupted code, so the value is put back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that is waiting to be read.
    const ssize_t written = ::write(g_writeEnd, &number, 1);
    (void)written;
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // A second instance stops here without a notifier, so its destructor leaves the first one's
    // handlers alone.
    if (g_writeEnd >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGHUP, &action, &previousHup_);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGHUP, &previousHup_, nullptr);
    notifier_.reset();
    g_writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::drain() {
    unsigned char numbers[16];
    ssize_t n = 0;
    // Once the pipe is empty the read returns -1 instead of blocking the loop.
    while ((n = ::read(pipe_[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i) Q_EMIT received(numbers[i]);
    }
}

}  // namespace ordivo
