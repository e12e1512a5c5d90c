#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <optional>

#include "app/panels/floating_panel.h"
#include "finding/drawer_edge.h"
#include "platform/input.h"
#include "platform/main_loop.h"

namespace ordivo {

class AppState;
struct Screen;
class WindowDrawerView;

// The window drawer: a tall panel of window cards that slides in at the
// left or right edge of a monitor. Resting the pointer on an outer edge
// opens one that closes when the pointer wanders off; Ctrl+Alt+W opens one
// that stays until it is dismissed. Main thread.
class DrawerController : public QObject {
    Q_OBJECT
  public:
    // How long the pointer rests on an edge, or stays away from the open
    // drawer, before it opens or closes.
    static constexpr double dwell = 0.35;
    // The room around the drawer the pointer may wander in.
    static constexpr double leaveMargin = 40;
    static constexpr int slideMs = 180;
    static constexpr int panelLevel = 5;

    explicit DrawerController(AppState& state);
    ~DrawerController() override;

    // Installs the pointer monitor; later calls change nothing.
    void start();
    // Closes an open drawer, else opens one on the pointer's side of its
    // monitor that stays when the pointer leaves.
    void toggle();
    void open(const Screen& monitor, DrawerEdge::Side side, bool closesOnLeave);
    // Nothing when no drawer is open.
    void close();
    // The pointer moved to `at` (the monitor's handler).
    void mouseMoved(Point at);

    FloatingPanel* panel() const { return panel_; }
    WindowDrawerView* view() const;
    bool closesOnLeave() const { return closesOnLeave_; }
    // Where the open drawer comes to rest; its frame moves there during the slide.
    const Rect& restingFrame() const { return resting_; }
    // The slide of the open drawer; tests step it by setting its time.
    QVariantAnimation* slide() const { return slide_; }

  private:
    Point mouse() const;
    QList<Rect> frames() const;
    std::optional<DrawerEdge::Side> sideAtMouse() const;
    void dwellEnded(DrawerEdge::Side side);
    void pointerAway();
    bool outsideMargin(Point p) const;
    void slideIn(const Rect& start);
    void watchClicks();

    AppState& state_;
    QPointer<FloatingPanel> panel_;
    QPointer<QVariantAnimation> slide_;
    Rect resting_;
    bool closesOnLeave_ = false;
    TimerHandle dwellWork_;
    std::optional<DrawerEdge::Side> dwellSide_;
    TimerHandle leaveWork_;
    // Global monitors; 0 for none.
    Input::MonitorToken pointerMonitor_ = 0;
    Input::MonitorToken clickMonitor_ = 0;
    bool started_ = false;
};

}  // namespace ordivo
