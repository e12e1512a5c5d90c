#pragma once

#include <QList>
#include <QUuid>
#include <optional>

#include "platform/geometry.h"

// The search for the slot or window next to a frame in one direction, as the
// keyboard commands move focus and windows between neighbours.
namespace ordivo::GridNavigation {

enum class Direction { left, right, up, down };

struct Candidate {
    QUuid id;
    Rect frame;
};

// Frames are in screen points with y growing upward. A candidate qualifies
// when it lies beyond the frame's edge (2 points of overlap allowed) and runs
// beside it for more than one point; the nearest wins, and among candidates
// within 4 points of the same distance the one beside it for longer.
std::optional<QUuid> neighbor(const Rect& frame, Direction direction,
                              const QList<Candidate>& candidates);

}  // namespace ordivo::GridNavigation
