#pragma once

class QWidget;

namespace ordivo {

class AppState;

// The settings cards that edit the workspaces, the captures and the
// clipboard history, each made as one widget for the settings column.
QWidget* makeWorkspacesCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeCapturesCard(AppState& state, QWidget* parent = nullptr);
QWidget* makeClipboardCard(AppState& state, QWidget* parent = nullptr);

}  // namespace ordivo
