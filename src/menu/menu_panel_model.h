#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <vector>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "style/mini_grid.h"

namespace ordivo {

class AppState;
class Defaults;
class Updater;

// What the menu panel shows and what its controls do, without pixels. The
// panel keeps nothing of its own: every answer is read from the application
// state, the updater and two stored settings when it is asked for.
namespace MenuPanelModel {

// The line under the product name.
struct Status {
    QColor dot;
    QString text;
    friend bool operator==(const Status&, const Status&) = default;
};
Status status(bool axTrusted);
QColor grantedGreen();

// The card that says what moving other applications' windows needs (an X11
// session with an EWMH window manager): shown while the trust flag is false.
// There is nothing to grant, so it has no button; the permission timer
// notices a window manager that starts later.
bool showsPermissionCard(bool axTrusted);
QString permissionText();
// The update card: shown while the updater holds a newer release.
bool showsUpdateCard(const Updater& updater);
// The arrange button works only with the permission.
bool arrangeEnabled(bool axTrusted);

// One monitor's miniature: the slots of the active workspace's layout for
// the desktop it shows (none when the workspace has no layout there), 40
// high at the visible frame's aspect ratio.
struct Monitor {
    QString key;  // the screen key
    QString name;
    QSizeF size;
    std::vector<MiniGrid::Slot> slots;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};
constexpr qreal miniatureHeight = 40;
// 40 × width ÷ height; a height of 1 point or less counts as 1.
QSizeF miniatureSize(const Rect& visibleFrame);
std::vector<MiniGrid::Slot> miniatureSlots(const QList<Slot>& slots);
QList<Monitor> monitors(const Workspace& active, const QList<Screen>& screens);

// The footer's two toggles: the symbol and help text each state shows.
struct Toggle {
    QString symbol;
    QString help;
    friend bool operator==(const Toggle&, const Toggle&) = default;
};
Toggle keySoundsToggle(bool on);
Toggle clipHistoryToggle(bool on);
// The stored settings: "keySounds" (off when never written), "clipHistory"
// (on when never written).
bool keySounds(const Defaults& defaults);
bool clipHistory(const Defaults& defaults);
// Each press writes the negation; key sounds and the clipboard history pick
// it up through the settings observer.
void flipKeySounds(Defaults& defaults);
void flipClipHistory(Defaults& defaults);

// The arrange button: the overlay over every screen, windows dragged into slots.
void arrange(AppState& state);

}  // namespace MenuPanelModel

}  // namespace ordivo
