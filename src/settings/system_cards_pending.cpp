#include <QWidget>

#include "settings/settings_cards.h"

namespace ordivo {

// TODO(subsystem 13): the excluded applications, shortcuts and system
// cards; until they land the column leaves their places empty.
QWidget* makeExcludedAppsCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

QWidget* makeShortcutsCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

QWidget* makeSystemCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

}  // namespace ordivo
