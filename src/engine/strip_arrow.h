#pragma once

#include <QWidget>
#include <functional>

#include "style/hover_button.h"

namespace ordivo {

// The round glass button at a strip screen's edge that steps to the
// previous (direction -1) or next (+1) window. Faint at rest; under the
// pointer it lights up in the accent colour and grows a little.
class StripArrow final : public HoverButton {
    Q_OBJECT
  public:
    static constexpr int side = 44;

    StripArrow(int direction, std::function<void()> action, QWidget* parent = nullptr);

    int direction() const { return direction_; }

    // The look at a hover amount: opacity 0.6 → 1, scale 1 → 1.08.
    static double opacity(double hover);
    static double scale(double hover);
    static QString symbol(int direction);
    static QString tooltip(int direction);

    QSize sizeHint() const override { return QSize(side, side); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int direction_;
};

}  // namespace ordivo
