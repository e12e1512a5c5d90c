/*
 * Answers what the companion control shows by searching the active workspace on every call, and
 * passes the user's choice to AppState. Only the slot's id is kept, never the slot, so the answers
 * follow each library change and stay defined after the slot is gone. Glyph, help text and name
 * all derive from `isOpen`, which keeps them in agreement.
 */
#include "app/editor/companion_menu_model.h"

#include "app/app_state.h"

namespace ordivo {

QString CompanionMenuModel::symbol(Companion kind) {
    switch (kind.value()) {
        case Companion::terminal:
            return QStringLiteral("apple.terminal.fill");
        case Companion::notes:
            return QStringLiteral("note.text");
        case Companion::tasks:
            return QStringLiteral("checklist");
        case Companion::drying:
            return QStringLiteral("photo.on.rectangle.angled");
        case Companion::windows:
            return QStringLiteral("rectangle.stack");
    }
    // Reached only by a value outside the cases above, which gets an empty name.
    return QString();
}

QList<CompanionMenuModel::Section> CompanionMenuModel::sections() {
    QList<Section> result = {{QStringLiteral("En esta casilla"), {}},
                             {QStringLiteral("A la derecha (80 / 20)"), {}}};
    for (Section& section : result) {
        // The loop runs by reference, so comparing addresses tells the first section from the
        // second; iterating over copies would break this.
        const Placement placement =
            &section == &result.front() ? Placement::inSlot : Placement::beside;
        for (const Companion& kind : Companion::allCases())
            section.items.append(Item{placement, kind, kind.title(), symbol(kind)});
    }
    return result;
}

std::optional<Slot> CompanionMenuModel::slot() const {
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        for (const Slot& s : layout.slots) {
            if (s.id == slotId_) return s;
        }
    }
    return std::nullopt;
}

bool CompanionMenuModel::isOpen() const {
    const std::optional<Slot> own = slot();
    if (own && own->companion) return true;
    // The slot is not a companion itself, so look for one docked on it, in the layouts of all
    // screens.
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        if (layout.companion(slotId_)) return true;
    }
    return false;
}

QString CompanionMenuModel::glyph() const {
    return isOpen() ? QStringLiteral("xmark") : QStringLiteral("plus");
}

QString CompanionMenuModel::helpText() const {
    if (!isOpen())
        return QStringLiteral("Terminal, notas, tareas o capturas: en esta casilla o a su derecha");
    const std::optional<Slot> own = slot();
    // When the slot is filled, the text speaks of emptying it, even if a companion is docked on it
    // too.
    return own && own->companion ? QStringLiteral("Vaciar la casilla")
                                 : QStringLiteral("Cerrar la franja");
}

QString CompanionMenuModel::accessibleName() const {
    return isOpen() ? QStringLiteral("Cerrar franja") : QStringLiteral("Abrir franja");
}

void CompanionMenuModel::choose(const Item& item) {
    // The placement set in `sections` picks the action: fill the slot itself, or dock the
    // companion beside it.
    if (item.placement == Placement::inSlot)
        state_.fillSlot(item.kind, slotId_);
    else
        state_.openCompanion(item.kind, slotId_);
}

void CompanionMenuModel::close() {
    state_.closeCompanion(slotId_);
}

}  // namespace ordivo
