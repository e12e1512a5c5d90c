#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <functional>
#include <memory>
#include <utility>

#include "platform/geometry.h"
#include "platform/main_loop.h"

namespace ordivo {

class FloatingPanel;
class StripCurtainView;

// A click-through panel over a strip while it moves: one tile per window
// (its last picture, or its application's icon on a dark tile) on a track
// laid out like the strip, over a picture of the desktop behind it. The
// real windows jump to their places behind it; only the track moves. Every
// animation runs on the main loop's clock, so a virtual clock drives it.
class StripCurtain {
  public:
    struct Item {
        double x = 0;      // left edge on the track, points
        double width = 0;  // points
        QImage image;      // null: the icon tile
        QIcon icon;
    };

    // The track spring: mass 1, stiffness 380, damping 38, cut at 0.55 s.
    static double slideDuration();
    // Where the track stands `t` seconds into a slide from `from` to `to`.
    static double slidePosition(double from, double to, double t);
    // The least and the greatest offsets the track passes on such a slide,
    // the spring's overshoot included.
    static std::pair<double, double> slideReach(double from, double to);
    static constexpr double fadeDuration = 0.14;

    // Shows the panel at `frame` (screen coordinates) with the track at
    // `offset`.
    StripCurtain(const Rect& frame, QList<Item> items, const QImage& background, double offset);
    ~StripCurtain();
    StripCurtain(const StripCurtain&) = delete;
    StripCurtain& operator=(const StripCurtain&) = delete;

    // Springs the track to `offset` from where it stands; `done` runs on a
    // later turn of the loop once it arrived.
    void animate(double offset, std::function<void()> done);
    // Puts the track at `offset` at once, stopping a slide.
    void setOffset(double offset);
    // The offset the track shows now.
    double offset() const { return offset_; }
    // New pictures by tile index (indices past the tiles are ignored), and
    // the backdrop unless `background` is null; none once ordered out.
    void update(const QHash<int, QImage>& images, const QImage& background);
    // Fades the panel out, orders it out, then runs `done` on a later turn.
    void fadeOut(std::function<void()> done);
    // Orders the panel out at once, for good: it lets go of its pictures.
    void orderOut();

    bool shown() const;
    double opacity() const { return opacity_; }
    bool sliding() const { return slide_.active(); }
    const QList<Item>& items() const { return items_; }
    const QImage& background() const { return background_; }
    const FloatingPanel& panel() const { return *panel_; }

  private:
    void redraw();

    std::unique_ptr<FloatingPanel> panel_;
    StripCurtainView* view_ = nullptr;
    QList<Item> items_;
    QImage background_;
    double offset_ = 0;
    double opacity_ = 1;
    bool out_ = false;
    TimerHandle slide_;
    TimerHandle fade_;
};

}  // namespace ordivo
