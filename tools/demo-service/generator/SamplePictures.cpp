#include "SamplePictures.h"

#include <algorithm>
#include <cmath>

namespace tq::samples {

Box captionBox(int width, int height, double widestFrame) {
    const double shownWidth = std::min<double>(width, height);
    const double shownHeight = std::min<double>(height, width / widestFrame);
    const double margin = std::min(shownWidth, shownHeight) * 0.04;
    // Whole pixels, so that letters drawn from its edges start on them.
    const double left = std::ceil((width - shownWidth) / 2 + margin), top = std::ceil((height - shownHeight) / 2 + margin);
    const double right = std::floor((width + shownWidth) / 2 - margin), bottom = std::floor((height + shownHeight) / 2 - margin);
    return {left, top, right - left, bottom - top};
}

Canvas mainPicture(const std::string& title, const std::string& city, Colour colour) {
    Canvas picture(1024, 640, colour);
    picture.verticalGradient(colour.mixed({255, 255, 255}, 0.55), colour.mixed({0, 0, 0}, 0.2));
    // A skyline of roofs and towers in front of a sun.
    picture.fillCircle(800, 220, 90, colour.mixed({255, 240, 200}, 0.8));
    for (int k = 0; k < 16; ++k) {
        double w = 40 + (k * 37) % 50, h = 120 + (k * 71) % 180;
        picture.fillRect(k * 66 - 10, 640 - h, w + 30, h, colour.mixed({30, 30, 40}, 0.55 + 0.03 * (k % 4)));
    }
    picture.fillRect(0, 420, 1024, 220, colour.mixed({20, 20, 30}, 0.6));
    // The title in the dark band, the city in the sky, both within the caption box; a long title
    // is wrapped and made smaller rather than cut.
    const Box box = captionBox(picture.width(), picture.height(), kWidestMainPictureFrame);
    const double bandTop = 434, bandBottom = box.y + box.height;
    double scale = picture.fittingScale(title, 5, 2, box.width, bandBottom - bandTop);
    picture.paragraph(box.x, bandTop, title, scale, box.width, {255, 255, 255}, true);
    double cityScale = picture.fittingScale(city, 4, 2, box.width, 48);
    picture.paragraph(box.x, box.y + 8, city, cityScale, box.width, colour.mixed({0, 0, 0}, 0.6), true);
    return picture;
}

Canvas contentPicture(const std::string& title, const std::string& caption, Colour colour) {
    Canvas picture(1600, 1066, colour);
    picture.verticalGradient(colour.mixed({255, 255, 255}, 0.7), colour.mixed({255, 255, 255}, 0.2));
    // A facade: a gable, windows in rows, a door.
    picture.fillRect(400, 380, 800, 686, colour.mixed({60, 40, 30}, 0.35));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 5; ++col) {
            picture.fillRect(450 + col * 150, 440 + row * 170, 90, 120, colour.mixed({250, 245, 230}, 0.85));
        }
    }
    picture.fillRect(730, 900, 140, 166, colour.mixed({0, 0, 0}, 0.6));
    picture.fillCircle(800, 330, 110, colour.mixed({60, 40, 30}, 0.5));
    // The name, then the caption under it, above the gable.
    // Shown whole (aspect fit) by the content screens, cropped to a square in thumbnails at most.
    const Box box = captionBox(picture.width(), picture.height(), double(picture.width()) / picture.height());
    const double top = 60, gable = 215;
    double titleScale = picture.fittingScale(title, 6, 3, box.width, 84);
    double used = picture.paragraph(box.x, top, title, titleScale, box.width, colour.mixed({0, 0, 0}, 0.7), true);
    double captionTop = top + used + 12;
    double captionScale = picture.fittingScale(caption, 3, 2, box.width, gable - captionTop);
    picture.paragraph(box.x, captionTop, caption, captionScale, box.width, colour.mixed({0, 0, 0}, 0.55), true);
    return picture;
}

}  // namespace tq::samples
