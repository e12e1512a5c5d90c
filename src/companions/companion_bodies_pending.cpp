/*
 * Gives the notes and tasks panels an empty widget, owned by the given parent, as their body.
 */
#include <QWidget>

#include "companions/companion_bodies.h"

namespace ordivo {

QWidget* makeNotesBody(AppState&, QWidget* parent) {
    return new QWidget(parent);
}

QWidget* makeTasksBody(AppState&, QWidget* parent) {
    return new QWidget(parent);
}

}  // namespace ordivo
