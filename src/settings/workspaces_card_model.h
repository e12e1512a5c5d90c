#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "app/spaces.h"
#include "platform/geometry.h"

namespace ordivo {

class Applications;

// What the workspaces card and its slot applications editor show, computed
// from the workspace, the live layout keys and the monitors, without pixels.
namespace WorkspacesCardModel {

// The key caps of the hot key that switches to the workspace at this
// 1-based position: Ctrl, Alt and the digit for the first nine; nothing for
// the others, which have no hot key.
QStringList hotKeyCaps(int number);

// The longest workspace name stored, in characters.
constexpr qsizetype kMaxNameLength = 60;

// The name to store after the field changed to `typed`: the text with its
// control characters (tabs, line breaks) as spaces, trimmed and cut to
// kMaxNameLength characters, when it is not empty and differs from the
// stored name; none otherwise.
std::optional<QString> renamed(const QString& typed, const QString& stored);

// A name to show inside a wrapped caption: it may break after any of its
// characters, so that a name without spaces never widens the caption.
QString breakableName(const QString& name);

// "Acciones", or "Acciones · <n>" when the workspace has entry actions.
QString actionsLabel(qsizetype count);
QString actionsAccessibleName(const QString& workspaceName);
QString starToolTip(bool isDefault);

// One saved application that is installed here.
struct SavedApp {
    QString bundle;
    QString location;
    // The installed file's name without its extension.
    QString fileName;
    friend bool operator==(const SavedApp&, const SavedApp&) = default;
};
// The applications of the live layouts, in ascending identifier order,
// leaving out those not installed.
QList<SavedApp> savedApps(const Workspace& workspace, const QSet<QString>& live,
                          const Applications& apps);
// "<n> apps guardadas · se abren al entrar a este espacio", or the hint for
// a workspace without saved applications.
QString savedAppsHeader(qsizetype count);
// "Guardado el <date>" in the current locale, or the line for a workspace
// that was never saved. `savedAt` counts seconds since 2001.
QString savedAtText(std::optional<double> savedAt);

// The layouts of monitors or desktops that are not present, in stored order.
QList<ScreenLayout> staleLayouts(const Workspace& workspace, const QSet<QString>& live);
// Distinct applications of those layouts, terminal companions left out.
int staleAppCount(const QList<ScreenLayout>& stale);
// "<s> grids de monitores o escritorios que ya no están" and the ending.
QString staleText(qsizetype layouts, int apps);

// --- The slot applications editor.

// A slot lists its applications when it has some and is not a terminal
// companion.
bool listsApps(const Slot& slot);

// One slot line: the miniature of the layout with only this slot marked,
// and the slot's application list.
struct SlotLine {
    QUuid slot;
    std::vector<Rect> rects;  // every slot of the layout
    int marked = 0;           // the index of this slot among them
    QStringList bundles;
};
struct Group {
    QString screenKey;
    QString header;
    // Width over height of the miniatures.
    double ratio = 1.6;
    QList<SlotLine> lines;
};
// The live layouts with listed slots, ordered by monitor (left to right,
// a monitor not connected last) and then by desktop number.
QList<Group> groups(const Workspace& workspace, const QSet<QString>& live,
                    const QList<Screen>& screens, const Spaces::Snapshot& snapshot);
// The miniature's width over its height for a monitor's visible frame.
double miniatureRatio(const std::optional<Rect>& visibleFrame);

// One chip: an identifier and how often the slot lists it.
struct Chip {
    QString bundle;
    int count = 1;
    friend bool operator==(const Chip&, const Chip&) = default;
};
QList<Chip> chips(const QStringList& bundles);
// The name an application is shown by: its desktop entry's name, else its
// file name without the extension; the identifier when it is not installed.
QString appName(const QString& bundle, const Applications& apps);
QString chipLabel(const QString& name, int count);
QString chipRemoveToolTip(const QString& name);

}  // namespace WorkspacesCardModel

}  // namespace ordivo
