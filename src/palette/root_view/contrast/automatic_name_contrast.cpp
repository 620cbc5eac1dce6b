/*
 * Chooses a name's fill by narrowing in steps: the first overload gets a wallpaper sample, the
 * second turns the name's screen rectangle into pixels, and the third averages their luma and
 * picks black or white. A step that finds nothing to work on ends in the caller's fallback.
 */
#include "palette/root_view/contrast/automatic_name_contrast.h"

#include "palette/root_view/contrast/backdrop_luminance.h"

namespace zelmar {

bool contrastRenderingAvailable(const WallpaperSampler* wallpaper) {
    return wallpaper != nullptr;
}

Color automaticNameContrastFill(WallpaperSampler* wallpaper, const Rect& nameInScreen, const Color& fallback) {
    if (!wallpaper) {
        return fallback;
    }
    const std::optional<WallpaperSample> sample = wallpaper->sample(nameInScreen);
    return sample ? automaticNameContrastFill(*sample, nameInScreen, fallback) : fallback;
}

Color automaticNameContrastFill(const WallpaperSample& behind, const Rect& nameInScreen, const Color& fallback) {
    return automaticNameContrastFill(behind, backdropPixelArea(behind, nameInScreen), fallback);
}

Color automaticNameContrastFill(const WallpaperSample& behind,
                                const std::optional<WallpaperLuminanceMemo::PixelRect>& nameArea,
                                const Color& fallback) {
    const std::optional<double> luma = nameArea ? averageBackdropLuminance(behind, *nameArea) : std::nullopt;
    if (!luma) {
        return fallback;
    }
    // A luma exactly at the threshold counts as bright and gives black.
    return contrastFillIsDark(*luma) ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
}

} // namespace zelmar
