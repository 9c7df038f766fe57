#pragma once

#include <string>

#include "Canvas.h"

namespace tq::samples {

// A box of a picture, in its pixels.
struct Box {
    double x, y, width, height;
};

// Where a picture's captions are drawn: inside what a screen still shows when it crops the picture
// to fill a frame from square (the catalogue's thumbnails) to `widestFrame` times wider than high
// (the world map's popups), and clear of those edges.
Box captionBox(int width, int height, double widestFrame);

// The widest frame a tour's main picture fills: the world map's popup, 300 by at most 120 pixels.
inline constexpr double kWidestMainPictureFrame = 2.5;

// A tour's main picture (1024x640): its title over a skyline, its city above.
Canvas mainPicture(const std::string& title, const std::string& city, Colour colour);

// A point's picture (1600x1066): the point's name and a caption over a facade.
Canvas contentPicture(const std::string& title, const std::string& caption, Colour colour);

}  // namespace tq::samples
