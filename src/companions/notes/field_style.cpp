/*
 * Strips the usual field and scroll area looks so that what is painted behind them shows through.
 * Colours are read at the time of the call, so a later change of look reaches a field only through
 * another applyFieldInk().
 */
#include "companions/notes/field_style.h"

#include <QScrollArea>

#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

void applyFieldInk(QWidget* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::Ink::primary());
    palette.setColor(QPalette::PlaceholderText, Theme::Ink::tertiary());
    palette.setColor(QPalette::Highlight, Theme::withOpacity(Look::shared().palette().accent, 0.6));
    palette.setColor(QPalette::HighlightedText, Theme::Ink::primary());
    field->setPalette(palette);
}

QScrollArea* makeQuietScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a selector the rule also reaches the child widgets, the content included.
    scroll->setStyleSheet(QStringLiteral("background: transparent"));
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here and deletes it with itself.
    scroll->setWidget(content);
    return scroll;
}

}  // namespace ordivo
