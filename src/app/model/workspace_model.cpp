/*
 * Turns layout enumerations to and from their file strings, and carries out the edits of
 * workspaces and of the library that holds them. Workspaces are plain values: a caller takes a
 * copy, changes it and hands it back through `update`, which finds the item by id, rejects
 * non-finite numbers and stamps changed layouts. Slot ids tie companions to their parents, so
 * copying a workspace renews the ids and links together, while a new desktop layout takes only
 * rectangles. The hash functions at the end combine the records' fields so that these can serve as
 * keys in Qt's hashed containers.
 */
#include "app/model/workspace_model.h"

#include <QHash>
#include <QHashFunctions>
#include <algorithm>
#include <cmath>

#include "app/log.h"
#include "platform/platform.h"

namespace ordivo {

// ---- Enumerations ----------------------------------------------------------

std::optional<SlotMode> SlotMode::fromRaw(const QString& raw) {
    // The match is exact and case-sensitive; "Tabs" gives none, which a caller must handle rather
    // than assume a default.
    if (raw == QLatin1String("tabs")) return SlotMode(tabs);
    if (raw == QLatin1String("strip")) return SlotMode(strip);
    return std::nullopt;
}

QString SlotMode::rawValue() const {
    return value_ == strip ? QStringLiteral("strip") : QStringLiteral("tabs");
}

const QList<Companion>& Companion::allCases() {
    // `fromRaw` searches this list, so a new case left out of it could be written by `rawValue`
    // but not read back.
    static const QList<Companion> cases{terminal, notes, tasks, drying, windows};
    return cases;
}

std::optional<Companion> Companion::fromRaw(const QString& raw) {
    // Comparing against `rawValue` keeps one table of strings for both directions.
    for (const Companion c : allCases())
        if (c.rawValue() == raw) return c;
    return std::nullopt;
}

QString Companion::rawValue() const {
    switch (value_) {
        case terminal:
            return QStringLiteral("terminal");
        case notes:
            return QStringLiteral("notes");
        case tasks:
            return QStringLiteral("tasks");
        case drying:
            return QStringLiteral("drying");
        case windows:
            return QStringLiteral("windows");
    }
    // Reached only if the stored value lies outside the enumeration, since the switch returns for
    // its five cases.
    return QString();
}

QString Companion::title() const {
    switch (value_) {
        case terminal:
            return QStringLiteral("Terminal");
        case notes:
            return QStringLiteral("Notas");
        case tasks:
            return QStringLiteral("Tareas");
        case drying:
            return QStringLiteral("Capturas");
        case windows:
            return QStringLiteral("Ventanas");
    }
    return QString();
}

std::optional<WorkspaceAction::Kind> WorkspaceAction::Kind::fromRaw(const QString& raw) {
    // As with the companions, a new kind must join this list or its raw string will not be
    // recognised.
    for (const Kind k : {Kind(url), Kind(command), Kind(shortcut)})
        if (k.rawValue() == raw) return k;
    return std::nullopt;
}

QString WorkspaceAction::Kind::rawValue() const {
    switch (value_) {
        case url:
            return QStringLiteral("url");
        case command:
            return QStringLiteral("command");
        case shortcut:
            return QStringLiteral("shortcut");
    }
    return QString();
}

QString WorkspaceAction::Kind::title() const {
    switch (value_) {
        case url:
            return QStringLiteral("Abrir URL");
        case command:
            return QStringLiteral("Comando");
        case shortcut:
            return QStringLiteral("Atajo");
    }
    return QString();
}

// ---- Finite numbers --------------------------------------------------------
// A number that is not finite cannot be written as JSON: one such value in
// the library would make every later save fail.

namespace {

// An empty list passes, as there is no number in it to fail.
bool finite(const QList<Slot>& slots) {
    for (const Slot& slot : slots)
        if (!slot.allNumbersFinite()) return false;
    return true;
}

}  // namespace

bool Slot::allNumbersFinite() const {
    if (!rect.isFinite()) return false;
    if (widths)
        for (const double w : *widths)
            if (!std::isfinite(w)) return false;
    return true;
}

// The backup and the saved shapes count too: they are part of the layout, so a bad number there is
// as harmful as one in a current slot.
bool ScreenLayout::allNumbersFinite() const {
    if (!finite(slots)) return false;
    if (gridBackup && !finite(*gridBackup)) return false;
    if (savedShapes)
        for (const QList<Rect>& shape : *savedShapes)
            for (const Rect& r : shape)
                if (!r.isFinite()) return false;
    return true;
}

bool Workspace::allNumbersFinite() const {
    if (savedAt && !std::isfinite(*savedAt)) return false;
    for (const ScreenLayout& layout : screens)
        if (!layout.allNumbersFinite()) return false;
    return true;
}

// ---- Slot and action -------------------------------------------------------

Slot Slot::fresh(const Rect& rect) {
    Slot slot;
    slot.id = QUuid::createUuid();
    slot.rect = rect;
    return slot;
}

namespace {

// Keeps the entries of `list` whose `apps` entry is not `app`; only a list
// parallel to `apps` can be filtered that way.
template <typename List>
void dropParallel(std::optional<List>& list, const QStringList& apps, const QString& app) {
    // With different lengths, index i of the list says nothing about app i, so the list is left
    // untouched. Otherwise apps [A, B, A] with widths [0.3, 0.4, 0.3] and app A leave widths
    // [0.4].
    if (!list || list->size() != apps.size()) return;
    List kept;
    for (qsizetype i = 0; i < apps.size(); ++i)
        if (apps[i] != app) kept.append(list->at(i));
    *list = kept;
}

}  // namespace

void Slot::forget(const QString& app) {
    // The parallel lists must be filtered before `apps`: they need its old entries to know which
    // positions go. Once `apps` had shrunk, the lengths would differ and nothing would be dropped.
    dropParallel(widths, apps, app);
    dropParallel(titles, apps, app);
    apps.removeAll(app);
}

std::optional<QUrl> WorkspaceAction::url() const {
    if (kind != Kind::url) return std::nullopt;
    QString text = value.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("https://"));
    const QUrl parsed(text, QUrl::TolerantMode);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// ---- Workspace ---------------------------------------------------------------

Workspace Workspace::fresh(const QString& name) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    return workspace;
}

