#include "palette/root_view/contrast/backdrop_luminance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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

using PixelRect = WallpaperLuminanceMemo::PixelRect;
using Band = WallpaperLuminanceMemo::Band;

// Lumas are summed in fixed point, so that a sum taken from a band's running sums is the very sum
// taken pixel by pixel, and an average does not depend on how it was found.
constexpr double kUnit = 4294967296.0;

// The fixed-point share of each 8-bit component in the luma: names sample the wallpaper on every
// frame, and it is opaque nearly everywhere.
struct ComponentShares {
    std::array<std::int64_t, 256> red{};
    std::array<std::int64_t, 256> green{};
    std::array<std::int64_t, 256> blue{};
};

const ComponentShares& componentShares() {
    static const ComponentShares table = [] {
        ComponentShares shares;
        const auto& m = kLumaColorMatrix;
        for (std::size_t byte = 0; byte < shares.red.size(); ++byte) {
            const double linear = linearizedComponent(static_cast<double>(byte) / 255.0);
            shares.red[byte] = std::llround(m[0] * linear * kUnit);
            shares.green[byte] = std::llround(m[1] * linear * kUnit);
            shares.blue[byte] = std::llround(m[2] * linear * kUnit);
        }
        return shares;
    }();
    return table;
}

// Sums a row of `count` pixels, as ImageRepresentation::pixel reads them, into `sums` and `weights`
// (their alpha, of 255) pixel by pixel, or into their first entry with `oneSum`.
void sumRow(const std::uint8_t* pixel, int count, std::int64_t* sums, std::int64_t* weights, bool oneSum) {
    const ComponentShares& shares = componentShares();
    for (int x = 0; x < count; ++x, pixel += 4) {
        const std::uint8_t alphaByte = pixel[3];
        const auto at = static_cast<std::size_t>(oneSum ? 0 : x);
        if (alphaByte == 0) {
            continue;
        }
        if (alphaByte == 255) {
            sums[at] += shares.red[pixel[0]] + shares.green[pixel[1]] + shares.blue[pixel[2]];
            weights[at] += 255;
            continue;
        }
        const double alpha = alphaByte / 255.0;
        sums[at] += std::llround(
            alpha * linearizedLuma(pixel[0] / 255.0 / alpha, pixel[1] / 255.0 / alpha, pixel[2] / 255.0 / alpha) *
            kUnit);
        weights[at] += alphaByte;
    }
}

const std::uint8_t* pixelAt(const ImageRepresentation& pixels, int x, int y) {
    return pixels.pixels().data() + static_cast<std::size_t>(y) * pixels.bytesPerRow() + std::size_t{4} * x;
}

std::optional<double> averageOf(std::int64_t sum, std::int64_t weight) {
    if (weight <= 0) {
        return std::nullopt;
    }
    return (static_cast<double>(sum) / kUnit) / (static_cast<double>(weight) / 255.0);
}

std::optional<double> averageOver(const ImageRepresentation& pixels, const PixelRect& area) {
    std::int64_t sum = 0;
    std::int64_t weight = 0;
    for (int y = area.y0; y < area.y1; ++y) {
        sumRow(pixelAt(pixels, area.x0, y), area.x1 - area.x0, &sum, &weight, true);
    }
    return averageOf(sum, weight);
}

// Rectangles at most this many rows high (names) are summed from the running sums of their rows.
constexpr int kMostRowsSummedByRow = 32;

// The running sums over the rows of `area`, across the whole image.
std::shared_ptr<const Band> bandOver(const ImageRepresentation& pixels, const PixelRect& area) {
    auto band = std::make_shared<Band>();
    band->y0 = area.y0;
    band->y1 = area.y1;
    const int width = pixels.pixelsWide();
    band->sums.assign(static_cast<std::size_t>(width) + 1, 0);
    band->weights.assign(static_cast<std::size_t>(width) + 1, 0);
    for (int y = area.y0; y < area.y1; ++y) {
        sumRow(pixelAt(pixels, 0, y), width, band->sums.data() + 1, band->weights.data() + 1, false);
    }
    for (std::size_t x = 1; x < band->sums.size(); ++x) {
        band->sums[x] += band->sums[x - 1];
        band->weights[x] += band->weights[x - 1];
    }
    return band;
}

