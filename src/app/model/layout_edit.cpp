// The editing operations of one screen layout: strips, templates, splitting,
// merging, dividers and docked companions. Pure operations on the value.
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/model/workspace_model.h"

namespace ordivo {

namespace {

using Axis = ScreenLayout::Axis;
constexpr double kEpsilon = ScreenLayout::kEpsilon;

// The axis names the direction of the divider line, not of its travel: a vertical divider moves in
// x, so "along" is x and "across" is y. For a horizontal one they trade places.
double minAlong(const Rect& r, Axis axis) {
    return axis == Axis::vertical ? r.minX() : r.minY();
}
double maxAlong(const Rect& r, Axis axis) {
    return axis == Axis::vertical ? r.maxX() : r.maxY();
}
double minAcross(const Rect& r, Axis axis) {
    return axis == Axis::vertical ? r.minY() : r.minX();
}
double maxAcross(const Rect& r, Axis axis) {
    return axis == Axis::vertical ? r.maxY() : r.maxX();
}

// Sets a rectangle's extent along the axis, leaving the other direction.
void setAlong(Rect& r, Axis axis, double origin, double size) {
    if (axis == Axis::vertical) {
        r.origin.x = origin;
        r.size.width = size;
    } else {
        r.origin.y = origin;
        r.size.height = size;
    }
}

bool near(double a, double b) {
    return std::abs(a - b) < kEpsilon;
}

Rect unite(const Rect& a, const Rect& b) {
    const double x0 = std::min(a.minX(), b.minX());
    const double y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX());
    const double y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

double area(const Rect& r) {
    return r.standardized().width() * r.standardized().height();
}

qsizetype indexOf(const QList<Slot>& slots, const QUuid& id) {
    for (qsizetype i = 0; i < slots.size(); ++i)
        if (slots[i].id == id) return i;
    return -1;
}

QStringList companionApps(Companion kind) {
    return kind == Companion::terminal ? QStringList{kGhosttyBundleID} : QStringList{};
}

}  // namespace

QString ScreenLayout::displayKey() const {
    // The first non-empty part before or between "@" signs.
    return screenKey.split(QLatin1Char('@'), Qt::SkipEmptyParts).value(0);
}

bool ScreenLayout::isStrip() const {
    return slots.size() == 1 && slots.constFirst().mode == SlotMode::strip;
}

// The early return protects gridBackup: a second call would otherwise store the strip over the
// grid. The grid's apps live on only in the backup.
QUuid ScreenLayout::makeStrip() {
    if (isStrip()) return slots.constFirst().id;
    gridBackup = slots;
    Slot strip = Slot::fresh(Rect(0, 0, 1, 1));
    strip.mode = SlotMode::strip;
    slots = {strip};
    return strip.id;
}

// Brings the backed-up slots back with their ids and apps; what the strip slot held is dropped.
void ScreenLayout::makeGrid() {
    if (!isStrip()) return;
    slots = gridBackup.value_or(QList<Slot>{Slot::fresh(Rect(0, 0, 1, 1))});
    gridBackup = std::nullopt;
}

// Remembers the shape being left. After a divider move in "2/3 + 1/3", applying "2 columnas"
// stores the moved rectangles under the first label, and going back restores them. Slots are
// rebuilt from rectangles alone, so apps and companion links do not survive.
void ScreenLayout::apply(GridTemplate gridTemplate) {
    QMap<QString, QList<Rect>> shapes = savedShapes.value_or(QMap<QString, QList<Rect>>());
    const QString raw = gridTemplate.rawValue();
    if (template_) {
        if (*template_ == raw) {
            shapes.remove(raw);  // the same template again resets its shape
        } else if (const auto recorded = GridTemplate::fromRaw(*template_);
                   recorded && recorded->rects().size() == slots.size()) {
            // Reached only when the slot count matches: after a split or merge the rectangles no
            // longer fit the recorded template, and its earlier shape is left as it was.
            QList<Rect> current;
            for (const Slot& s : slots) current.append(s.rect);
            shapes.insert(*template_, current);
        }
    }
    const QList<Rect> rects = shapes.value(raw, gridTemplate.rects());
    slots.clear();
    for (const Rect& r : rects) slots.append(Slot::fresh(r));
    template_ = raw;
    savedShapes = shapes;
}

// The new slot follows the halved one in the list and lies to its right or below. A slot from x
// 0.2 to 0.8 keeps 0.2 to 0.5, and the new one gets 0.5 to 0.8.
void ScreenLayout::split(const QUuid& id, Axis axis) {
    const qsizetype i = indexOf(slots, id);
    if (i < 0) return;
    Rect& kept = slots[i].rect;
    Rect other = kept;
    if (axis == Axis::vertical) {
        const double half = kept.width() / 2;
        kept.size.width = half;
        other = Rect(kept.x() + half, kept.y(), half, kept.height());
    } else {
        const double half = kept.height() / 2;
        kept.size.height = half;
        other = Rect(kept.x(), kept.y() + half, kept.width(), half);
    }
    // `kept` refers into `slots` and may dangle once insert moves the elements, so both rectangles
    // have to be final before this.
    slots.insert(i + 1, Slot::fresh(other));
}

// Only the rectangles trade places; ids, apps, companion links and list order stay as they are.
void ScreenLayout::swap(const QUuid& a, const QUuid& b) {
    if (a == b) return;
    const qsizetype i = indexOf(slots, a);
    const qsizetype j = indexOf(slots, b);
    if (i < 0 || j < 0) return;
    std::swap(slots[i].rect, slots[j].rect);
}

bool ScreenLayout::mergeLeavesOrphan(const QSet<QUuid>& ids) const {
    // The merged slot keeps the first selected slot's id; the others go away.
    QSet<QUuid> removed;
    std::optional<qsizetype> first;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (!ids.contains(slots[i].id)) continue;
        if (!first)
            first = i;
        else
            removed.insert(slots[i].id);
    }
    if (!first) return false;
    removed.remove(slots[*first].id);
    // A companion whose parent goes away could never be closed again.
    for (qsizetype i = 0; i < slots.size(); ++i) {
        const bool kept = i == *first || !ids.contains(slots[i].id);
        if (kept && slots[i].companionOf && removed.contains(*slots[i].companionOf)) return true;
    }
    return false;
}

