#pragma once

// Local monitors: events meant for this application's own windows, seen
// through a Qt event filter before the windows handle them. Internal to
// src/platform/x11/.

#include <QList>
#include <QObject>
#include <memory>

#include "platform/input.h"

namespace ordivo::x11 {

class InputHub;

class LocalMonitors final : public QObject {
  public:
    explicit LocalMonitors(std::shared_ptr<InputHub> hub);
    ~LocalMonitors() override;
    void add(Input::MonitorToken token, EventMask mask, Input::LocalHandler handler);
    void remove(Input::MonitorToken token);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Monitor {
        Input::MonitorToken token;
        EventMask mask;
        Input::LocalHandler handler;
    };
    std::optional<InputEvent> convert(QEvent* event) const;
    // False when a handler swallowed it.
    bool run(const InputEvent& event);

    std::shared_ptr<InputHub> hub_;
    QList<Monitor> monitors_;
    bool installed_ = false;
};

}  // namespace ordivo::x11
