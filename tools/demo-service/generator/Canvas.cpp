/*
 * Rasterises captions and simple shapes into an RGB image and encodes it as JPEG or PNG. Canvas
 * holds width × height × 3 bytes, row by row. Every drawing method works out a coverage from 0 to
 * 1 per pixel and hands it to blendPixel, which mixes the colour into what is already there. Text
 * goes through one CaptionFont loaded on first use: layOut places glyphs with kerning, text
 * rasterises them at sub-pixel offsets, and lines, paragraph and fittingScale build wrapping and
 * size fitting on textWidth. Sizes are scales of a 7-pixel font.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "LatinText.h"

namespace tq::samples {
namespace {

// stb_image_write callback: appends each chunk to the std::string passed as context.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A line of text is 12 units high, and its letters, accents and descenders included, stand within
// its first 10 (the measures of the 7-pixel font the sizes are given in).
constexpr double kLineHeight = 12, kGlyphHeight = 10;

// The captions' font, read once from the file the build found: the same file gives the same pixels.
class CaptionFont {
public:
    CaptionFont() {
        // TQ_CAPTION_FONT is a path macro; the file is read whole into bytes_.
        std::ifstream in(TQ_CAPTION_FONT, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
        // stbtt_fontinfo keeps pointers into the font data, so bytes_ must live as long as info_
        // and is declared before it. An unreadable or empty file throws here.
        if (bytes_.empty() || !stbtt_InitFont(&info_, data, stbtt_GetFontOffsetForIndex(data, 0))) {
            throw std::runtime_error(std::string("cannot read the captions' font ") + TQ_CAPTION_FONT);
        }
        int lineGap = 0, left = 0, bottom = 0, right = 0;
        stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &lineGap);
        // Only the box's top (capitalHeight_) is kept: the height of "H" above the baseline, in
        // font units.
        stbtt_GetCodepointBox(&info_, 'H', &left, &bottom, &right, &capitalHeight_);
    }

    const stbtt_fontinfo& info() const { return info_; }
    // Pixels per font unit for letters `scale` times the size of the 7-pixel font.
    double pixelsPerUnit(double scale) const { return kGlyphHeight * scale / (ascent_ - descent_); }
    // The baseline's distance below the top of a line.
    double baseline(double scale) const { return ascent_ * pixelsPerUnit(scale); }
    double capitalHeight(double scale) const { return capitalHeight_ * pixelsPerUnit(scale); }

    // Calls `draw(glyph, pen)` for each letter of the text, `pen` its origin's distance from the
    // text's start in font units (kerning included); returns the text's advance in font units.
    template <class Draw>
    double layOut(std::string_view utf8, Draw&& draw) const {
        double pen = 0;
        int previous = 0;
        for (char32_t c : tq::demo::codepointsOf(utf8)) {
            const int glyph = stbtt_FindGlyphIndex(&info_, static_cast<int>(c));
            // Kerning is added before the glyph is drawn; the first glyph gets none, since
            // `previous` starts at 0.
            if (previous) pen += stbtt_GetGlyphKernAdvance(&info_, previous, glyph);
            draw(glyph, pen);
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &bearing);
            pen += advance;
            previous = glyph;
        }
        return pen;
    }

private:
    std::string bytes_;
    stbtt_fontinfo info_{};
    int ascent_ = 0, descent_ = 0, capitalHeight_ = 0;
};

const CaptionFont& captionFont() {
    // A function-local static is built on first use, and its initialisation is thread-safe; if the
    // constructor throws, the next call tries again.
    static const CaptionFont font;
    return font;
}

}  // namespace

Colour Colour::mixed(Colour other, double t) const {
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        // t is clamped to [0, 1], and b - a is computed as int, so it may be negative: 200 towards
        // 100 at t = 0.5 gives 150, and 100 towards 200 at t = 0.25 gives 125.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
    };
    return {mix(r, other.r), mix(g, other.g), mix(b, other.b)};
}

Canvas::Canvas(int width, int height, Colour background)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3) {
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = background.r;
        pixels_[i + 1] = background.g;
        pixels_[i + 2] = background.b;
    }
}

void Canvas::blendPixel(int x, int y, Colour colour, double coverage) {
    // Pixels off the canvas and zero coverage are ignored, so every shape may be drawn partly
    // outside; coverage 1 replaces the pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    Colour was{p[0], p[1], p[2]};
    Colour now = was.mixed(colour, coverage);
    p[0] = now.r;
    p[1] = now.g;
    p[2] = now.b;
}

void Canvas::verticalGradient(Colour top, Colour bottom) {
    for (int y = 0; y < height_; ++y) {
        // Row y takes t = y / (height - 1), so the first row is exactly `top` and the last exactly
        // `bottom`; a one-row canvas is all `top`.
        Colour c = top.mixed(bottom, height_ > 1 ? double(y) / (height_ - 1) : 0);
        for (int x = 0; x < width_; ++x) blendPixel(x, y, c, 1);
    }
}

void Canvas::fillRect(double x, double y, double w, double h, Colour colour) {
    // floor and ceil paint every pixel the rectangle touches, fully: x = 1.5 with w = 2 paints
    // columns 1 to 3.
    int x0 = std::max(0, int(std::floor(x))), y0 = std::max(0, int(std::floor(y)));
    int x1 = std::min(width_, int(std::ceil(x + w))), y1 = std::min(height_, int(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) blendPixel(px, py, colour, 1);
    }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Colour colour) {
    // The box reaches one pixel past each radius to leave room for the soft edge.
    int x0 = std::max(0, int(std::floor(cx - rx - 1))), x1 = std::min(width_ - 1, int(std::ceil(cx + rx + 1)));
    int y0 = std::max(0, int(std::floor(cy - ry - 1))), y1 = std::min(height_ - 1, int(std::ceil(cy + ry + 1)));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
            double distance = std::sqrt(dx * dx + dy * dy);
            // One pixel of soft edge, measured along the smaller radius.
            double coverage = std::clamp((1 - distance) * std::min(rx, ry) + 0.5, 0.0, 1.0);
            blendPixel(px, py, colour, coverage);
        }
    }
}

void Canvas::fillCircle(double cx, double cy, double radius, Colour colour) { fillEllipse(cx, cy, radius, radius, colour); }

void Canvas::line(double x0, double y0, double x1, double y1, double thickness, Colour colour) {
    double half = thickness / 2;
    int bx0 = std::max(0, int(std::floor(std::min(x0, x1) - half - 1)));
    int bx1 = std::min(width_ - 1, int(std::ceil(std::max(x0, x1) + half + 1)));
    int by0 = std::max(0, int(std::floor(std::min(y0, y1) - half - 1)));
    int by1 = std::min(height_ - 1, int(std::ceil(std::max(y0, y1) + half + 1)));
    double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (int py = by0; py <= by1; ++py) {
        for (int px = bx0; px <= bx1; ++px) {
            double qx = px + 0.5 - x0, qy = py + 0.5 - y0;
            // t is the projection of the pixel centre onto the segment, clamped to its ends, so
            // the ends come out round; a zero-length segment draws a disc.
            double t = length2 > 0 ? std::clamp((qx * dx + qy * dy) / length2, 0.0, 1.0) : 0;
            double ex = qx - t * dx, ey = qy - t * dy;
            double distance = std::sqrt(ex * ex + ey * ey);
            // Coverage is 0.5 at half the thickness from the centre line and fades over one pixel.
            blendPixel(px, py, colour, std::clamp(half - distance + 0.5, 0.0, 1.0));
        }
    }
}

// Loads the font at once, so a missing font file throws when this is called rather than at the
// first caption.
void requireCaptionFont() { captionFont(); }

void Canvas::text(double x, double y, std::string_view utf8, double scale, Colour colour) {
    const CaptionFont& font = captionFont();
    const double unit = font.pixelsPerUnit(scale);
    // `y` is the top of the line; the baseline falls an ascent below it.
    const double baseline = y + font.baseline(scale);
    const double row = std::floor(baseline);
    std::vector<unsigned char> coverage;
    font.layOut(utf8, [&](int glyph, double pen) {
        // Each letter drawn at its exact place: whole pixels plus the shift left over.
        const double origin = x + pen * unit, column = std::floor(origin);
        // Each glyph is drawn at whole pixels (column, row) plus these fractional shifts, so
        // letters keep their exact spacing.
        const float shiftX = static_cast<float>(origin - column), shiftY = static_cast<float>(baseline - row);
        const auto pixels = static_cast<float>(unit);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&font.info(), glyph, pixels, pixels, shiftX, shiftY, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // Glyphs with an empty box, such as a space, draw nothing; only the pen moves past them.
        if (w <= 0 || h <= 0) return;
        // The coverage buffer is reused for each glyph, resized to that glyph's box.
        coverage.assign(static_cast<std::size_t>(w) * h, 0);
        stbtt_MakeGlyphBitmapSubpixel(&font.info(), coverage.data(), w, h, w, pixels, pixels, shiftX, shiftY, glyph);
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                blendPixel(int(column) + x0 + i, int(row) + y0 + j, colour, coverage[std::size_t(j) * w + i] / 255.0);
            }
        }
    });
}

void Canvas::centredText(double cx, double cy, std::string_view utf8, double scale, Colour colour) {
    const CaptionFont& font = captionFont();
    // Puts the middle of a capital letter's height at cy: the baseline lands at cy + capitalHeight
    // / 2.
    text(cx - textWidth(utf8, scale) / 2, cy - font.baseline(scale) + font.capitalHeight(scale) / 2, utf8, scale, colour);
}

double Canvas::textWidth(std::string_view utf8, double scale) const {
    const CaptionFont& font = captionFont();
    // Lays out with a no-op draw just to get the advance in font units, then converts it to
    // pixels.
    return font.layOut(utf8, [](int, double) {}) * font.pixelsPerUnit(scale);
}

std::vector<std::string> Canvas::lines(std::string_view utf8, double scale, double maxWidth) const {
    std::vector<std::string> out;
    std::string line, word;
    std::string words(utf8);
    // The added space flushes the last word through the same code path. Only ASCII spaces split
    // words.
    words += ' ';
    for (char c : words) {
        if (c != ' ') {
            word += c;
            continue;
        }
        std::string candidate = line.empty() ? word : line + " " + word;
        // The first word on a line is always taken, so a word wider than maxWidth stands alone on
        // its line, overflowing. Empty input gives no lines.
        if (!line.empty() && textWidth(candidate, scale) > maxWidth) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

double Canvas::paragraph(double x, double y, std::string_view utf8, double scale, double maxWidth, Colour colour,
                         bool centred) {
    double top = y;
    for (const auto& line : lines(utf8, scale, maxWidth)) {
        // Centring is floored to whole pixels; a line wider than maxWidth gets no indent.
        double indent = centred ? std::max(0.0, std::floor((maxWidth - textWidth(line, scale)) / 2)) : 0;
        text(x + indent, y, line, scale, colour);
        y += kLineHeight * scale;
    }
    // The height used: the number of lines × 12 × scale.
    return y - top;
}

double Canvas::fittingScale(std::string_view utf8, double scale, double smallest, double maxWidth,
                            double maxHeight) const {
    // Tries scales downwards in steps of 0.5. When none above `smallest` fits, `smallest` itself
    // is returned.
    for (; scale > smallest; scale -= 0.5) {
        auto broken = lines(utf8, scale, maxWidth);
        // The last line counts only its glyph height: three lines at scale 2 need 72 - 4 = 68
        // pixels.
        bool fits = broken.size() * kLineHeight * scale - (kLineHeight - kGlyphHeight) * scale <= maxHeight;
        // The width is checked again, since lines() lets an overlong word through.
        for (const auto& line : broken) fits = fits && textWidth(line, scale) <= maxWidth;
        if (fits) return scale;
    }
    return smallest;
}

Canvas Canvas::scaledTo(int width, int height) const {
    Canvas out(width, height, {});
    for (int y = 0; y < height; ++y) {
        // Each output pixel averages the source block from y × H / h up to (y + 1) × H / h, at
        // least one pixel. Shrinking 1000 to 300 averages source rows 0–2 for row 0 and 3–5 for
        // row 1; enlarging repeats pixels.
        int sy0 = y * height_ / height, sy1 = std::max(sy0 + 1, (y + 1) * height_ / height);
        for (int x = 0; x < width; ++x) {
            int sx0 = x * width_ / width, sx1 = std::max(sx0 + 1, (x + 1) * width_ / width);
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(sy) * width_ + sx) * 3];
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], ++count;
                }
            }
            std::uint8_t* q = &out.pixels_[(static_cast<std::size_t>(y) * width + x) * 3];
            // The average is truncated towards zero.
            for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(sum[k] / count);
        }
    }
    return out;
}

std::string Canvas::jpeg(int quality) const {
    std::string out;
    // `quality` is passed on to stb unchanged.
    stbi_write_jpg_to_func(appendBytes, &out, width_, height_, 3, pixels_.data(), quality);
    return out;
}

std::string Canvas::png() const {
    std::string out;
    // The stride is width × 3, since rows are packed with no padding.
    stbi_write_png_to_func(appendBytes, &out, width_, height_, 3, pixels_.data(), width_ * 3);
    return out;
}

}  // namespace tq::samples
