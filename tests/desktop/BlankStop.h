#pragma once

// Part of check 7, keyboard reach: a stop must stand for something a person sees. An outline drawn
// round a part of the window that shows one flat colour (no text, picture, edge or track in it)
// is a stop at a place with no control: a clear button over an empty spot, say.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WindowClassChecks.h"

namespace tq::test {

// The contrast of two colours as a person sees it (KeyboardReach.h).
inline double contrast(const guchar* a, const guchar* b);

// The least contrast with the rest of a part that a person takes for something drawn there; where
// the window draws no background, what is drawn shows by its cover (alpha) too.
constexpr double kSomethingDrawn = 1.5;
constexpr int kSomethingCovered = 64;

// Whether a person tells two premultiplied B, G, R, A pixels apart.
inline bool toldApart(const guchar* a, const guchar* b) {
    return std::abs(int(a[3]) - int(b[3])) >= kSomethingCovered || contrast(a, b) >= kSomethingDrawn;
}

// Whether `part` (window coordinates) of `frame`, a drawing of the window from `origin` on, shows
// one flat colour. A part that lies outside the drawing tells nothing and is not flat.
inline bool flatPart(const Pixels& frame, double originX, double originY, const Area& part) {
    const int left = std::max(0, int(std::ceil(part.x - originX))), top = std::max(0, int(std::ceil(part.y - originY)));
    const int right = std::min(frame.width, int(std::floor(part.right() - originX)));
    const int bottom = std::min(frame.height, int(std::floor(part.bottom() - originY)));
    if (right - left < 1 || bottom - top < 1) return false;
    const guchar* first = frame.at(left, top);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (toldApart(first, frame.at(x, y))) return false;
        }
    }
    return true;
}

}  // namespace tq::test
