#pragma once

#include <QUuid>
#include <QWidget>

namespace ordivo {

class AppState;

// The round control in a tile's top-right corner: a "+" menu that docks a
// companion in the slot or beside it, or an "xmark" that closes the one
// there is. 34 x 34 points; it grows on hover, so its tile leaves it room.
class CompanionMenu : public QWidget {
    Q_OBJECT
  public:
    CompanionMenu(AppState& state, const QUuid& slotId, QWidget* parent = nullptr);

  private:
    AppState& state_;
    QUuid slotId_;
};

}  // namespace ordivo
