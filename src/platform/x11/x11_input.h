#pragma once

// Hot keys and input on the X11 backend's input connection (see hotkeys.h
// and input.h for what they do and what X11 cannot give). Internal to
// src/platform/x11/.

#include <QList>
#include <QSet>
#include <memory>

#include "platform/hotkeys.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/x11/x11_input_hub.h"
#include "platform/x11/x11_input_scroll.h"

class QObject;

namespace ordivo::x11 {

class X11HotKeys final : public HotKeys {
  public:
    X11HotKeys(std::shared_ptr<InputHub> hub, MainLoop& loop);
    ~X11HotKeys() override;
    void setHandler(Handler handler) override;
    HotKeyRegistration registerHotKey(std::uint32_t id, std::uint32_t keyCode,
                                      std::uint32_t modifiers) override;
    int unregisterHotKey(HotKeyRef ref) override;

  private:
    struct Registered {
        HotKeyRef ref;
        std::uint32_t id = 0;
        std::shared_ptr<Grab> grab;
    };
    std::shared_ptr<InputHub> hub_;
    MainLoop& loop_;
    // Shared with the grabs' handlers, which post to the loop.
    std::shared_ptr<Handler> handler_ = std::make_shared<Handler>();
    QList<Registered> keys_;
    std::uint64_t next_ = 1;
};

class LocalMonitors;

class X11Input final : public Input {
  public:
    explicit X11Input(std::shared_ptr<InputHub> hub);
    ~X11Input() override;

    MonitorToken addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    MonitorToken addLocalMonitor(EventMask mask, LocalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    bool canCreateEventTaps() const override { return true; }
    bool canSwallowEvents() const override { return false; }
    bool canModifyEvents() const override { return false; }
    std::unique_ptr<EventTap> createEventTap(const EventTapOptions& options,
                                             TapCallback callback) override;
    Point mouseLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
    std::uint64_t modifierFlags() const override;
    void warpCursor(Point global) override;
    void associateMouseAndCursor(bool) override {}
    void postEvent(const InputEvent& event) override;
    bool setPointerBarriers(const QList<PointerBarrier>& barriers) override;
    bool hasBottomDock() override;

    // Used by the taps: a listen-only tap is a monitor of its own.
    struct Watcher {
        EventMask mask = 0;
        std::function<void(const InputEvent&)> handler;
        bool enabled = true;
    };
    // A wheel tap's smooth scrolling, from the raw motion of scroll valuators.
    struct SmoothWatch {
        std::uint64_t modifiers = 0;
        TapCallback callback;
        bool listenOnly = false;
        bool enabled = true;
        SmoothScroll phases;
        TimerHandle quiet;
    };

  private:
    void raw(const xcb_generic_event_t* e);
    void deliverMotion();
    void deliver(InputEvent event);
    void updateSelection();
    std::unique_ptr<EventTap> grabTap(const EventTapOptions& options, TapCallback callback);
    void smoothMotion(const xcb_generic_event_t* e);
    const QList<ScrollValuator>& scrollAxes(int device);
    void smoothEvent(const std::shared_ptr<SmoothWatch>& w, InputEvent event);
    void quietLater(const std::shared_ptr<SmoothWatch>& w);

    std::shared_ptr<InputHub> hub_;
    QHash<MonitorToken, std::shared_ptr<Watcher>> global_;
    // Listen-only taps, owned by the taps.
    QList<std::weak_ptr<Watcher>> taps_;
    // Wheel taps, owned by the taps.
    QList<std::weak_ptr<SmoothWatch>> smooth_;
    // The scroll classes of the devices seen, while raw events are selected.
    QHash<int, QList<ScrollValuator>> axes_;
    std::unique_ptr<LocalMonitors> local_;
    MonitorToken next_ = 1;
    bool motionPending_ = false;
    // Buttons down as the raw events tell (bit 0 left, 1 right, 2 middle).
    std::uint32_t buttons_ = 0;
    // Keys down as the raw events tell, by X key code. Raw key events carry
    // no repeat flag, and the server's automatic repeat sends presses
    // without releases: a press of a key already down is a repeat.
    QSet<std::uint32_t> keysDown_;
    bool selected_ = false;
};

}  // namespace ordivo::x11