// The checks all come before `slots` is assigned, so a false result leaves the layout untouched.
// The first selected slot in list order survives; only its rectangle and apps change.
bool ScreenLayout::merge(const QSet<QUuid>& ids) {
    QList<qsizetype> taken;
    for (qsizetype i = 0; i < slots.size(); ++i)
        if (ids.contains(slots[i].id)) taken.append(i);
    if (taken.size() < 2) return false;

    Slot merged = slots[taken.constFirst()];
    double areas = 0;
    for (const qsizetype i : taken) {
        merged.rect = unite(merged.rect, slots[i].rect);
        areas += area(slots[i].rect);
    }
    // Without overlaps, equal areas mean that the selection fills its bounding box. In a 2 by 2
    // grid the left pair gives 0.5 against 0.25 + 0.25 and passes; a diagonal pair gives 1 against
    // 0.5 and is refused.
    if (!(std::abs(area(merged.rect) - areas) < kEpsilon)) return false;

    // An unselected slot reaching into the box would end up under the merged one. Slots that
    // merely share an edge pass, as their intersection has no width or no height.
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (taken.contains(i)) continue;
        const Rect inside = slots[i].rect.intersection(merged.rect);
        if (inside.width() > kEpsilon && inside.height() > kEpsilon) return false;
    }
    if (mergeLeavesOrphan(ids)) return false;

    merged.apps.clear();
    for (const qsizetype i : taken) merged.apps += slots[i].apps;
    QList<Slot> result;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (i == taken.constFirst())
            result.append(merged);
        else if (!taken.contains(i))
            result.append(slots[i]);
    }
    slots = result;
    return true;
}

