/*
 * Answers what one screen's edit toolbar should show and carries out its commands, holding nothing
 * but a reference to AppState and the screen's key. The questions build on each other: screen()
 * finds the screen, layout() its layout, and strip(), selection() and buttons() read that. Layout
 * commands go through edit(), which changes a copy, stores it and then empties the selection.
 */
#include "app/editor/edit_toolbar_model.h"

#include "app/editor/grid_tools.h"
#include "app/key_names.h"

namespace ordivo {

QString EditToolbarModel::stripHint() {
    return QStringLiteral("%1 recorre la cinta · %2 mueve la ventana · %3 cambia su ancho")
        .arg(KeyNames::caption(QStringLiteral("⌃⌥← →")),
             KeyNames::caption(QStringLiteral("⌃⌥⇧← →")), KeyNames::caption(QStringLiteral("⌃⌥R")));
}

QString EditToolbarModel::windowsHint() {
    return QStringLiteral("Arrastra una ventana sobre una casilla · en Grid: franjas y plantillas");
}

// Looks the screen up by key at each call and returns a copy, so a screen that was unplugged shows
// up as none.
std::optional<Screen> EditToolbarModel::screen() const {
    for (const Screen& s : state_.screens()) {
        if (s.key == screenKey_) return s;
    }
    return std::nullopt;
}

std::optional<ScreenLayout> EditToolbarModel::layout() const {
    const std::optional<Screen> s = screen();
    if (!s) return std::nullopt;
    return GridTools::layout(state_, *s);
}

// False also when there is no layout, so middle() then falls back on the mode.
bool EditToolbarModel::strip() const {
    const std::optional<ScreenLayout> l = layout();
    return l && l->isStrip();
}

// The selection in AppState may hold slots of other screens, so it is cut down to the ids in this
// layout. Without a layout the result is empty, which also disables the split and merge buttons.
QSet<QUuid> EditToolbarModel::selection() const {
    QSet<QUuid> mine;
    const std::optional<ScreenLayout> l = layout();
    if (!l) return mine;
    const QSet<QUuid>& selected = state_.selectedSlots();
    for (const Slot& s : l->slots) {
        if (selected.contains(s.id)) mine.insert(s.id);
    }
    return mine;
}

EditToolbarModel::Middle EditToolbarModel::middle() const {
    // A strip comes before the mode: even in grid mode it shows its hint, not the grid tools.
    if (strip()) return Middle::stripHint;
    return state_.mode() == AppState::Mode::grid ? Middle::gridTools : Middle::windowsHint;
}

QString EditToolbarModel::stripHelp() const {
    return strip()
               ? QStringLiteral("Este monitor es una cinta: tocar para volver a su grid")
               : QStringLiteral("Convertir este monitor en cinta: ventanas en fila, sin achicarse");
}

// One selected slot enables both splits but not merge. Two or more enable merge as well, unless
// joining them would leave an orphan in the layout.
EditToolbarModel::Buttons EditToolbarModel::buttons() const {
    const QSet<QUuid> selected = selection();
    Buttons b;
    b.splitColumns = b.splitRows = !selected.isEmpty();
    const std::optional<ScreenLayout> l = layout();
    b.merge = selected.size() >= 2 && l && !l->mergeLeavesOrphan(selected);
    return b;
}

void EditToolbarModel::toggleStrip() {
    const std::optional<Screen> s = screen();
    if (!s) return;
    // The new state is the opposite of the one read now, the same reading that stripHelp()
    // describes to the user.
    state_.setScreenMode(*s, !strip());
}

void EditToolbarModel::setMode(AppState::Mode mode) {
    state_.setMode(mode);
}

void EditToolbarModel::split(ScreenLayout::Axis axis) {
    const std::optional<ScreenLayout> l = layout();
    if (!l) return;
    const QSet<QUuid> selected = selection();
    for (const Slot& s : l->slots) {
        // Goes by the layout's order, because the set of selected ids has none. The first match is
        // split and the loop ends; further selected slots stay whole, yet edit() deselects them
        // too.
        if (!selected.contains(s.id)) continue;
        const QUuid id = s.id;
        edit([id, axis](ScreenLayout& copy) { copy.split(id, axis); });
        return;
    }
}

void EditToolbarModel::merge() {
    const QSet<QUuid> selected = selection();
    edit([selected](ScreenLayout& copy) { copy.merge(selected); });
}

void EditToolbarModel::edit(const std::function<void(ScreenLayout&)>& change) {
    std::optional<ScreenLayout> copy = layout();
    if (!copy) return;
    change(*copy);
    // The layout is stored before the selection is emptied, since a split or merge can leave the
    // selected ids without a slot.
    state_.setLayout(*copy, true);
    state_.setSelectedSlots({});
}

void EditToolbarModel::done() {
    // Turning the mode off drops the toolbar, and this model with it.
    AppState& state = state_;
    // From here on the model may be gone, so the next line uses the local reference and must not
    // touch a member.
    state.setMode(AppState::Mode::off);
    state.setSelectedSlots({});
}

}  // namespace ordivo
