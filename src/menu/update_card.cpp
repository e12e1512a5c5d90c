#include "menu/update_card.h"

#include "menu/updater.h"

namespace ordivo {

// TODO(subsystem 4): the title, notes, failure line and install button.
UpdateCard::UpdateCard(Updater& updater, QWidget* parent) : QWidget(parent), updater_(updater) {
    (void)updater_;
}

}  // namespace ordivo
