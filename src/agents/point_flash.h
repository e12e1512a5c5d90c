#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "platform/geometry.h"

namespace ordivo {

class FloatingPanel;

// A frame flashed around what a Super+Alt-click took (orange) or refused
// (grey), fading out on its own. Main thread.
namespace PointFlash {

// Seconds the frame takes to fade out; then its panel closes.
inline constexpr double duration = 0.7;
// Elements larger than this many square points flash as a small square at
// the click instead.
inline constexpr double largestArea = 240000;

// The orange of what was taken.
QColor takenColor();

// Frames `rect` (accessibility coordinates, points) grown by 4 points on
// every side, or a 40-point square at `click` when `rect` is too large.
// Returns the panel while it shows; it deletes itself once faded.
QPointer<FloatingPanel> show(const Rect& rect, Point click, bool blocked);

// The flashed frame before it is grown, in accessibility coordinates.
Rect flashedRect(const Rect& rect, Point click);

// The panel's content: a rounded 3-point border.
class FlashView final : public QWidget {
    Q_OBJECT
  public:
    explicit FlashView(QColor color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

// The fade of a shown flash panel, for tests and pictures; null once closed.
QVariantAnimation* fadeOf(FloatingPanel* panel);

}  // namespace PointFlash

}  // namespace ordivo
