#pragma once

// Automatic name contrast: each item name picks black or white for itself from what lies directly
// behind it, without going through the palette model. Where there is nothing to measure, the name
// keeps the colour its caller resolved, so it is never left invisible.

#include <optional>

#include "foundation/color/color.h"
#include "foundation/geometry.h"
#include "palette/wallpaper/wallpaper_sampler.h"

namespace zelmar {

// Whether names can be filled by contrast at all: there is a backdrop to measure.
bool contrastRenderingAvailable(const WallpaperSampler* wallpaper);
// Opaque black over a bright backdrop under `nameInScreen`, opaque white over a dark one,
// `fallback` when nothing can be measured.
Color automaticNameContrastFill(WallpaperSampler* wallpaper, const Rect& nameInScreen, const Color& fallback);
// The same over a sample already taken of the display under the name.
Color automaticNameContrastFill(const WallpaperSample& behind, const Rect& nameInScreen, const Color& fallback);
// The same over the name's pixels of that sample (`backdropPixelArea`), none when it has none.
Color automaticNameContrastFill(const WallpaperSample& behind,
                                const std::optional<WallpaperLuminanceMemo::PixelRect>& nameArea,
                                const Color& fallback);

} // namespace zelmar