Workspace Workspace::duplicated(const QString& newName) const {
    // One map for the whole workspace, so that a companion finds its parent's
    // new id whichever layout or backup the parent sits in.
    QHash<QUuid, QUuid> newIDs;
    // The map is filled completely before any link is rewritten, because a companion may come
    // earlier in a list than its parent. An id found in both the slots and a backup is inserted
    // twice; the last new id wins and both places then receive it.
    for (const ScreenLayout& layout : screens) {
        for (const Slot& slot : layout.slots) newIDs.insert(slot.id, QUuid::createUuid());
        if (layout.gridBackup)
            for (const Slot& slot : *layout.gridBackup) newIDs.insert(slot.id, QUuid::createUuid());
    }
    auto relink = [&newIDs](QList<Slot>& slots) {
        for (Slot& slot : slots) {
            slot.id = newIDs.value(slot.id);
            if (slot.companionOf) {
                const auto it = newIDs.constFind(*slot.companionOf);
                // A parent found nowhere in the workspace has no new id, so the link is cleared
                // instead of pointing at a slot of the original. The slot keeps its `companion`
                // kind.
                slot.companionOf =
                    it == newIDs.constEnd() ? std::nullopt : std::optional<QUuid>(*it);
            }
        }
    };
    // Qt's lists share their data until written to, so the non-const loop below detaches the copy
    // and the original keeps its ids.
    Workspace copy = *this;
    copy.id = QUuid::createUuid();
    copy.name = newName;
    copy.savedAt = std::nullopt;
    for (ScreenLayout& layout : copy.screens) {
        relink(layout.slots);
        if (layout.gridBackup) relink(*layout.gridBackup);
    }
    return copy;
}

// The result is a copy; a change to it takes effect only when passed to `setLayout`.
std::optional<ScreenLayout> Workspace::layout(const QString& screenKey) const {
    for (const ScreenLayout& l : screens)
        if (l.screenKey == screenKey) return l;
    return std::nullopt;
}

