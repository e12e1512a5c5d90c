#pragma once

#include <QWidget>
#include <functional>

#include "style/tween.h"

namespace ordivo {

// A small clickable widget whose look follows the pointer: a hover amount
// that runs 0 → 1 on the snappy motion while the pointer is over it, and an
// action run by a left click released inside it. Subclasses paint.
class HoverButton : public QWidget {
    Q_OBJECT
  public:
    explicit HoverButton(std::function<void()> action, QWidget* parent = nullptr);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    // 0 → 1 as the hover look comes in.
    const Tween<double>& hover() const { return hover_; }
    void click() const {
        if (action_) action_();
    }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void()> action_;
    bool hovered_ = false;
    Tween<double> hover_;
};

}  // namespace ordivo
