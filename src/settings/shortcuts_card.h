#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "settings/card.h"

namespace ordivo {

// The read-only table of the window engine's keyboard and mouse gestures.
class ShortcutsCard : public Card {
    Q_OBJECT
  public:
    struct Row {
        QString description;
        // One text per key cap, modifiers as their symbols (⌃ ⌥ ⇧ ⌘); the
        // caps print them as a Linux keyboard does.
        QStringList keys;
    };

    // Every gesture, in the order the card lists them.
    static const QList<Row>& rows();

    explicit ShortcutsCard(QWidget* parent = nullptr);

  private:
    QWidget* row(const Row& row);
};

}  // namespace ordivo
