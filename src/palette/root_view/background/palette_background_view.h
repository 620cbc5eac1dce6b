#pragma once

// PaletteBackgroundView: the background plate of a palette, drawn at the magnified background frame
// of every frame so it grows and shrinks with magnification: the Dock-like material for the Dock
// kinds, a visual-effect material (the HUD one for "match system", light, medium light, dark, ultra
// dark), regular or clear glass (clear tinted with the glass tint colour, the whole at that
// colour's opacity), or an almost invisible fill that still takes the pointer ("clear"). Corners
// follow the background corner rule; a Dock kind gets the radius even with square corners. The
// sampled wallpaper behind the plate is what the materials blur. Main thread only.

#include <cstdint>
#include <optional>

#include <QImage>
#include <QRectF>

#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "palette/material/tamberlin_background_view.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "ui/drawing/materials.h"

class QPainter;

namespace zelmar {

struct PaletteBackgroundInputs {
    PaletteAppearance appearance;
    PaletteEdge edge = PaletteEdge::bottom;
    PaletteAnchor anchor = PaletteAnchor::center;
    bool isBumpedFromCorner = false;
    // The system's glass tint amount.
    double liquidGlassTintAmount = 0.5;
    TamberlinVersion currentVersion = TamberlinVersion::macOS26;
    SystemColors systemColors;
};

// The Dock-like material a Dock kind is drawn with, for a plate of `size`.
TamberlinBackground tamberlinBackground(const PaletteBackgroundInputs& inputs, Size size);

class PaletteBackgroundView {
public:
    // `rect` in the painter's coordinates; `screenRect` where it lies on screen, when known.
    void paint(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
               const PaletteBackgroundInputs& inputs, ui::MaterialContext context, WallpaperSampler* wallpaper);

private:
    std::optional<ui::MaterialBackdrop> backdrop(const Rect& screenRect, WallpaperSampler* wallpaper);

    TamberlinBackgroundView tamberlin_;
    ui::MaterialPainter materials_;
    // The wallpaper capture as a Qt image, kept while it is the current one.
    std::shared_ptr<const Image> capture_;
    QImage wallpaper_;
};

} // namespace zelmar
