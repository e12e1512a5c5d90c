#pragma once

#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

namespace ordivo {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main loop, so that
// `main` can end the event loop the ordinary way: a session logout sends
// SIGTERM, a closed terminal SIGHUP, and quitting through the loop lets
// everything that waits for the end of the application (the engine writing
// its slots back, the hidden windows given back) run before exit.
//
// The handlers write the signal's number into a pipe; a socket notifier reads
// it on the main thread. One instance at a time; destroying it puts the
// previous handlers back.
class QuitSignals final : public QObject {
    Q_OBJECT
  public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether the handlers are in place (the pipe could be made).
    bool installed() const { return notifier_ != nullptr; }

  Q_SIGNALS:
    // On the main thread, once for every signal received.
    void received(int signal);

  private:
    void drain();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    struct sigaction previousHup_ {};
};

}  // namespace ordivo
