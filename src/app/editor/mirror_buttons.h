#pragma once

#include <QWidget>

#include "app/screens.h"

namespace ordivo {

class AppState;
class GlassButton;

// Two icon buttons that mirror one screen's grid, left to right and top to
// bottom.
class MirrorButtons : public QWidget {
    Q_OBJECT
  public:
    static constexpr int spacing = 6;

    MirrorButtons(AppState& state, const Screen& screen, QWidget* parent = nullptr);

    const Screen& screen() const { return screen_; }
    void setScreen(const Screen& screen) { screen_ = screen; }
    GlassButton* leftRight() const { return leftRight_; }
    GlassButton* upDown() const { return upDown_; }

  private:
    AppState& state_;
    Screen screen_;
    GlassButton* leftRight_;
    GlassButton* upDown_;
};

}  // namespace ordivo
