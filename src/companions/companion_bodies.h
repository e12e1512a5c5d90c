#pragma once

class QWidget;

namespace ordivo {

class AppState;

// The bodies of the notes and tasks companion panels, below the panel's header.
QWidget* makeNotesBody(AppState& state, QWidget* parent);
QWidget* makeTasksBody(AppState& state, QWidget* parent);

}  // namespace ordivo
