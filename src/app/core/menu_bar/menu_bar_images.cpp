#include "app/core/menu_bar/menu_bar_images.h"

#include <functional>

namespace zelmar::app {

namespace {

constexpr int kPoints = 18;
constexpr int kScale = 2;
constexpr int kPixels = kPoints * kScale;

// Point coordinates from the top left; a pixel is set when `inked` holds at its centre.
std::optional<Image> draw(const std::function<bool(double x, double y)>& inked) {
    Bytes pixels(static_cast<std::size_t>(kPixels) * kPixels * 4, 0);
    for (int row = 0; row < kPixels; ++row) {
        for (int column = 0; column < kPixels; ++column) {
            const double x = (column + 0.5) / kScale;
            const double y = (row + 0.5) / kScale;
            if (inked(x, y)) {
                // Opaque black, premultiplied: only alpha is set.
                pixels[(static_cast<std::size_t>(row) * kPixels + column) * 4 + 3] = 255;
            }
        }
    }
    std::optional<ImageRepresentation> representation =
        ImageRepresentation::make(kPixels, kPixels, Size{kPoints, kPoints}, std::move(pixels));
    if (!representation) {
        return std::nullopt;
    }
    return Image(Size{kPoints, kPoints}, {std::move(*representation)});
}

bool inside(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// The strip along the bottom edge and its three tiles above it.
bool strip(double x, double y) {
    return inside(x, y, 1, 13, 17, 16);
}
bool tiles(double x, double y, double lift) {
    for (int tile = 0; tile < 3; ++tile) {
        const double left = 2.5 + tile * 4.75;
        if (inside(x, y, left, 7.5 + lift, left + 3.5, 11 + lift)) {
            return true;
        }
    }
    return false;
}
bool outline(double x, double y) {
    return strip(x, y) && !inside(x, y, 2, 14, 16, 15);
}

} // namespace

std::optional<Image> menuBarImage(std::string_view name) {
    if (name == "MenuBarIcon") {
        return draw([](double x, double y) { return strip(x, y) || tiles(x, y, 0); });
    }
    if (name == "MenuBarIconHidden") {
        return draw([](double x, double y) { return outline(x, y); });
    }
    if (name == "MenuBarIconAutoHidden") {
        // The tiles sit low, behind a dashed edge.
        return draw([](double x, double y) {
            const bool dash = inside(x, y, 1, 13, 17, 14) && static_cast<int>(x) % 3 != 2;
            return dash || tiles(x, y, 3.5);
        });
    }
    return std::nullopt;
}

} // namespace zelmar::app
