#pragma once

// PaletteBackgroundView: the background plate of a palette, drawn at the magnified background frame
// of every frame so it grows and shrinks with magnification:
//
// - the Dock kinds stand on the Dock-like material (a TamberlinBackground: `dock` in the running
//   system's generation, the others in their own; vertical on a left or right edge; the liquid-glass
//   tint amount only for macOS 27, the palette's override when enabled), unclipped, with the corner
//   radius even where the corners are square;
// - "match system", light, medium light, dark and ultra dark show a VisualEffectBackground (the HUD,
//   light, medium light, dark and ultra dark materials), regular or clear glass (clear tinted with
//   the glass tint colour, the whole at that colour's opacity), or an almost invisible fill that
//   still takes the pointer ("clear"), each clipped to the plate's corners.
// Corners follow the background corner rule. The sampled wallpaper behind the plate is what the
// materials show through. The material view, once made, is kept and updated while the palette's
// material stays a Dock kind; every plate is drawn from an image made again only when its look
// changes (size, pixel density, material values, the wallpaper behind it). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>
#include <QRectF>

#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "palette/material/tamberlin_background.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "ui/drawing/cached_drawing.h"
#include "ui/drawing/materials.h"
#include "ui/drawing/rounded_rectangle.h"
#include "ui/drawing/visual_effect_background.h"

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
    explicit PaletteBackgroundView(platform::CoreAnimationFilters& coreAnimation) : coreAnimation_(coreAnimation) {}

    // `rect` in the painter's coordinates; `screenRect` where it lies on screen, when known.
    void paint(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
               const PaletteBackgroundInputs& inputs, ui::MaterialContext context, WallpaperSampler* wallpaper);

    // The Dock-like material's view while the palette has one.
    const TamberlinView* tamberlinView() const { return tamberlin_.get(); }

private:
    // Everything the look of a plate other than the Dock kinds depends on.
    struct PlateKey {
        PaletteMaterial material = PaletteMaterial::clear;
        ui::ColorScheme colorScheme = ui::ColorScheme::light;
        bool reduceTransparency = false;
        ui::CornerRadii radii;
        ui::CornerStyle style = ui::CornerStyle::continuous;
        Color tint;
        qint64 wallpaper = 0;
        std::array<double, 4> source{};

        bool operator==(const PlateKey&) const = default;
    };

    std::optional<ui::MaterialBackdrop> backdrop(const Rect& screenRect, WallpaperSampler* wallpaper);
    void paintDockMaterial(QPainter& painter, const QRectF& rect, const PaletteBackgroundInputs& inputs,
                           const ui::MaterialContext& context);
    void paintPlate(QPainter& painter, const QRectF& rect, const PaletteBackgroundInputs& inputs,
                    const ui::MaterialContext& context);

    platform::CoreAnimationFilters& coreAnimation_;
    std::unique_ptr<TamberlinView> tamberlin_;
    std::optional<ui::VisualEffectBackground> visualEffect_;
    ui::MaterialPainter materials_;
    ui::CachedDrawing<PlateKey> plate_;
    // The wallpaper capture as a Qt image, kept while it is the current one.
    std::shared_ptr<const Image> capture_;
    QImage wallpaper_;
};

} // namespace zelmar
