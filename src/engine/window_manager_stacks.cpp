// The stacks of the slots and the index from window to slot kept with them.
#include "engine/window_manager.h"

namespace ordivo {

using Stacks = WindowManager::Stacks;

// Takes the slot out of the indexes for as long as its list is being changed; until the Edit ends,
// slotOf and waitsFor don't find what the slot holds. A slot without a stack gets an empty one.
// list_ points into map_, so the slot must stay in the map while the Edit lives.
Stacks::Edit::Edit(Stacks& owner, const QUuid& slot)
    : owner_(owner), slot_(slot), list_(&owner.map_[slot]) {
    owner_.unindex(slot_);
}

// Indexes the list as it stands now, whatever was added, removed or reordered in between.
Stacks::Edit::~Edit() {
    owner_.reindex(slot_);
}

// A slot without a stack gives a shared empty list and is not added to the map.
const QList<WindowManager::Entry>& Stacks::at(const QUuid& slot) const {
    static const QList<Entry> empty;
    const auto it = map_.constFind(slot);
    return it != map_.cend() ? *it : empty;
}

// unindex reads the old list from map_, so it has to run before the list is replaced. Otherwise
// windows that are only in the old list would still be found under this slot.
void Stacks::insert(const QUuid& slot, const QList<Entry>& stack) {
    unindex(slot);
    map_.insert(slot, stack);
    reindex(slot);
}

void Stacks::remove(const QUuid& slot) {
    unindex(slot);
    map_.remove(slot);
}

void Stacks::clear() {
    map_.clear();
    byNumber_.clear();
    byElement_.clear();
    waiting_.clear();
}

// Keeps the number of empty places per bundle and slot. Counts of zero or less are removed, which
// lets waitsFor test for presence alone. With two places waiting the count is 2; filling one
// leaves 1 and the slot still waits, filling the other removes the slot and, if it was the last,
// the bundle.
void Stacks::countWaiting(const QString& bundle, const QUuid& slot, int delta) {
    QHash<QUuid, int>& slots = waiting_[bundle];
    const int n = slots.value(slot) + delta;
    if (n > 0) {
        slots.insert(slot, n);
    } else {
        slots.remove(slot);
    }
    if (slots.isEmpty()) waiting_.remove(bundle);
}

bool Stacks::waitsFor(const QString& bundle, const QUuid& slot) const {
    const auto it = waiting_.constFind(bundle);
    return it != waiting_.cend() && it->contains(slot);
}

std::optional<QUuid> Stacks::slotOfElement(const AXElement& element) const {
    const auto it = byElement_.constFind(element);
    if (it == byElement_.cend()) return std::nullopt;
    return it->first;
}

// If a window stands in two of the given stacks, the one indexed last is the one slotOf reports.
void Stacks::assign(const Map& map) {
    clear();
    map_ = map;
    for (auto it = map_.cbegin(); it != map_.cend(); ++it) reindex(it.key());
}

// Changes one entry and adjusts the indexes for it alone, without an Edit. The slot must have a
// stack and the index must lie within it. The waiting count moves only when the place goes from
// empty to filled or back; swapping one window for another leaves it.
void Stacks::setWin(const QUuid& slot, qsizetype index, const std::optional<Win>& win) {
    Entry& entry = map_[slot][index];
    if (!entry.win && win) countWaiting(entry.bundle, slot, -1);
    if (entry.win && !win) countWaiting(entry.bundle, slot, 1);
    if (entry.win) {
        // An index entry is removed only if it still names this slot, since the window may already
        // be indexed under another one.
        if (entry.win->id && byNumber_.value(*entry.win->id) == slot) {
            byNumber_.remove(*entry.win->id);
        }
        const auto it = byElement_.constFind(entry.win->el);
        if (it != byElement_.cend() && it->first == slot) byElement_.remove(entry.win->el);
    }
    entry.win = win;
    if (win) {
        if (win->id) byNumber_.insert(*win->id, slot);
        byElement_.insert(win->el, {slot, *win});
    }
}

// The exact reverse of reindex. It must see the same list that was last indexed, or the waiting
// counts no longer match the stacks.
void Stacks::unindex(const QUuid& slot) {
    const auto it = map_.constFind(slot);
    if (it == map_.cend()) return;
    for (const Entry& e : *it) {
        if (!e.win) {
            countWaiting(e.bundle, slot, -1);
            continue;
        }
        if (e.win->id && byNumber_.value(*e.win->id) == slot) byNumber_.remove(*e.win->id);
        const auto found = byElement_.constFind(e.win->el);
        if (found != byElement_.cend() && found->first == slot) byElement_.remove(e.win->el);
    }
}

// Adds to the waiting counts, so a slot that is already indexed must go through unindex first or
// its empty places count twice.
void Stacks::reindex(const QUuid& slot) {
    const auto it = map_.constFind(slot);
    if (it == map_.cend()) return;
    for (const Entry& e : *it) {
        if (!e.win) {
            countWaiting(e.bundle, slot, 1);
            continue;
        }
        if (e.win->id) byNumber_.insert(*e.win->id, slot);
        byElement_.insert(e.win->el, {slot, *e.win});
    }
}

// A number that is indexed decides alone. The element is the way to a window without a number, or
// to one whose entry was indexed before its number was known.
std::optional<QUuid> Stacks::slotOf(const Win& win) const {
    if (win.id) {
        const auto it = byNumber_.constFind(*win.id);
        if (it != byNumber_.cend()) return *it;
    }
    // Same element: the same window unless both know different numbers.
    const auto it = byElement_.constFind(win.el);
    if (it == byElement_.cend() || !(it->second == win)) return std::nullopt;
    return it->first;
}

}  // namespace ordivo
