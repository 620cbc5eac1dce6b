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
    const std::optional<double> luma = sample ? averageBackdropLuminance(*sample, nameInScreen) : std::nullopt;
    if (!luma) {
        return fallback;
    }
    return contrastFillIsDark(*luma) ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
}

} // namespace zelmar
