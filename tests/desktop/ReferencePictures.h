#pragma once

// Reference pictures of the filled screens the window walk draws: each case's screenshot, at half
// its size in shades of grey (what a moved view of a few points still shows), is held against the
// picture kept for it in tests/desktop/reference-pictures/. A mismatch fails the test, names the
// screen, and writes the run's picture and a picture of the differences beside the screenshots
// (<case>-run.png, <case>-difference.png).
//
// TQ_RENEW_REFERENCES=1 writes the run's pictures as the references instead: after an intended
// change, scripts/renew-reference-pictures renews them all from a plain build. The sanitized build
// does not compare (WindowWalk::keepReferencePictures).

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowClassChecks.h"
#include "app/AppDelegate.h"

namespace tq::test {

// The walk's filled screens keep reference pictures in one language.
constexpr LanguageIndex kReferenceLanguage = kFrench;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// A picture in shades of grey, one byte a pixel.
struct GreyPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> data;
    unsigned char at(int x, int y) const { return data[std::size_t(y) * width + x]; }
};

// Each 2x2 block of the screenshot as one grey pixel.
inline GreyPicture halfSizeGrey(const Pixels& shot) {
    GreyPicture grey{shot.width / 2, shot.height / 2, {}};
    grey.data.resize(std::size_t(grey.width) * grey.height);
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // B, G, R premultiplied, and alpha: laid on white, as the window's own
                    // background shows through what the stage leaves clear.
                    const guchar* p = shot.at(2 * x + dx, 2 * y + dy);
                    sum += ((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8) + (255 - p[3]);
                }
            }
            grey.data[std::size_t(y) * grey.width + x] = static_cast<unsigned char>(sum / 4);
        }
    }
    return grey;
}

inline bool writeGreyPng(const GreyPicture& grey, const std::filesystem::path& path) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_A8, grey.width, grey.height), cairo_surface_destroy);
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < grey.height; ++y) std::copy_n(&grey.data[std::size_t(y) * grey.width], grey.width, data + y * stride);
    cairo_surface_mark_dirty(surface.get());
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

inline std::optional<GreyPicture> readGreyPng(const std::filesystem::path& path) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(surface.get());
    GreyPicture grey{cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()), {}};
    grey.data.resize(std::size_t(grey.width) * grey.height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) grey.data[std::size_t(y) * grey.width + x] = data[y * stride + 4 * x];
    }
    return grey;
}

// A pixel differs when its shade moves by more than this; a picture, when more than this many
// of its pixels do. A view moved by two points changes hundreds.
constexpr int kShadeTolerance = 24;
constexpr long kDifferingPixelsTolerated = 8;

inline std::filesystem::path referencePicturePath(const std::string& caseName) {
    return std::filesystem::path(TQ_REFERENCE_DIR) / (caseName + ".png");
}

// Holds the screenshot `png` of `caseName` against its reference picture (or renews it).
inline void compareWithReference(const std::string& caseName, const std::filesystem::path& png) {
    const Pixels shot = pixelsOfPng(png);
    ASSERT_FALSE(shot.empty()) << caseName << ": no screenshot to compare";
    const GreyPicture run = halfSizeGrey(shot);
    const auto reference = referencePicturePath(caseName);
    const char* renew = std::getenv("TQ_RENEW_REFERENCES");
    if (renew && *renew && std::string(renew) != "0") {
        std::filesystem::create_directories(reference.parent_path());
        EXPECT_TRUE(writeGreyPng(run, reference)) << caseName << ": the reference cannot be written to " << reference;
        return;
    }
    const auto dir = png.parent_path();
    // What an earlier run left of a mismatch goes.
    std::filesystem::remove(dir / (caseName + "-run.png"));
    std::filesystem::remove(dir / (caseName + "-difference.png"));
    const auto kept = readGreyPng(reference);
    if (!kept) {
        writeGreyPng(run, dir / (caseName + "-run.png"));
        ADD_FAILURE() << caseName << ": no reference picture " << reference
                      << " (scripts/renew-reference-pictures makes it)";
        return;
    }
    if (kept->width != run.width || kept->height != run.height) {
        writeGreyPng(run, dir / (caseName + "-run.png"));
        ADD_FAILURE() << caseName << ": drawn at " << run.width << "x" << run.height << " where its reference is "
                      << kept->width << "x" << kept->height;
        return;
    }
    // The differences as black on white, and the box that holds them.
    GreyPicture difference{run.width, run.height, std::vector<unsigned char>(run.data.size(), 255)};
    long differing = 0;
    int left = run.width, top = run.height, right = -1, bottom = -1;
    for (int y = 0; y < run.height; ++y) {
        for (int x = 0; x < run.width; ++x) {
            const int delta = std::abs(int(run.at(x, y)) - int(kept->at(x, y)));
            if (delta <= kShadeTolerance) continue;
            ++differing;
            difference.data[std::size_t(y) * run.width + x] = static_cast<unsigned char>(255 - std::min(255, 2 * delta));
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
    if (differing <= kDifferingPixelsTolerated) return;
    writeGreyPng(run, dir / (caseName + "-run.png"));
    writeGreyPng(difference, dir / (caseName + "-difference.png"));
    ADD_FAILURE() << caseName << ": " << differing << " pixels differ from its reference picture, within "
                  << 2 * left << "," << 2 * top << " " << 2 * (right - left + 1) << "x" << 2 * (bottom - top + 1)
                  << " (points); see " << (dir / (caseName + "-difference.png")).string()
                  << "; after an intended change, scripts/renew-reference-pictures";
}

}  // namespace tq::test
