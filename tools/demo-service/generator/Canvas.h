#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq::samples {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    Colour mixed(Colour other, double t) const;
};

// An RGB picture drawn with a few shapes and text. Its texts are drawn in DejaVu Sans, which has
// the accented letters of every sample language; nothing else is read from outside, so the same
// calls with the same font file give the same bytes.
class Canvas {
public:
    Canvas(int width, int height, Colour background);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    void verticalGradient(Colour top, Colour bottom);
    void fillRect(double x, double y, double w, double h, Colour colour);
    void fillCircle(double cx, double cy, double radius, Colour colour);
    void fillEllipse(double cx, double cy, double rx, double ry, Colour colour);
    void line(double x0, double y0, double x1, double y1, double thickness, Colour colour);
    // Text at (x, y), its top left corner, with letters `scale` times the size of a 7-pixel font:
    // a line is 12 times `scale` high, its letters within the first 10.
    void text(double x, double y, std::string_view utf8, double scale, Colour colour);
    // One line of text centred on (cx, cy): across by its width, up and down by a capital's height.
    void centredText(double cx, double cy, std::string_view utf8, double scale, Colour colour);
    double textWidth(std::string_view utf8, double scale) const;
    // The text broken into lines no wider than `maxWidth`, each centred in that width when asked;
    // returns the height used.
    double paragraph(double x, double y, std::string_view utf8, double scale, double maxWidth, Colour colour,
                     bool centred = false);
    // The lines `paragraph` breaks the text into.
    std::vector<std::string> lines(std::string_view utf8, double scale, double maxWidth) const;
    // The largest scale, from `scale` down in half steps to `smallest`, at which the text's lines
    // all fit in `maxWidth` and their height in `maxHeight` (the smallest when none does).
    double fittingScale(std::string_view utf8, double scale, double smallest, double maxWidth, double maxHeight) const;

    // The picture scaled down to the given size (a box filter).
    Canvas scaledTo(int width, int height) const;

    std::string jpeg(int quality = 85) const;
    std::string png() const;

private:
    void blendPixel(int x, int y, Colour colour, double coverage);
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// Reads the captions' font, which drawing a text needs; throws std::runtime_error naming the
// font's file when it cannot be read. Call it before drawing on several threads.
void requireCaptionFont();

}  // namespace tq::samples
