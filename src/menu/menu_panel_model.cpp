/*
 * Answers what the panel shows as plain values and carries its presses back to the settings and
 * the state. Nothing is remembered between calls: colours, texts and visibility follow from the
 * arguments alone, and the monitor list joins the active workspace with the screens given. In the
 * other direction, a flip stores a negated setting and arranging switches the mode.
 */
#include "menu/menu_panel_model.h"

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "menu/updater.h"
#include "platform/defaults.h"
#include "style/theme.h"

namespace ordivo::MenuPanelModel {

QColor grantedGreen() {
    return QColor(48, 209, 88);
}

Status status(bool axTrusted) {
    if (axTrusted) return {grantedGreen(), QStringLiteral("Tus ventanas, en orden")};
    return {Theme::warning(), QStringLiteral("Falta un gestor de ventanas")};
}

bool showsPermissionCard(bool axTrusted) {
    return !axTrusted;
}

QString permissionText() {
    return QStringLiteral(
        "Para mover ventanas de otras apps, Ordivo necesita una sesión X11 con un gestor de "
        "ventanas que siga EWMH (openbox, xfwm4, icewm…). En cuanto aparezca uno, sigue solo.");
}

// Only the presence of a release counts; no versions are compared here.
bool showsUpdateCard(const Updater& updater) {
    return updater.available().has_value();
}

bool arrangeEnabled(bool axTrusted) {
    return axTrusted;
}

// A visible frame of 1920 × 1080 gives about 71.1 × 40. The lower bound on the height also keeps a
// zero height from being divided by.
QSizeF miniatureSize(const Rect& visibleFrame) {
    const double height = visibleFrame.height() <= 1 ? 1 : visibleFrame.height();
    return QSizeF(miniatureHeight * visibleFrame.width() / height, miniatureHeight);
}

// Keeps the order of the slots. The last field of a tile is true when at least one app is assigned
// to the slot.
std::vector<MiniGrid::Slot> miniatureSlots(const QList<Slot>& slots) {
    std::vector<MiniGrid::Slot> tiles;
    tiles.reserve(size_t(slots.size()));
    for (const Slot& slot : slots)
        tiles.push_back({slot.id.toString(QUuid::WithoutBraces), slot.rect, !slot.apps.isEmpty()});
    return tiles;
}

// Gives one entry per screen, in the order of the screens.
QList<Monitor> monitors(const Workspace& active, const QList<Screen>& screens) {
    QList<Monitor> all;
    for (const Screen& screen : screens) {
        Monitor monitor;
        monitor.key = screen.key;
        monitor.name = screen.name;
        monitor.size = miniatureSize(screen.visibleFrame());
        // The layout is looked up by layoutKey(), not by the key stored in the entry above.
        // Without a layout the slots stay empty and the monitor is still listed.
        if (const std::optional<ScreenLayout> layout = active.layout(screen.layoutKey()))
            monitor.slots = miniatureSlots(layout->slots);
        all.append(monitor);
    }
    return all;
}

// The symbol shows the present state and the help says what a press will do: while on, a filled
// keyboard with the text for turning the sound off.
Toggle keySoundsToggle(bool on) {
    if (on)
        return {QStringLiteral("keyboard.fill"), QStringLiteral("Apagar el sonido de las teclas")};
    return {QStringLiteral("keyboard"), QStringLiteral("Prender el sonido de las teclas")};
}

Toggle clipHistoryToggle(bool on) {
    if (on)
        return {QStringLiteral("list.clipboard.fill"),
                QStringLiteral("Pausar el historial del portapapeles")};
    return {QStringLiteral("list.clipboard"), QStringLiteral("Volver a guardar lo que copias")};
}

bool keySounds(const Defaults& defaults) {
    return defaults.get(Keys::keySounds);
}

bool clipHistory(const Defaults& defaults) {
    return defaults.get(Keys::clipHistory);
}

// Negates the value stored at the moment of the press, not what the button last showed.
void flipKeySounds(Defaults& defaults) {
    defaults.set(Keys::keySounds, !keySounds(defaults));
}

void flipClipHistory(Defaults& defaults) {
    defaults.set(Keys::clipHistory, !clipHistory(defaults));
}

// Sets the mode and nothing else; leaving the panel is up to the caller.
void arrange(AppState& state) {
    state.setMode(AppState::Mode::windows);
}

}  // namespace ordivo::MenuPanelModel
