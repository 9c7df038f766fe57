/*
 * Finds room for a map's content among rectangles laid over it: the largest clear rectangle of an
 * area, the nearest clear spot for an area, and the move that pulls an area into bounds. All three
 * test overlap through one helper that ignores touching edges. The two moves come back as offsets
 * to add to the area's origin, not as new origins.
 */
#include "desktop/renderers/MapRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tq::desktop {

namespace {

// Less than this each way is a shared edge, not an overlap (allocations are whole pixels).
constexpr double kSharedEdge = 0.5;

double right(const Rect& r) { return r.origin.x + r.width(); }
double bottom(const Rect& r) { return r.origin.y + r.height(); }

// Both axes must overlap by more than kSharedEdge, so rectangles that only touch count as apart;
// for example, [0,100] and [100,200] overlap by 0.
bool overlaps(const Rect& a, const Rect& b) {
    return std::min(right(a), right(b)) - std::max(a.origin.x, b.origin.x) > kSharedEdge &&
           std::min(bottom(a), bottom(b)) - std::max(a.origin.y, b.origin.y) > kSharedEdge;
}

bool clearOf(const Rect& area, const std::vector<Rect>& covered) {
    return std::none_of(covered.begin(), covered.end(), [&](const Rect& c) { return overlaps(area, c); });
}

// Allows kSharedEdge of slack on each side, so an area half a pixel past the room still counts as
// inside.
bool inside(const Rect& area, const Rect& room) {
    return area.origin.x >= room.origin.x - kSharedEdge && area.origin.y >= room.origin.y - kSharedEdge &&
           right(area) <= right(room) + kSharedEdge && bottom(area) <= bottom(room) + kSharedEdge;
}

// Along one axis: where an area of `length` starting at `start` lands inside [low, high], the
// low edge first when it is longer.
double clampInto(double start, double length, double low, double high) {
    // An area at least as long as the span is pinned to low, and its far end sticks out past high.
    // Otherwise it slides in: in a span of 0..100, a length of 40 starting at 80 lands at 60.
    if (length >= high - low) return low;
    return std::clamp(start, low, high - length);
}

}  // namespace

Rect clearRoom(const Rect& bounds, const std::vector<Rect>& covered, double aspect) {
    std::vector<Rect> within;
    // A clear rectangle's left edge is the map's left or some covered part's right edge, and its
    // right edge is the map's right or some part's left edge; top and bottom work the same way.
    std::vector<double> lefts{bounds.origin.x}, rights{right(bounds)}, tops{bounds.origin.y}, bottoms{bottom(bounds)};
    for (const auto& c : covered) {
        // Parts outside the map, or only touching it, add no edges and are left out of the clear
        // test.
        if (!overlaps(c, bounds)) continue;
        within.push_back(c);
        lefts.push_back(right(c));
        rights.push_back(c.origin.x);
        tops.push_back(bottom(c));
        bottoms.push_back(c.origin.y);
    }
    if (within.empty()) return bounds;
    // Every rectangle whose edges are the map's or a covered part's: the largest clear one is
    // among them.
    std::optional<Rect> best;
    double bestScore = 0, bestArea = 0;
    for (double l : lefts) {
        for (double r : rights) {
            // Edges of parts that stick out of the map fall outside it and are skipped, as are
            // spans under one pixel.
            if (l < bounds.origin.x || r > right(bounds) || r - l < 1) continue;
            for (double t : tops) {
                for (double b : bottoms) {
                    if (t < bounds.origin.y || b > bottom(bounds) || b - t < 1) continue;
                    const Rect candidate(l, t, r - l, b - t);
                    if (!clearOf(candidate, within)) continue;
                    const double area = candidate.width() * candidate.height();
                    // The width content of that shape gets in it.
                    const double score = aspect > 0 ? std::min(candidate.width(), candidate.height() * aspect) : area;
                    // Scores within 1e-9 of each other keep the larger area. At aspect 2, 300x100
                    // and 200x200 both score 200, and 200x200 wins on area.
                    if (!best || score > bestScore + 1e-9 || (std::abs(score - bestScore) <= 1e-9 && area > bestArea)) {
                        best = candidate;
                        bestScore = score;
                        bestArea = area;
                    }
                }
            }
        }
    }
    // The whole map comes back when no span of a pixel is left clear.
    return best ? *best : bounds;
}

std::optional<Point> moveIntoClearSight(const Rect& area, const Rect& room, const std::vector<Rect>& covered) {
    const double w = area.width(), h = area.height();
    // Per axis, the area's spot, flush with either room edge, or just before or after each covered
    // part; only these combinations are tried.
    std::vector<double> xs{area.origin.x, room.origin.x, right(room) - w};
    std::vector<double> ys{area.origin.y, room.origin.y, bottom(room) - h};
    for (const auto& c : covered) {
        xs.push_back(c.origin.x - w);
        xs.push_back(right(c));
        ys.push_back(c.origin.y - h);
        ys.push_back(bottom(c));
    }
    std::optional<Point> best;
    double shortest = std::numeric_limits<double>::infinity();
    for (double x : xs) {
        for (double y : ys) {
            const Rect candidate(x, y, w, h);
            if (!inside(candidate, room) || !clearOf(candidate, covered)) continue;
            const double dx = x - area.origin.x, dy = y - area.origin.y;
            // Strict less-than keeps the earliest of equally near spots, and the area's own spot
            // is tried first, so an area that is already clear gets a zero move.
            if (dx * dx + dy * dy < shortest) {
                shortest = dx * dx + dy * dy;
                best = Point{dx, dy};
            }
        }
    }
    return best;
}

Point moveInside(const Rect& area, const Rect& room) {
    return {clampInto(area.origin.x, area.width(), room.origin.x, right(room)) - area.origin.x,
            clampInto(area.origin.y, area.height(), room.origin.y, bottom(room)) - area.origin.y};
}

}  // namespace tq::desktop
