#include "platform/media/PanoramaView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tq {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

double wrapTurn(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

}  // namespace

void PanoramaView::setProjection(PanoramaProjection projection) {
    projection_ = projection;
    changed("projection");
}

void PanoramaView::setControlMethod(PanoramaControlMethod method) {
    control_ = method;
    changed("controlMethod");
}

void PanoramaView::setAngleOffset(float degrees) {
    angleOffset_ = degrees;
    changed("angleOffset");
}

void PanoramaView::setFieldOfView(double degrees) {
    fieldOfView_ = std::clamp(degrees, 10.0, 170.0);
    changed("fieldOfView");
}

void PanoramaView::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    pixels_ = {};
    if (image_ && image_->bytes) {
        if (auto decoded = decodeImagePixels(*image_->bytes)) pixels_ = std::move(*decoded);
    }
    changed("image");
}

double PanoramaView::heading() const { return wrapTurn(angleOffset_ + yaw_); }

void PanoramaView::turnTo(double yaw, double pitch) {
    yaw_ = yaw;
    pitch_ = std::clamp(pitch, -kMaximumPitch, kMaximumPitch);
    changed("heading");
}

bool PanoramaView::drag(double dx, double dy) {
    if (control_ != PanoramaControlMethod::touch || !isInteractiveInTree() || frame().width() <= 0) return false;
    // The picture follows the finger: dragging to the right turns the view to the left.
    const double degreesPerPoint = fieldOfView_ / frame().width();
    turnTo(yaw_ - dx * degreesPerPoint, pitch_ + dy * degreesPerPoint);
    return true;
}

bool PanoramaView::deviceAttitudeChanged(double yaw, double pitch) {
    if (control_ != PanoramaControlMethod::motion) return false;
    turnTo(yaw, pitch);
    return true;
}

std::optional<std::pair<double, double>> PanoramaView::pictureCoordinates(double x, double y) const {
    return sample(x, y, frame().width(), frame().height());
}

std::optional<std::pair<double, double>> PanoramaView::sample(double x, double y, double width, double height) const {
    if (!hasPicture() || width <= 0 || height <= 0) return std::nullopt;
    const double pictureWidth = pixels_.info.width;
    const double pictureHeight = pixels_.info.height;
    // The line of sight through (x, y), in the view's own frame, then tilted by the pitch.
    double focal = (width / 2) / std::tan(fieldOfView_ / 2 / kDegrees);
    double tilt = pitch_ / kDegrees;
    if (projection_ == PanoramaProjection::cylindrical) {
        // A cylinder is only as high as the picture: a view taller than the field of view lets it
        // see is narrowed until the picture fills it, and it tilts no further than the picture
        // reaches.
        const double reach = (pictureHeight / 2) / (pictureWidth / (2 * std::numbers::pi));
        focal = std::max(focal, (height / 2) / reach);
        const double room = std::max(0.0, std::atan(reach) - std::atan((height / 2) / focal));
        tilt = std::clamp(tilt, -room, room);
    }
    const double right = x - width / 2;
    const double up = height / 2 - y;
    const double forward = focal * std::cos(tilt) - up * std::sin(tilt);
    const double rise = focal * std::sin(tilt) + up * std::cos(tilt);
    const double across = std::hypot(forward, right);

    const double headingHere = heading() + std::atan2(right, forward) * kDegrees;
    const double column = wrapTurn(headingHere) / 360.0 * pictureWidth;
    double row = 0;
    if (projection_ == PanoramaProjection::cylindrical) {
        // The picture is wrapped round a cylinder whose circumference is its width.
        const double radius = pictureWidth / (2 * std::numbers::pi);
        row = pictureHeight / 2 - rise / across * radius;
        constexpr double kRounding = 1e-9;
        if (row < -kRounding || row > pictureHeight + kRounding) return std::nullopt;
        row = std::clamp(row, 0.0, pictureHeight - kRounding);
    } else {
        const double elevation = std::atan2(rise, across) * kDegrees;
        row = std::clamp((0.5 - elevation / 180.0) * pictureHeight, 0.0, pictureHeight - 1);
    }
    return std::pair{column, row};
}

std::vector<std::uint8_t> PanoramaView::render(int width, int height) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 3, 0);
    const int columns = pixels_.info.width, rows = pixels_.info.height;
    // Columns go on round the panorama; rows stop at its top and bottom.
    auto pixel = [&](int column, int row) {
        column %= columns;
        if (column < 0) column += columns;
        row = std::clamp(row, 0, rows - 1);
        return pixels_.rgb.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(row) * columns + column) * 3);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto at = sample(x + 0.5, y + 0.5, width, height);
            if (!at) continue;
            // Blended from the four pixels round the point seen, weighed by how near each lies.
            const double u = at->first - 0.5, v = at->second - 0.5;
            const int left = static_cast<int>(std::floor(u)), top = static_cast<int>(std::floor(v));
            const double across = u - left, down = v - top;
            auto a = pixel(left, top), b = pixel(left + 1, top), c = pixel(left, top + 1), d = pixel(left + 1, top + 1);
            auto to = out.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * width + x) * 3);
            for (int channel = 0; channel < 3; ++channel) {
                const double upper = a[channel] + (b[channel] - a[channel]) * across;
                const double lower = c[channel] + (d[channel] - c[channel]) * across;
                to[channel] = static_cast<std::uint8_t>(std::lround(upper + (lower - upper) * down));
            }
        }
    }
    return out;
}

}  // namespace tq
