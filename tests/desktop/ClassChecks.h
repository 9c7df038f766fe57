#pragma once

// The class checks' rules on plain rectangles, free of any toolkit, so that a page's elements (read
// through the page inspection or in the headless browser) are held to the same rules as the
// window's widgets. The window walk gathers the rectangles from the widgets (WindowClassChecks.h).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KnownFaults.h"

namespace tq::test {

struct Area {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

inline std::string describe(const Area& a) {
    return std::to_string(int(std::lround(a.x))) + "," + std::to_string(int(std::lround(a.y))) + " " +
           std::to_string(int(std::lround(a.width))) + "x" + std::to_string(int(std::lround(a.height)));
}

// How far two areas overlap across and down (zero or less: they do not).
inline double overlapAcross(const Area& a, const Area& b) { return std::min(a.right(), b.right()) - std::max(a.x, b.x); }
inline double overlapDown(const Area& a, const Area& b) { return std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y); }
// Whether they share more than a point's rounding each way.
inline bool overlapMoreThanAPoint(const Area& a, const Area& b) { return overlapAcross(a, b) > 1 && overlapDown(a, b) > 1; }
inline bool within(const Area& inner, const Area& outer, double slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.right() <= outer.right() + slack &&
           inner.bottom() <= outer.bottom() + slack;
}

// A control a person can touch, and the bar it belongs to (empty when none).
struct TouchTarget {
    std::string name;
    Area area;
    std::string bar;
    // The area it must lie in: the window, or the content of the scroll view that holds it.
    Area room;
    std::string roomName = "window";
};

struct Bar {
    std::string name;
    Area area;
};

// Check 3: every touchable control lies wholly inside its room and outside the bars it is not
// part of, and no two of them overlap.
inline std::vector<Fault> touchTargetFaults(const std::vector<TouchTarget>& targets, const std::vector<Bar>& bars) {
    std::vector<Fault> faults;
    for (const auto& t : targets) {
        if (!within(t.area, t.room)) {
            faults.push_back({"controls", t.name,
                              "lies past the " + t.roomName + " (" + describe(t.room) + ") at " + describe(t.area)});
        }
        for (const auto& bar : bars) {
            if (bar.name != t.bar && overlapMoreThanAPoint(t.area, bar.area)) {
                faults.push_back({"controls", t.name + " under " + bar.name,
                                  "at " + describe(t.area) + " runs into the bar at " + describe(bar.area)});
            }
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
            const auto& a = targets[i];
            const auto& b = targets[j];
            if (!overlapMoreThanAPoint(a.area, b.area)) continue;
            const auto& [first, second] = a.name < b.name ? std::tie(a, b) : std::tie(b, a);
            faults.push_back({"controls", first.name + " over " + second.name,
                              "two controls overlap: " + describe(first.area) + " and " + describe(second.area)});
        }
    }
    return faults;
}

// Check 2's last rule: a text cut with an ellipsis although what holds it has room for it whole.
inline bool cutWithRoomToSpare(double needed, double room) { return needed <= room; }

// Check 4: how far a picture drawn at `drawn` strays from its file's proportions (0 when none).
inline double proportionError(double drawnWidth, double drawnHeight, double fileWidth, double fileHeight) {
    if (drawnWidth <= 0 || drawnHeight <= 0 || fileWidth <= 0 || fileHeight <= 0) return 0;
    return std::abs((drawnWidth / drawnHeight) / (fileWidth / fileHeight) - 1);
}
constexpr double kProportionTolerance = 0.02;

}  // namespace tq::test
