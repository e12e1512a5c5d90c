#pragma once

#include <QList>
#include <QRegion>
#include <memory>
#include <optional>

#include "platform/geometry.h"
#include "platform/notifications.h"

namespace ordivo {

class AppState;
class FloatingPanel;

// A thin blue frame around the focused window of the frontmost
// application, drawn by a click-through panel that floats over every desktop
// and never takes the focus. Follows the window whenever someone asks for a
// placement: AppState, the window engine and the strip controller call
// `refresh()`, and activating, hiding, unhiding or quitting an application or
// switching desktops asks by itself. Its corners follow those of the window
// system's frames: rounded by 16 points by default, square on X11.
class FocusBorderController final {
  public:
    explicit FocusBorderController(AppState& state);
    ~FocusBorderController();
    FocusBorderController(const FocusBorderController&) = delete;
    FocusBorderController& operator=(const FocusBorderController&) = delete;

    // Asks for a placement on the next turn of the main loop; any number of
    // calls within one turn place the border once.
    void refresh();

    // The panel's frame, in screen coordinates, for a window's frame in
    // accessibility coordinates: the window flipped and grown by the border's
    // width on every side, so the border covers exactly that margin.
    static Rect borderFrame(const Rect& axWindowFrame);
    static constexpr double borderWidth = 2;
    static constexpr double cornerRadius = 16;
    // The radius of the border's outer edge around a window whose frame has
    // corners of `frameRadius` (the window system's; square is 0), so the
    // border hugs the frame's corners: the frame's radius grown by the
    // border's width, square around a square frame, and `cornerRadius`
    // where the window system does not say.
    static double outerRadius(std::optional<double> frameRadius);
    // The radius the border is drawn with on this window system.
    double radius() const { return radius_; }
    // What the border paints in a panel of `size` with an outer corner
    // radius of `radius`: a ring `borderWidth` wide.
    static QRegion outline(const QSize& size, double radius);

    const FloatingPanel& panel() const { return *panel_; }

  private:
    // Shows, moves or hides the panel.
    void place();
    // Where the border goes now; none when it must not show.
    std::optional<Rect> target() const;

    AppState& state_;
    double radius_;
    std::unique_ptr<FloatingPanel> panel_;
    bool queued_ = false;
    // Where the panel was last put while shown: an unchanged target leaves
    // the panel alone (no repaint, no reshaping, no restacking).
    std::optional<Rect> placed_;
    QList<NotificationCenter::Token> observers_;
    // Lets a placement queued for a later turn see that the controller is gone.
    std::shared_ptr<FocusBorderController*> self_;
};

}  // namespace ordivo
