#include "palette/root_view/contrast/backdrop_luminance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

// As ImageRepresentation::pixel reads them, row by row, without a call per pixel.
std::optional<double> averageOver(const ImageRepresentation& pixels, const WallpaperLuminanceMemo::PixelRect& area) {
    if (area.x0 >= area.x1 || area.y0 >= area.y1 || !pixels.isBitmap()) {
        return std::nullopt;
    }
    const std::array<double, 256>& bytes = linearizedBytes();
    const auto& m = kLumaColorMatrix;
    const std::uint8_t* const data = pixels.pixels().data();
    const std::size_t bytesPerRow = pixels.bytesPerRow();
    double sum = 0;
    double weight = 0;
    for (int y = area.y0; y < area.y1; ++y) {
        const std::uint8_t* pixel = data + static_cast<std::size_t>(y) * bytesPerRow + std::size_t{4} * area.x0;
        for (int x = area.x0; x < area.x1; ++x, pixel += 4) {
            const std::uint8_t red = pixel[0];
            const std::uint8_t green = pixel[1];
            const std::uint8_t blue = pixel[2];
            const std::uint8_t alphaByte = pixel[3];
            if (alphaByte == 0) {
                continue;
            }
            if (alphaByte == 255) {
                sum += m[0] * bytes[red] + m[1] * bytes[green] + m[2] * bytes[blue];
                weight += 1;
                continue;
            }
            const double alpha = alphaByte / 255.0;
            sum += alpha * linearizedLuma(red / 255.0 / alpha, green / 255.0 / alpha, blue / 255.0 / alpha);
            weight += alpha;
        }
    }
    if (!(weight > 0)) {
        return std::nullopt;
    }
    return sum / weight;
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
    const WallpaperLuminanceMemo::PixelRect area{
        std::clamp(static_cast<int>(std::floor((screenRect.minX() - display.minX()) * sx)), 0, pixels.pixelsWide()),
        std::clamp(static_cast<int>(std::floor((display.maxY() - screenRect.maxY()) * sy)), 0, pixels.pixelsHigh()),
        std::clamp(static_cast<int>(std::ceil((screenRect.maxX() - display.minX()) * sx)), 0, pixels.pixelsWide()),
        std::clamp(static_cast<int>(std::ceil((display.maxY() - screenRect.minY()) * sy)), 0, pixels.pixelsHigh())};
    if (sample.luminance) {
        if (const std::optional<std::optional<double>> kept = sample.luminance->find(area)) {
            return *kept;
        }
    }
    const std::optional<double> average = averageOver(pixels, area);
    if (sample.luminance) {
        sample.luminance->store(area, average);
    }
    return average;
}

bool contrastFillIsDark(double luminance) {
    return luminance >= automaticNameContrastFilterAmount;
}

} // namespace zelmar
