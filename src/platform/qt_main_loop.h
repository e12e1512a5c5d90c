#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "platform/main_loop.h"

namespace ordivo {

// The production main loop on Qt's event loop. Must be created on the thread
// that runs the QCoreApplication.
class QtMainLoop final : public MainLoop {
  public:
    QtMainLoop();
    ~QtMainLoop() override;

    double now() const override;
    double dateNow() const override;
    void post(std::function<void()> work) override;
    TimerHandle after(double seconds, std::function<void()> work) override;
    TimerHandle every(double seconds, std::function<void()> work) override;

  private:
    TimerHandle schedule(double seconds, bool repeating, std::function<void()> work);

    QObject context_;
    QElapsedTimer clock_;
};

}  // namespace ordivo
