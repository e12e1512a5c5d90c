/*
 * Reduces each candidate to two numbers, the distance past the frame's edge and the length it
 * shares with that edge, and keeps the best one in a single pass. An empty list, or one where
 * nothing qualifies, gives nullopt. On a full tie the earlier candidate stays.
 */
#include "app/model/grid_navigation.h"

#include <algorithm>
#include <cmath>

namespace ordivo::GridNavigation {

namespace {

struct Measure {
    double gap = 0;
    double overlap = 0;
};

Measure measure(const Rect& frame, Direction direction, const Rect& other) {
    const double besideVertically =
        std::min(frame.maxY(), other.maxY()) - std::max(frame.minY(), other.minY());
    const double besideHorizontally =
        std::min(frame.maxX(), other.maxX()) - std::max(frame.minX(), other.minX());
    switch (direction) {
        case Direction::left:
            return {frame.minX() - other.maxX(), besideVertically};
        case Direction::right:
            return {other.minX() - frame.maxX(), besideVertically};
        case Direction::up:
            return {other.minY() - frame.maxY(), besideHorizontally};
        case Direction::down:
            return {frame.minY() - other.maxY(), besideHorizontally};
    }
    return {};
}

}  // namespace

std::optional<QUuid> neighbor(const Rect& frame, Direction direction,
                              const QList<Candidate>& candidates) {
    std::optional<QUuid> bestID;
    Measure best;
    for (const Candidate& candidate : candidates) {
        const Measure m = measure(frame, direction, candidate.frame);
        // The frame itself may be in the list: its gap is minus its own width or height, so
        // anything over 2 points in size rules itself out.
        if (!(m.gap >= -2 && m.overlap > 1)) continue;
        if (!bestID) {
            bestID = candidate.id;
            best = m;
            continue;
        }
        // With a best gap of 10, a gap of 5 wins outright, while a gap of 7 needs a longer
        // overlap.
        const bool clearlyNearer = std::abs(m.gap - best.gap) > 4 && m.gap < best.gap;
        const bool asNearButLonger = std::abs(m.gap - best.gap) <= 4 && m.overlap > best.overlap;
        if (clearlyNearer || asNearButLonger) {
            bestID = candidate.id;
            best = m;
        }
    }
    return bestID;
}

}  // namespace ordivo::GridNavigation