QList<ScreenLayout::Divider> ScreenLayout::dividers() const {
    QList<Divider> result;
    for (const Axis axis : {Axis::vertical, Axis::horizontal}) {
        QList<double> positions;
        for (const Slot& s : slots) {
            const double p = minAlong(s.rect, axis);
            if (p <= kEpsilon) continue;
            if (std::any_of(positions.cbegin(), positions.cend(),
                            [p](double q) { return near(p, q); }))
                continue;
            positions.append(p);
        }
        for (const double p : positions) {
            std::optional<Span> span;
            for (const Slot& s : slots) {
                if (!near(minAlong(s.rect, axis), p) && !near(maxAlong(s.rect, axis), p)) continue;
                const double lo = minAcross(s.rect, axis);
                const double hi = maxAcross(s.rect, axis);
                span = span ? Span{std::min(span->lower, lo), std::max(span->upper, hi)}
                            : Span{lo, hi};
            }
            result.append(Divider{axis, p, span.value_or(Span{})});
        }
    }
    return result;
}

void ScreenLayout::moveDivider(Axis axis, double from, double to) {
    // A position that is not a number (a drag over a zero-sized view) would
    // end up in every rectangle it touches.
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    // Each slot that ends at `from` pushes the lower limit up and each one that starts there pulls
    // the upper limit down, so that none shrinks below kMinExtent.
    double lo = 0;
    double hi = 1;
    for (const Slot& s : slots) {
        if (near(maxAlong(s.rect, axis), from))
            lo = std::max(lo, minAlong(s.rect, axis) + kMinExtent);
        if (near(minAlong(s.rect, axis), from))
            hi = std::min(hi, maxAlong(s.rect, axis) - kMinExtent);
    }
    // No position leaves enough room on both sides; std::clamp also requires lo <= hi.
    if (lo > hi) return;
    const double t = std::clamp(to, lo, hi);
    // The far edge of each slot stays put while the shared edge moves: two halves with `from` 0.5
    // and t 0.6 become 0 to 0.6 and 0.6 to 1.
    for (Slot& s : slots) {
        const double min = minAlong(s.rect, axis);
        const double max = maxAlong(s.rect, axis);
        if (near(max, from))
            setAlong(s.rect, axis, min, t - min);
        else if (near(min, from))
            setAlong(s.rect, axis, t, max - t);
    }
}

std::optional<Slot> ScreenLayout::companion(const QUuid& parent) const {
    for (const Slot& s : slots)
        if (s.companionOf == parent) return s;
    return std::nullopt;
}

// Takes the right fifth of the parent: a host from 0.5 to 1 shrinks to 0.5 to 0.9, and the
// companion gets 0.9 to 1. Companions cannot be nested, and a parent has one at most.
std::optional<QUuid> ScreenLayout::addCompanion(Companion kind, const QUuid& parent) {
    const qsizetype i = indexOf(slots, parent);
    if (i < 0 || slots[i].companionOf || companion(parent)) return std::nullopt;
    Rect& host = slots[i].rect;
    const double w = 0.2 * host.width();
    const double oldMaxX = host.maxX();
    host.size.width -= w;
    Slot docked = Slot::fresh(Rect(oldMaxX - w, host.y(), w, host.height()));
    docked.apps = companionApps(kind);
    docked.companionOf = parent;
    docked.companion = kind;
    slots.insert(i + 1, docked);
    return docked.id;
}

void ScreenLayout::fill(const QUuid& id, Companion kind) {
    const qsizetype i = indexOf(slots, id);
    if (i < 0 || slots[i].companionOf || companion(id)) return;
    slots[i].companion = kind;
    slots[i].apps = companionApps(kind);
}

// The parent must still be there to take the space back; otherwise the docked slot stays, which is
// why merge refuses to leave orphans.
void ScreenLayout::removeCompanion(const QUuid& parent) {
    const std::optional<Slot> docked = companion(parent);
    if (!docked) return;
    const qsizetype i = indexOf(slots, parent);
    if (i < 0) return;
    slots[i].rect = unite(slots[i].rect, docked->rect);
    slots.removeIf([&docked](const Slot& s) { return s.id == docked->id; });
}

}  // namespace ordivo
