#include "palette/root_view/contrast/backdrop_luminance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelmar {

double linearizedComponent(double encoded) {
    const double t = std::isfinite(encoded) ? std::clamp(encoded, 0.0, 1.0) : 0;
    const double u = 1 - t;
    const auto& p = kLinearizingCurveValues;
    return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

double linearizedLuma(double red, double green, double blue) {
    const auto& m = kLumaColorMatrix;
    return m[0] * linearizedComponent(red) + m[1] * linearizedComponent(green) + m[2] * linearizedComponent(blue);
}

namespace {

// The linearized value of each 8-bit component: names sample the wallpaper on every frame, and it is
// opaque nearly everywhere.
const std::array<double, 256>& linearizedBytes() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (std::size_t byte = 0; byte < values.size(); ++byte) {
            values[byte] = linearizedComponent(static_cast<double>(byte) / 255.0);
        }
        return values;
    }();
    return table;
}

} // namespace

std::optional<double> averageBackdropLuminance(const WallpaperSample& sample, const Rect& screenRect) {
    if (!sample.image || sample.image->representations().empty() || sample.screenFrame.isEmpty()) {
        return std::nullopt;
    }
    const ImageRepresentation& pixels = sample.image->representations().front();
    const Rect& display = sample.screenFrame;
    const double sx = pixels.pixelsWide() / display.width();
    const double sy = pixels.pixelsHigh() / display.height();
    const int x0 =
        std::clamp(static_cast<int>(std::floor((screenRect.minX() - display.minX()) * sx)), 0, pixels.pixelsWide());
    const int x1 =
        std::clamp(static_cast<int>(std::ceil((screenRect.maxX() - display.minX()) * sx)), 0, pixels.pixelsWide());
    const int y0 =
        std::clamp(static_cast<int>(std::floor((display.maxY() - screenRect.maxY()) * sy)), 0, pixels.pixelsHigh());
    const int y1 =
        std::clamp(static_cast<int>(std::ceil((display.maxY() - screenRect.minY()) * sy)), 0, pixels.pixelsHigh());
    const std::array<double, 256>& bytes = linearizedBytes();
    const auto& m = kLumaColorMatrix;
    double sum = 0;
    double weight = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const PremultipliedPixel pixel = pixels.pixel(x, y);
            if (pixel.alpha == 0) {
                continue;
            }
            if (pixel.alpha == 255) {
                sum += m[0] * bytes[pixel.red] + m[1] * bytes[pixel.green] + m[2] * bytes[pixel.blue];
                weight += 1;
                continue;
            }
            const double alpha = pixel.alpha / 255.0;
            sum += alpha *
                   linearizedLuma(pixel.red / 255.0 / alpha, pixel.green / 255.0 / alpha, pixel.blue / 255.0 / alpha);
            weight += alpha;
        }
    }
    if (!(weight > 0)) {
        return std::nullopt;
    }
    return sum / weight;
}

bool contrastFillIsDark(double luminance) {
    return luminance >= automaticNameContrastFilterAmount;
}

} // namespace zelmar
