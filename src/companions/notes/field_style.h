#pragma once

class QScrollArea;
class QWidget;

namespace ordivo {

// The ink of the notes' and tasks' text fields: primary text, tertiary
// placeholder, the accent behind a selection, on no background of its own.
void applyFieldInk(QWidget* field);

// A vertical scroll area that shows only its content: no frame, no
// background, no scroll bars (the wheel still scrolls).
QScrollArea* makeQuietScrollArea(QWidget* content, QWidget* parent);

}  // namespace ordivo