// Each row from its running sums, made for the rows the memo finds worth it, else pixel by pixel.
// `area` is at most kMostRowsSummedByRow rows high.
std::optional<double> averageByRows(const ImageRepresentation& pixels, const PixelRect& area,
                                    WallpaperLuminanceMemo& memo) {
    const auto x0 = static_cast<std::size_t>(area.x0);
    const auto x1 = static_cast<std::size_t>(area.x1);
    std::int64_t sum = 0;
    std::int64_t weight = 0;
    std::array<WallpaperLuminanceMemo::RowUse, kMostRowsSummedByRow> uses;
    memo.useRows(area.y0, std::span(uses).first(static_cast<std::size_t>(area.y1 - area.y0)));
    for (int y = area.y0; y < area.y1; ++y) {
        auto& [row, worthMaking] = uses[static_cast<std::size_t>(y - area.y0)];
        if (worthMaking) {
            row = bandOver(pixels, PixelRect{0, y, 0, y + 1});
            memo.storeRow(row);
        }
        if (row) {
            sum += row->sums[x1] - row->sums[x0];
            weight += row->weights[x1] - row->weights[x0];
        } else {
            sumRow(pixelAt(pixels, area.x0, y), area.x1 - area.x0, &sum, &weight, true);
        }
    }
    return averageOf(sum, weight);
}

} // namespace

std::optional<PixelRect> backdropPixelArea(const WallpaperSample& sample, const Rect& screenRect) {
    if (!sample.image || sample.image->representations().empty() || sample.screenFrame.isEmpty()) {
        return std::nullopt;
    }
    const ImageRepresentation& pixels = sample.image->representations().front();
    // Standardized once: names ask for their pixels on every paint.
    const Rect display = sample.screenFrame.standardized();
    const Rect rect = screenRect.standardized();
    const double sx = pixels.pixelsWide() / display.size.width;
    const double sy = pixels.pixelsHigh() / display.size.height;
    const double displayTop = display.origin.y + display.size.height;
    return PixelRect{
        std::clamp(static_cast<int>(std::floor((rect.origin.x - display.origin.x) * sx)), 0, pixels.pixelsWide()),
        std::clamp(static_cast<int>(std::floor((displayTop - (rect.origin.y + rect.size.height)) * sy)), 0,
                   pixels.pixelsHigh()),
        std::clamp(static_cast<int>(std::ceil((rect.origin.x + rect.size.width - display.origin.x) * sx)), 0,
                   pixels.pixelsWide()),
        std::clamp(static_cast<int>(std::ceil((displayTop - rect.origin.y) * sy)), 0, pixels.pixelsHigh())};
}

std::optional<double> averageBackdropLuminance(const WallpaperSample& sample, const Rect& screenRect) {
    const std::optional<PixelRect> covered = backdropPixelArea(sample, screenRect);
    return covered ? averageBackdropLuminance(sample, *covered) : std::nullopt;
}

std::optional<double> averageBackdropLuminance(const WallpaperSample& sample, const PixelRect& area) {
    const ImageRepresentation& pixels = sample.image->representations().front();
    if (sample.luminance) {
        if (const std::optional<std::optional<double>> kept = sample.luminance->find(area)) {
            return *kept;
        }
    }
    if (area.x0 >= area.x1 || area.y0 >= area.y1 || !pixels.isBitmap()) {
        return std::nullopt;
    }
    std::shared_ptr<const Band> band = sample.luminance ? sample.luminance->band(area.y0, area.y1) : nullptr;
    // A wide rectangle over rows not yet summed (a palette's body) is worth summing across the whole
    // image: the next ones over those rows cost two subtractions.
    if (!band && sample.luminance && 2 * (area.x1 - area.x0) >= pixels.pixelsWide()) {
        band = bandOver(pixels, area);
        sample.luminance->storeBand(band);
    }
    const auto x0 = static_cast<std::size_t>(area.x0);
    const auto x1 = static_cast<std::size_t>(area.x1);
    std::optional<double> average;
    if (band) {
        average = averageOf(band->sums[x1] - band->sums[x0], band->weights[x1] - band->weights[x0]);
    } else if (sample.luminance && area.y1 - area.y0 <= kMostRowsSummedByRow) {
        average = averageByRows(pixels, area, *sample.luminance);
    } else {
        average = averageOver(pixels, area);
    }
    if (sample.luminance) {
        sample.luminance->store(area, average);
    }
    return average;
}

bool contrastFillIsDark(double luminance) {
    return luminance >= automaticNameContrastFilterAmount;
}

} // namespace zelmar
