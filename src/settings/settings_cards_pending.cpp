#include <QWidget>

#include "settings/settings_cards.h"

namespace ordivo {

// TODO(subsystem 13): the workspaces, captures and clipboard cards; until
// they land the column leaves their places empty.
QWidget* makeWorkspacesCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

QWidget* makeCapturesCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

QWidget* makeClipboardCard(AppState& state, QWidget* parent) {
    (void)state;
    return new QWidget(parent);
}

}  // namespace ordivo
