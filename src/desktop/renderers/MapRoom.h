#pragma once

// Where a map's content can be seen: the map's own area less what a screen lays over it (its
// buttons). Plain rectangles in the map's coordinates, free of the toolkit.

#include <vector>

#include "platform/ui/Geometry.h"

namespace tq::desktop {

// The largest rectangle of `bounds` that none of `covered` overlaps, for content `aspect` times as
// wide as it is tall (0: of any shape, the largest area wins). `bounds` itself when nothing covers
// it, or when what covers it leaves no room at all.
Rect clearRoom(const Rect& bounds, const std::vector<Rect>& covered, double aspect);

// The shortest move that puts `area` inside `room` and off every rectangle of `covered`; failing
// that, the shortest move into `room` alone (top and left first when the area is larger).
Point moveIntoSight(const Rect& area, const Rect& room, const std::vector<Rect>& covered);

}  // namespace tq::desktop
