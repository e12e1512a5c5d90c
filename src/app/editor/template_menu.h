#pragma once

#include "app/screens.h"
#include "style/glass_button.h"

namespace ordivo {

class AppState;
class GlassMenu;

// The "Plantilla" menu button: lays one screen out by a grid template. Each
// item shows the template's label and a miniature of its slots.
class TemplateMenu : public GlassButton {
    Q_OBJECT
  public:
    TemplateMenu(AppState& state, const Screen& screen, QWidget* parent = nullptr);

    const Screen& screen() const { return screen_; }
    // The screen moved to another desktop or was listed again.
    void setScreen(const Screen& screen) { screen_ = screen; }
    GlassMenu* glassMenu() const { return menu_; }

  private:
    AppState& state_;
    Screen screen_;
    GlassMenu* menu_;
};

}  // namespace ordivo
