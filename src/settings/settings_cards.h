#pragma once

class QWidget;

namespace ordivo {

class AppState;

// The eight cards of the settings column, each made as one widget. The
// column shows them in the order workspaces, monitors, excluded
// applications, appearance, captures, shortcuts, clipboard, system.
QWidget* makeWorkspacesCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeMonitorsCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeExcludedAppsCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeAppearanceCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeCapturesCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeShortcutsCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeClipboardCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeSystemCard(AppState& state, QWidget* parent = nullptr);

}  // namespace ordivo
