#include "app/model/workspace_repair.h"

#include <QSet>
#include <algorithm>

namespace ordivo::WorkspaceRepair {

namespace {

constexpr double kEpsilon = ScreenLayout::kEpsilon;

// Where a repair happened, for its log line.
struct Place {
    QString workspace;
    QString layout;
    QStringList* lines;

    void log(const QString& what) const {
        lines->append(QStringLiteral("espacios: «%1» %2: %3").arg(workspace, layout, what));
    }
};

// The rectangle cut to the screen; none when it already lies on it (within
// the tolerance, so that sums that round past 1 are left alone).
std::optional<Rect> onScreen(const Rect& r) {
    const bool inside = r.width() >= 0 && r.height() >= 0 && r.x() >= -kEpsilon &&
                        r.y() >= -kEpsilon && r.maxX() <= 1 + kEpsilon && r.maxY() <= 1 + kEpsilon;
    if (inside) return std::nullopt;
    const double x0 = std::clamp(r.minX(), 0.0, 1.0);
    const double y0 = std::clamp(r.minY(), 0.0, 1.0);
    const double x1 = std::clamp(r.maxX(), 0.0, 1.0);
    const double y1 = std::clamp(r.maxY(), 0.0, 1.0);
    // Nothing left on the screen: the whole screen keeps the windows visible.
    if (x1 - x0 < kEpsilon || y1 - y0 < kEpsilon) return Rect(0, 0, 1, 1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

QString slotName(const QString& list, qsizetype index) {
    return QStringLiteral("el hueco %1%2").arg(index + 1).arg(list);
}

void repairRects(QList<Slot>& slots, const QString& list, const Place& place) {
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (const std::optional<Rect> cut = onScreen(slots[i].rect)) {
            slots[i].rect = *cut;
            place.log(
                QStringLiteral("%1 salía de la pantalla; ajustado a ella").arg(slotName(list, i)));
        }
    }
}

// A later slot with an id already used would be removed along with the first.
void renewRepeatedIds(QList<Slot>& slots, const QString& list, const Place& place) {
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (seen.contains(slots[i].id)) {
            slots[i].id = QUuid::createUuid();
            place.log(QStringLiteral("%1 repetía el id de otro hueco; recibe uno nuevo")
                          .arg(slotName(list, i)));
        }
        seen.insert(slots[i].id);
    }
}

void makePlain(Slot& slot, const QString& why, const QString& name, const Place& place) {
    slot.companionOf = std::nullopt;
    slot.companion = std::nullopt;
    place.log(QStringLiteral("%1 era acompañante %2; queda como hueco normal").arg(name, why));
}

qsizetype indexOf(const QList<Slot>& slots, const QUuid& id) {
    for (qsizetype i = 0; i < slots.size(); ++i)
        if (slots[i].id == id) return i;
    return -1;
}

// Every docked companion must have a parent in the same list that is not a
// companion itself and has no other companion docked.
void repairCompanions(QList<Slot>& slots, const QString& list, const Place& place) {
    for (qsizetype i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        if (!s.companionOf) continue;
        if (*s.companionOf == s.id)
            makePlain(s, QStringLiteral("de sí mismo"), slotName(list, i), place);
        else if (indexOf(slots, *s.companionOf) < 0)
            makePlain(s, QStringLiteral("de un hueco que no existe"), slotName(list, i), place);
    }
    // Links that only break against another link, in list order: the first
    // companion of a parent keeps its place.
    QSet<QUuid> parents;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (!slots[i].companionOf) continue;
        const QUuid parent = *slots[i].companionOf;
        if (slots[indexOf(slots, parent)].companionOf)
            makePlain(slots[i], QStringLiteral("de otro acompañante"), slotName(list, i), place);
        else if (parents.contains(parent))
            makePlain(slots[i], QStringLiteral("de un hueco que ya tiene otro"), slotName(list, i),
                      place);
        else
            parents.insert(parent);
    }
}

void repairSlots(QList<Slot>& slots, const QString& list, const Place& place) {
    repairRects(slots, list, place);
    renewRepeatedIds(slots, list, place);
    repairCompanions(slots, list, place);
}

void repairShapes(ScreenLayout& layout, const Place& place) {
    if (!layout.savedShapes) return;
    QMap<QString, QList<Rect>>& shapes = *layout.savedShapes;
    for (auto it = shapes.begin(); it != shapes.end();) {
        if (it.value().isEmpty()) {
            place.log(
                QStringLiteral("la forma guardada de «%1» estaba vacía; se ignora").arg(it.key()));
            it = shapes.erase(it);
            continue;
        }
        bool cut = false;
        for (Rect& r : it.value()) {
            if (const std::optional<Rect> onto = onScreen(r)) {
                r = *onto;
                cut = true;
            }
        }
        if (cut)
            place.log(
                QStringLiteral("la forma guardada de «%1» salía de la pantalla; ajustada a ella")
                    .arg(it.key()));
        ++it;
    }
}

void repairLayout(ScreenLayout& layout, const Place& place) {
    repairSlots(layout.slots, QString(), place);
    if (layout.gridBackup && layout.gridBackup->isEmpty()) {
        // Given back, it would leave the layout without any slot.
        place.log(QStringLiteral("la copia de la rejilla estaba vacía; se ignora"));
        layout.gridBackup = std::nullopt;
    }
    if (layout.gridBackup)
        repairSlots(*layout.gridBackup, QStringLiteral(" de la copia de la rejilla"), place);
    repairShapes(layout, place);
}

}  // namespace

QStringList repair(Workspace& workspace) {
    QStringList lines;
    for (ScreenLayout& layout : workspace.screens)
        repairLayout(layout, Place{workspace.name, layout.screenKey, &lines});
    return lines;
}

QStringList repair(WorkspaceLibrary& library) {
    QStringList lines;
    for (Workspace& workspace : library.items) lines += repair(workspace);
    return lines;
}

}  // namespace ordivo::WorkspaceRepair
