#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "style/look.h"
#include "style/tween.h"

class QPainter;

namespace ordivo {

class AppState;

// A drag of one divider, step by step: every step moves the boundary in the
// active workspace and saves it, and brings the engine's bookkeeping and the
// companion panels in line; the windows follow when the drag ends.
class DividerDrag {
  public:
    // `translation` is the pointer's travel since the drag began, in screen
    // points (y down); `divider` is the boundary as last drawn.
    void change(AppState& state, const Screen& screen, const ScreenLayout::Divider& divider,
                QSizeF canvas, QPointF translation);
    void end(AppState& state);

    // The boundary's position when the drag began; none between drags.
    std::optional<double> dragStart() const { return dragStart_; }

  private:
    std::optional<double> dragStart_;
};

// The band over one boundary between slots in grid mode. The widget is the
// area that takes the pointer, shows the resize cursor and runs the drag;
// the canvas paints its bar and grip (`paint`), under the tiles' controls.
class DividerHandle : public QWidget {
    Q_OBJECT
  public:
    // A drag starts after this much pointer travel.
    static constexpr qreal dragThreshold = 1;

    DividerHandle(AppState& state, QWidget* canvas);

    // Takes the divider as the canvas draws it now, and moves to its band.
    void set(const ScreenLayout::Divider& divider, const Screen& screen, QSizeF canvas);
    const ScreenLayout::Divider& divider() const { return divider_; }

    // Hovered or dragged.
    bool active() const { return hovering_ || drag_.dragStart().has_value(); }
    const DividerDrag& drag() const { return drag_; }
    Tween<double>& activeTween() { return active_; }

    // "División vertical" or "División horizontal".
    static QString accessibleLabel(ScreenLayout::Axis axis);

    // Draw the bar and the grip, in the canvas's coordinates. The canvas
    // draws every bar before any grip, so crossing bars pass under the grips.
    void paintBar(QPainter& painter, const Look::Palette& palette) const;
    void paintGrip(QPainter& painter, const Look::Palette& palette) const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

  private:
    void syncActive();

    AppState& state_;
    ScreenLayout::Divider divider_;
    Screen screen_;
    QSizeF canvas_;
    bool hovering_ = false;
    std::optional<QPointF> pressedAt_;  // global, while the button is down
    bool dragging_ = false;
    DividerDrag drag_;
    Tween<double> active_;
};

}  // namespace ordivo