void Workspace::setLayout(const ScreenLayout& layout) {
    for (ScreenLayout& l : screens) {
        if (l.screenKey == layout.screenKey) {
            // Replacing in place keeps the order of the layouts; only an unknown key goes to the
            // end.
            l = layout;
            return;
        }
    }
    screens.append(layout);
}

QSet<QString> Workspace::apps(const QSet<QString>& layoutKeys) const {
    QSet<QString> result;
    for (const ScreenLayout& l : screens) {
        if (!layoutKeys.contains(l.screenKey)) continue;
        for (const Slot& slot : l.slots) {
            // A slot without a companion compares unequal here, so ordinary slots are counted, as
            // are companions of other kinds.
            if (slot.companion == Companion::terminal) continue;
            for (const QString& app : slot.apps) result.insert(app);
        }
    }
    return result;
}

namespace {

QList<Slot> freshSlots(const QList<Rect>& rects) {
    QList<Slot> slots;
    for (const Rect& r : rects) slots.append(Slot::fresh(r));
    return slots;
}

QList<Rect> rectsOf(const QList<Slot>& slots) {
    QList<Rect> rects;
    for (const Slot& s : slots) rects.append(s.rect);
    return rects;
}

}  // namespace

// Tries four sources in order: a layout with this key, the one under the bare monitor key, one
// from another desktop of the monitor, and last a template. With display "M" and key "M@2", a
// layout "M" is renamed to "M@2"; a later call for "M@3" can then only copy its grid.
void Workspace::ensureLayout(const QString& display, const QString& key, double aspect) {
    if (layout(key)) return;
    if (key != display) {
        for (ScreenLayout& l : screens) {
            if (l.screenKey == display) {
                l.screenKey = key;
                return;
            }
        }
    }
    ScreenLayout created;
    created.screenKey = key;
    const auto sibling = std::find_if(screens.cbegin(), screens.cend(), [&](const ScreenLayout& l) {
        return l.displayKey() == display;
    });
    if (sibling != screens.cend()) {
        // The same monitor on another desktop: its grid, without its windows.
        created.slots = freshSlots(rectsOf(sibling->gridBackup.value_or(sibling->slots)));
        // Must follow the filling of `slots`, since `makeStrip` sets the present grid aside. The
        // rectangles above come from the sibling's backup when it has one, so the new strip
        // returns to that grid and not to a single strip slot.
        if (sibling->isStrip()) created.makeStrip();
    } else {
        // A 3440 by 1440 frame has an aspect of about 2.39 and gets three columns; 1920 by 1080
        // gives about 1.78 and the 2x2 grid, as does exactly 2.0.
        const GridTemplate shape =
            aspect > 2.0 ? GridTemplate::threeColumns : GridTemplate::grid2x2;
        created.slots = freshSlots(shape.rects());
    }
    screens.append(created);
}

// ---- Library -----------------------------------------------------------------

Workspace WorkspaceLibrary::active() const {
    for (const Workspace& w : items)
        if (w.id == activeID) return w;
    return items.isEmpty() ? Workspace() : items.constFirst();
}

namespace {

// What `update` compares: the layouts without the window titles the engine
// records in the current slots (grid backups are compared as they are).
QList<ScreenLayout> content(const Workspace& workspace) {
    // Works on a copy, so clearing titles does not touch the workspace. Name and actions are not
    // part of the result: changing only those is stored without a new `savedAt`.
    QList<ScreenLayout> screens = workspace.screens;
    for (ScreenLayout& layout : screens)
        for (Slot& slot : layout.slots) slot.titles = std::nullopt;
    return screens;
}

}  // namespace

void WorkspaceLibrary::update(Workspace workspace) {
    for (Workspace& stored : items) {
        if (stored.id != workspace.id) continue;
        // Checked before anything is stored, so a refused change leaves the previous version
        // whole.
        if (!workspace.allNumbersFinite()) {
            Log::info(QStringLiteral("espacios: cambio rechazado en «%1», tiene números no finitos")
                          .arg(workspace.name));
            return;
        }
        // The comparison needs the old item, so it has to come before the move below. When the
        // layouts are equal, the `savedAt` that the caller's copy carries is stored.
        if (content(workspace) != content(stored))
            workspace.savedAt = Platform::current().loop().dateNow();
        stored = std::move(workspace);
        return;
    }
}

