#pragma once

#include <QFont>

class QColor;
class QLabel;
class QScrollArea;
class QString;
class QWidget;

namespace ordivo {

// The ink of text fields on glass: primary text, tertiary
// placeholder, the accent behind a selection, on no background of its own.
void applyFieldInk(QWidget* field);

// A vertical scroll area that shows only its content: no frame, no
// background, no scroll bars (the wheel still scrolls).
QScrollArea* makeQuietScrollArea(QWidget* content, QWidget* parent);

// A line of text in the system font on no background of its own.
QLabel* makeInkLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                     QWidget* parent);

}  // namespace ordivo
