#include <gtest/gtest.h>

#include "platform/media/PanoramaView.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

namespace tq {
namespace {

// A panorama whose colour says where one looks: red grows with the column (one step a degree on a
// 360-pixel picture), green with the row.
Image compassPicture(int width = 360, int height = 90) {
    Image image = Image::named("panorama");
    image.bytes = std::make_shared<const std::string>(test::pngBytes(width, height, [](int column, int row) {
        return test::Rgb{static_cast<std::uint8_t>(column % 256), static_cast<std::uint8_t>(row), 0};
    }));
    return image;
}

class PanoramaViewTest : public ::testing::Test {
protected:
    PanoramaViewTest() {
        view->setImage(compassPicture());
        view->setFieldOfView(90);
    }
    test::TestEnvironment env;
    std::shared_ptr<PanoramaView> view = std::make_shared<PanoramaView>(Rect(0, 0, 200, 100));
};

TEST_F(PanoramaViewTest, TheCentreLooksAlongTheHeadingWithTheAngleOffset) {
    ASSERT_TRUE(view->hasPicture());
    EXPECT_EQ(view->pictureWidth(), 360);
    for (float offset : {0.0f, 135.0f, 350.0f}) {
        SCOPED_TRACE(offset);
        view->setAngleOffset(offset);
        auto centre = view->pictureCoordinates(100, 50);
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->first, offset, 1e-9);
        EXPECT_NEAR(centre->second, 45, 1e-9) << "the horizon is the picture's middle row";
    }
    // The edges of a 90° view see 45° to either side, across the picture's seam.
    view->setAngleOffset(10);
    EXPECT_NEAR(view->pictureCoordinates(0, 50)->first, 325, 1e-9);
    EXPECT_NEAR(view->pictureCoordinates(200, 50)->first, 55, 1e-9);
}

TEST_F(PanoramaViewTest, ProjectionsPlaceThePictureRowsDifferently) {
    view->setProjection(PanoramaProjection::cylindrical);
    // Half the view's height above the centre is 50 points at a focal length of 100: on a
    // cylinder of radius 360 / 2π the row is that much higher, in proportion.
    const double radius = 360 / (2 * std::numbers::pi);
    auto up = view->pictureCoordinates(100, 0);
    ASSERT_TRUE(up);
    EXPECT_NEAR(up->second, 45 - 0.5 * radius, 1e-9);
    // A field of view wider than the cylinder's height allows is narrowed: the picture still
    // fills the view, its top row at the view's top edge, however tall the view.
    view->setFieldOfView(160);
    for (double viewHeight : {100.0, 400.0}) {
        view->setFrame(Rect(0, 0, 200, viewHeight));
        auto top = view->pictureCoordinates(100, 0);
        ASSERT_TRUE(top) << viewHeight;
        EXPECT_NEAR(top->second, 0, 1e-6) << viewHeight;
        EXPECT_TRUE(view->pictureCoordinates(0, viewHeight)) << "a corner of a view " << viewHeight << " high";
    }
    view->setFrame(Rect(0, 0, 200, 100));

    view->setProjection(PanoramaProjection::spherical);
    auto pole = view->pictureCoordinates(100, 0);
    ASSERT_TRUE(pole);
    EXPECT_GT(pole->second, 0);
    EXPECT_LT(pole->second, 45);
}

// A cylinder fills its view, upright or turned, wherever the device points: no sample misses the
// picture (a missed sample is black; the picture has no black pixel).
TEST_F(PanoramaViewTest, ACylinderFillsItsViewWhereverItLooks) {
    Image panorama = Image::named("panorama");
    panorama.bytes = std::make_shared<const std::string>(test::pngBytes(400, 200, [](int column, int row) {
        return test::Rgb{static_cast<std::uint8_t>(column % 256), static_cast<std::uint8_t>(row), 255};
    }));
    view->setImage(panorama);
    view->setProjection(PanoramaProjection::cylindrical);
    const Size sizes[] = {{375, 724}, {812, 287}, {1024, 680}, {300, 300}};
    const double pitches[] = {0, 30, -60, 80};
    for (const auto& size : sizes) {
        for (double pitch : pitches) {
            SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + " pitch " +
                         std::to_string(int(pitch)));
            view->setFrame(Rect(0, 0, size.width, size.height));
            view->deviceAttitudeChanged(20, pitch);
            const int w = int(size.width / 4), h = int(size.height / 4);
            auto pixels = view->render(w, h);
            int missed = 0;
            for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) missed += pixels[i + 2] == 0;
            EXPECT_EQ(missed, 0) << "of " << w * h << " samples";
        }
    }
}

