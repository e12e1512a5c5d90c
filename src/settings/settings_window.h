#pragma once

class QWidget;

namespace ordivo {
class AppState;
}

// The settings window: an ordinary window of the desktop, titled "Ajustes",
// holding the settings view. One per application state, made at the first
// `show` and kept until that state goes; closing it (its close button or
// Escape) only hides it.
namespace ordivo::SettingsWindow {

// Shows the window, raised and focused: the one already made when there is
// one (where it was left), else a new one centred on the main screen.
void show(AppState& state);

// The window's height: the column's full height, or what the main
// screen's free area leaves for it below the window's frame.
int fittedHeight();

// The window; none before the first `show`.
QWidget* window();

}  // namespace ordivo::SettingsWindow
