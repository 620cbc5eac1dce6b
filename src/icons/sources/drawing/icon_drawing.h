#pragma once

// Drawing icons into squares. Pure functions of their arguments; safe from any thread.
//
// - `scaledIconDrawing`: an image of `side` by `side` points drawn each time it is drawn: the
//   source fitted and centred in the square inset on each side by (1 − scale) / 2 of the side,
//   each inset rounded to whole points.
// - `makeScaledIconImage`: the same drawn now, as bitmaps of `side` and twice `side` pixels
//   (rounded up), `side` taken as `iconSide` takes it; when neither can be made, the drawing itself.
//   It never fails.
// - `recolorFolderArtwork`: folder artwork drawn at `pixels` pixels and tinted with a colour the
//   way a monochrome colour filter at full intensity tints it (each pixel becomes the colour at the
//   pixel's luminance, its alpha kept); an image of `pixels` points. Nothing when it cannot be drawn.
// - `composeFolderSymbol`: a Finder folder symbol drawn onto folder artwork at `pixels` pixels
//   (s = pixels / 512): the artwork over the whole square, then the symbol image fitted into a square
//   of 170·s keeping its aspect, centred across, its centre 220·s above the bottom edge. The symbol
//   image comes drawn in its colour (`folderSymbolColor`). Nothing when either cannot be drawn.
// - `folderArtworkForType`: the artwork of a kind of folder: the folder artwork itself for the
//   generic folder, and for a special folder that artwork with the kind's glyph (`folderTypeGlyph`,
//   drawn in the folder symbols' blue) composed as a folder symbol is. A glyph that cannot be drawn
//   leaves the plain artwork, so a special folder is never worse off than a plain one.

#include "icons/sources/folders/folder_icon_type.h"

#include "foundation/color/color.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <optional>

namespace zelmar {

// The share of the icon square that artwork fills at the squircle scale (207/256).
inline constexpr double kSquircleScale = 0.80859375;

// The largest icon drawn, a side: the largest icon size magnified twice. Larger sizes are drawn at
// it, so that no size asked for can make bitmaps beyond a few megabytes.
inline constexpr double kLargestIconSide = 512;

// A side of 1…kLargestIconSide points; a non-finite one counts as 1.
double iconSide(double points);

Image scaledIconDrawing(const Image& source, double side, double scale,
                        ImageInterpolation interpolation = ImageInterpolation::high);
Image makeScaledIconImage(const Image& source, double side, double scale);
std::optional<Image> recolorFolderArtwork(const Image& artwork, const Color& color, std::int64_t pixels);
std::optional<Image> composeFolderSymbol(const Image& artwork, const Image& symbol, std::int64_t pixels);
// The symbol's colour for a label colour, or for none (the blue of the label table): 24 % of the
// way to black.
Color folderSymbolColor(const std::optional<Color>& labelColor);
Image folderArtworkForType(FolderIconType type, const Image& folderArtwork, const std::optional<Image>& glyph,
                           std::int64_t pixels);
// The point size a folder symbol is drawn at on artwork of `pixels` pixels.
inline double folderSymbolPointSize(std::int64_t pixels) {
    return 170.0 * static_cast<double>(pixels) / 512.0;
}

} // namespace zelmar