std::optional<Workspace> WorkspaceLibrary::duplicate(const QUuid& id) {
    for (const Workspace& w : items) {
        if (w.id != id) continue;
        // The number is the count after appending: with three items the copy is called "Espacio
        // 4".
        const Workspace copy =
            w.duplicated(QStringLiteral("Espacio %1").arg(qlonglong(items.size()) + 1));
        // Appending may move the list's storage, which leaves `w` and the loop's iterators
        // invalid; the copy is therefore made first and the function returns at once.
        items.append(copy);
        return copy;
    }
    return std::nullopt;
}

void WorkspaceLibrary::remove(const QUuid& id) {
    if (items.size() < 2) return;
    QList<Workspace> kept;
    for (const Workspace& w : items)
        if (w.id != id) kept.append(w);
    // Several items could share the id; the library must keep at least one.
    if (kept.isEmpty()) return;
    // Assigned before the ids are mended, because the replacement is the first remaining item.
    // Removing B from A, B, C while B is active makes A active; an id that matches nothing changes
    // nothing.
    items = kept;
    if (activeID == id) activeID = items.constFirst().id;
    if (defaultID == id) defaultID = items.constFirst().id;
}

void WorkspaceLibrary::forget(const QString& app) {
    for (Workspace& w : items) {
        for (ScreenLayout& layout : w.screens) {
            // Slots left without applications stay in place, so the grid keeps its shape. Backups
            // are cleaned too, or the application would return with the grid.
            for (Slot& slot : layout.slots) slot.forget(app);
            if (layout.gridBackup)
                for (Slot& slot : *layout.gridBackup) slot.forget(app);
        }
    }
}

// ---- Hashing -----------------------------------------------------------------

namespace {

size_t hashRect(const Rect& r, size_t seed) {
    return qHashMulti(seed, r.x(), r.y(), r.width(), r.height());
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    // A missing value leaves the seed alone; a present one is hashed from an altered seed, so a
    // set but empty list can be told from none.
    return value ? qHash(*value, seed ^ 0x9e3779b9U) : seed;
}

size_t hashRects(const QList<Rect>& rects, size_t seed) {
    for (const Rect& r : rects) seed = hashRect(r, seed);
    return seed;
}

}  // namespace

size_t qHash(SlotMode mode, size_t seed) {
    // The leading `::` is needed: the overloads in this namespace hide Qt's global `qHash`, and an
    // int argument brings no namespace to search.
    return ::qHash(int(mode.value()), seed);
}

size_t qHash(Companion companion, size_t seed) {
    return ::qHash(int(companion.value()), seed);
}

size_t qHash(const Slot& slot, size_t seed) {
    // Equal slots must give equal hashes, so only fields that `==` compares may go in here.
    seed = qHashMulti(seed, slot.id, slot.apps, slot.mode);
    seed = hashRect(slot.rect, seed);
    seed = hashOptional(slot.titles, seed);
    seed = hashOptional(slot.companionOf, seed);
    seed = hashOptional(slot.companion, seed);
    return hashOptional(slot.widths, seed);
}

size_t qHash(const ScreenLayout& layout, size_t seed) {
    seed = qHashMulti(seed, layout.screenKey, layout.slots);
    seed = hashOptional(layout.gridBackup, seed);
    seed = hashOptional(layout.template_, seed);
    if (layout.savedShapes) {
        // QMap iterates in key order, so equal maps hash alike whatever order their shapes were
        // added in.
        for (auto it = layout.savedShapes->cbegin(); it != layout.savedShapes->cend(); ++it)
            seed = hashRects(it.value(), qHash(it.key(), seed));
    }
    return seed;
}

size_t qHash(const ScreenLayout::Divider& divider, size_t seed) {
    return qHashMulti(seed, int(divider.axis), divider.position, divider.span.lower,
                      divider.span.upper);
}

size_t qHash(const WorkspaceAction& action, size_t seed) {
    return qHashMulti(seed, action.id, int(action.kind.value()), action.value);
}

}  // namespace ordivo
