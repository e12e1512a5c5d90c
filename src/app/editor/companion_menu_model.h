#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "app/model/workspace_model.h"

namespace ordivo {

class AppState;

// What the companion control of one slot shows and does, without pixels:
// a "+" menu that docks a companion in the slot or beside it, or, once the
// slot has one, an "xmark" that closes it.
class CompanionMenuModel {
  public:
    enum class Placement {
        inSlot,  // the slot itself becomes the companion
        beside,  // docked on the slot's right, 80 / 20
    };
    struct Item {
        Placement placement;
        Companion kind;
        QString title;
        QString symbol;
    };
    struct Section {
        QString title;
        QList<Item> items;
    };

    // The menu: "En esta casilla", then "A la derecha (80 / 20)", each with
    // every companion kind in order.
    static QList<Section> sections();
    // The symbol shown for a companion kind in the menu.
    static QString symbol(Companion kind);

    CompanionMenuModel(AppState& state, const QUuid& slotId) : state_(state), slotId_(slotId) {}

    const QUuid& slotId() const { return slotId_; }
    // The slot as the active workspace holds it now; none when it is gone.
    std::optional<Slot> slot() const;
    // The slot is a companion itself, or some layout of the active
    // workspace docks one on it.
    bool isOpen() const;

    QString glyph() const;  // "xmark" when open, else "plus"
    QString helpText() const;
    QString accessibleName() const;

    void choose(const Item& item);
    // Empties a filled slot or removes the companion docked on it.
    void close();

  private:
    AppState& state_;
    QUuid slotId_;
};

}  // namespace ordivo
