#include "app/editor/companion_menu.h"

#include "app/app_state.h"

namespace ordivo {

CompanionMenu::CompanionMenu(AppState& state, const QUuid& slotId, QWidget* parent)
    : QWidget(parent), state_(state), slotId_(slotId) {
    setFixedSize(34, 34);
}

}  // namespace ordivo
