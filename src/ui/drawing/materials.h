#pragma once

// Visual-effect materials and glass, drawn as stable approximations of the platform's live
// materials: what lies behind the shape (a sample of the wallpaper, handed in by the caller) is
// blurred, its saturation raised, and a tint laid over it; glass adds a rim of light. The recipes
// below are the whole definition, so a material looks the same on every run and every machine:
//
// | material        | blur | saturation | tint, light scheme      | tint, dark scheme      |
// |-----------------|------|------------|-------------------------|------------------------|
// | light (1)       | 30   | 1.8        | white 0.97 at 0.70      | same                   |
// | dark (2)        | 30   | 1.8        | white 0.12 at 0.72      | same                   |
// | popover (6)     | 30   | 1.8        | white 0.96 at 0.78      | white 0.17 at 0.78     |
// | mediumLight (8) | 30   | 1.8        | white 0.84 at 0.72      | same                   |
// | ultraDark (9)   | 30   | 1.6        | white 0.06 at 0.86      | same                   |
// | hudWindow (13)  | 30   | 1.8        | white 0.93 at 0.76      | white 0.10 at 0.76     |
// | glass regular   | 10   | 1.4        | white 1.00 at 0.18      | white 0.00 at 0.22     |
// | glass clear     | 4    | 1.1        | white 1.00 at 0.05      | white 0.00 at 0.08     |
//
// (blur: radius in points; tint: grey level and opacity.) Glass also gets a 1-point rim inside its
// shape, white from 0.55 at the top to 0.15 at the bottom, and tinted glass lays its tint colour at
// half opacity over clear glass (the caller applies the tint's own alpha to the whole, as the
// palette background does).
//
// - Without a backdrop, the backdrop is taken to be mid grey (0.5): the material is then a flat
//   colour, the same every time.
// - With reduce transparency, the tint is drawn opaque and nothing shows through, as the platform
//   does.
// - The backdrop is `wallpaper`'s `source` rectangle (in its pixels), which lies behind the shape's
//   bounding rectangle; anything outside the image counts as mid grey too. The blur reaches across
//   the shape's edges into the rest of the wallpaper, as a live backdrop's does.
//
// MaterialPainter keeps the treated (blurred, saturated and tinted) wallpaper between draws, so a
// view that redraws its material on every frame of an animation treats the wallpaper once: only a
// change of the wallpaper image, its scale against the shape, the recipe, or a draw that reads
// beyond what is kept treats it again. What is kept is only the part a draw read (a palette reads
// the strip of the wallpaper behind it), treated with what the blur reaches around it, so it shows
// exactly what a treatment of the whole wallpaper shows there. The last few treatments are kept for
// all painters together, the free functions' included, so views drawing one recipe over one part of
// one wallpaper image share its treatment.
// Main thread only.

#include "ui/environment/environment.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace zelmar::ui {

// The platform's material numbers.
enum class VisualEffectMaterial { light = 1, dark = 2, popover = 6, mediumLight = 8, ultraDark = 9, hudWindow = 13 };
enum class GlassStyle { regular, clear };

struct MaterialRecipe {
    double blurRadius = 0;
    double saturation = 1;
    QColor tint;

    bool operator==(const MaterialRecipe&) const = default;
};

MaterialRecipe materialRecipe(VisualEffectMaterial material, ColorScheme scheme);
MaterialRecipe glassRecipe(GlassStyle style, ColorScheme scheme);

struct MaterialBackdrop {
    QImage wallpaper;
    QRectF source;
};

// A material drawn with one colour where its backdrop (the treated wallpaper, or the flat or
// opaque colour standing for it) would go, everything laid over it drawn as usual; with `rimAt`,
// glass's rim has its gradient's colour at that point (0 top, 1 bottom) all around.
struct MaterialStandIn {
    QColor backdrop;
    std::optional<double> rimAt;
};

struct MaterialContext {
    ColorScheme colorScheme = ColorScheme::light;
    bool reduceTransparency = false;
    std::optional<MaterialBackdrop> backdrop;
    // When set, the material is drawn as a stand-in (MaterialStandIn) that tells what it adds
    // from what shows through it.
    std::optional<MaterialStandIn> standIn;
};

class MaterialPainter {
public:
    void drawMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                      const MaterialContext& context);
    void drawGlass(QPainter& painter, const QPainterPath& shape, GlassStyle style, const std::optional<QColor>& tint,
                   const MaterialContext& context);
    // The treated backdrop of `recipe` alone, without what glass lays over it.
    void drawRecipe(QPainter& painter, const QPainterPath& shape, const MaterialRecipe& recipe,
                    const MaterialContext& context);
};

void drawMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                  const MaterialContext& context);
void drawGlass(QPainter& painter, const QPainterPath& shape, GlassStyle style, const std::optional<QColor>& tint,
               const MaterialContext& context);

} // namespace zelmar::ui
