#pragma once

// Where a map's content can be seen: the map's own area less what a screen lays over it (its
// buttons). Plain rectangles in the map's coordinates, free of the toolkit.

#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace tq::desktop {

// The largest rectangle of `bounds` that none of `covered` overlaps, for content `aspect` times as
// wide as it is tall (0: of any shape, the largest area wins). `bounds` itself when nothing covers
// it, or when what covers it leaves no room at all.
Rect clearRoom(const Rect& bounds, const std::vector<Rect>& covered, double aspect);

// The shortest move that puts `area` inside `room` and off every rectangle of `covered`; nothing
// when there is no such place.
std::optional<Point> moveIntoClearSight(const Rect& area, const Rect& room, const std::vector<Rect>& covered);

// The shortest move that puts `area` inside `room`, its top and left edges first when it is larger.
Point moveInside(const Rect& area, const Rect& room);

}  // namespace tq::desktop
