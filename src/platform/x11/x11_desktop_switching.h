#pragma once

// Desktop switching on X11 (see desktop_switching.h for the mapping).
// Internal to src/platform/x11/.

#include <QList>
#include <QSocketNotifier>
#include <memory>

#include "platform/desktop_switching.h"
#include "platform/x11/x11_input_hub.h"
#include "platform/x11/x11_switch_rules.h"

namespace ordivo::x11 {

class X11DesktopSwitching final : public DesktopSwitching {
  public:
    explicit X11DesktopSwitching(std::shared_ptr<InputHub> hub);
    ~X11DesktopSwitching() override;

    bool postSwitch(DesktopDirection direction) override;
    bool installKeySource(const QString& threadName, KeyHandler handler) override;
    void setKeyCombinations(const QList<KeyCombination>& keys) override;
    bool installGestureSource(const QString& threadName, GestureHandler handler) override;
    bool startTouchFrames(FrameHandler handler) override;
    void stopTouchFrames() override;

  private:
    bool openGestureConnection();
    // The slave devices that make swipe gestures.
    QList<std::uint16_t> gestureDevices();
    void selectGestures(bool on);
    void readGestures();

    std::shared_ptr<InputHub> hub_;
    // The keys' grabs report to it on the main loop.
    std::shared_ptr<KeyHandler> keyHandler_ = std::make_shared<KeyHandler>();
    QList<std::shared_ptr<Grab>> grabs_;
    bool gestureSource_ = false;

    // A connection of its own for the desktop requests and the gestures
    // (XInput 2.4 must be asked for per client), opened at first use.
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint8_t xiOpcode_ = 0;  // 0: the server offers no gestures
    xcb_atom_t desktopLayout_ = XCB_NONE;
    FrameHandler frames_;
    SwipeFrames swipes_;
};

}  // namespace ordivo::x11