TEST_F(PanoramaViewTest, TouchTurnsTheViewAndMotionFollowsTheDevice) {
    view->setAngleOffset(135);
    view->setControlMethod(PanoramaControlMethod::touch);
    EXPECT_TRUE(view->drag(-100, 0));
    EXPECT_NEAR(view->heading(), 180, 1e-9) << "dragging half the width to the left turns half the field of view";
    EXPECT_TRUE(view->drag(0, 10000));
    EXPECT_DOUBLE_EQ(view->pitch(), PanoramaView::kMaximumPitch);
    EXPECT_FALSE(view->deviceAttitudeChanged(10, 0));

    view->setControlMethod(PanoramaControlMethod::motion);
    EXPECT_FALSE(view->drag(50, 0));
    EXPECT_TRUE(view->deviceAttitudeChanged(-180, -5));
    EXPECT_NEAR(view->heading(), 315, 1e-9);
    EXPECT_DOUBLE_EQ(view->pitch(), -5);
}

TEST_F(PanoramaViewTest, RenderShowsThePixelsTheViewLooksAt) {
    view->setAngleOffset(100);
    auto pixels = view->render(3, 3);
    ASSERT_EQ(pixels.size(), 27u);
    auto centre = 4 * 3;
    EXPECT_NEAR(pixels[centre], 100, 1) << "red names the column at the centre";
    EXPECT_NEAR(pixels[centre + 1], 45, 1) << "green names the row";
    EXPECT_LT(pixels[3 * 3], pixels[centre]) << "to the left lie smaller columns";
}

// A slanted edge of the picture, seen magnified ten times, is drawn smooth: soft across each line,
// and moving along it a little from one line to the next rather than in steps of a picture pixel.
TEST_F(PanoramaViewTest, AMagnifiedSlantedEdgeIsDrawnSmooth) {
    Image slanted = Image::named("slanted");
    slanted.bytes = std::make_shared<const std::string>(test::pngBytes(360, 180, [](int column, int row) {
        const std::uint8_t v = column - 0.7 * row > 100 ? 255 : 0;
        return test::Rgb{v, v, v};
    }));
    view->setImage(slanted);
    view->setFieldOfView(20);
    view->deviceAttitudeChanged(163, 0);  // the edge crosses column 163 at the middle row
    const int w = 200, h = 100;
    const auto pixels = view->render(w, h);
    ASSERT_EQ(pixels.size(), std::size_t(w) * h * 3);
    int previous = -1;
    for (int y = 10; y < h - 10; ++y) {
        SCOPED_TRACE("line " + std::to_string(y));
        int edge = -1, soft = 0;
        for (int x = 0; x < w; ++x) {
            const int v = pixels[(std::size_t(y) * w + x) * 3];
            if (edge < 0 && v > 127) edge = x;
            soft += v > 30 && v < 225;
        }
        ASSERT_GT(edge, 0) << "the edge is not in sight";
        EXPECT_GE(soft, 2) << "the edge is drawn hard";
        if (previous >= 0) {
            EXPECT_LE(std::abs(edge - previous), 2) << "the edge moves in a step from the line above";
        }
        previous = edge;
    }
}

TEST_F(PanoramaViewTest, BytesThatAreNoPictureLeaveTheViewBlank) {
    Image broken = Image::named("broken");
    broken.bytes = std::make_shared<const std::string>("not a picture");
    view->setImage(broken);
    EXPECT_FALSE(view->hasPicture());
    EXPECT_FALSE(view->pictureCoordinates(100, 50));
    auto pixels = view->render(2, 2);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(12, 0));
}

}  // namespace
}  // namespace tq
