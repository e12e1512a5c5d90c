#pragma once

#include <QUuid>
#include <QWidget>

#include "app/editor/companion_menu_model.h"
#include "style/tween.h"

namespace ordivo {

class AppState;
class GlassMenu;
class ScaleEffect;

// The round control in a tile's top-right corner: a "+" menu that docks a
// companion in the slot or beside it, or an "xmark" that closes the one
// there is. 34 x 34 points; it grows on hover, so its tile leaves it room.
class CompanionMenu : public QWidget {
    Q_OBJECT
  public:
    static constexpr int side = 34;
    static constexpr qreal glyphPoints = 14;
    static constexpr qreal hoverScale = 1.12;

    CompanionMenu(AppState& state, const QUuid& slotId, QWidget* parent = nullptr);

    const CompanionMenuModel& model() const { return model_; }
    // The "+" menu (shown only while nothing is docked).
    GlassMenu* menu() const { return menu_; }
    bool hovered() const { return hovered_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildMenu();
    // Follows the library: the glyph, help text and name.
    void refresh();
    void activate();
    void setHovered(bool hovered);
    void step(double hover);

    AppState& state_;
    CompanionMenuModel model_;
    GlassMenu* menu_;
    bool hovered_ = false;
    Tween<double> hover_;  // 0 → 1 as the hover look comes in
    ScaleEffect* effect_;
};

}  // namespace ordivo
