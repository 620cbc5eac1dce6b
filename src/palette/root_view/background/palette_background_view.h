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
// material stays a Dock kind. Plates are composed on every frame from kept images (a ComposedPlate
// face made again only when the look, the thickness or the pixel density changes, and the treated
// wallpaper over the area around the plate, a ui::KeptPlateBackdrop), so a plate that changes
// length on every frame of magnification costs a composition, not a drawing; the Dock material
// with refraction, which bends what lies behind it, is drawn by its view. A plate along the top or
// bottom but of the Dock kinds is composed only where the paint can show it (its device, the area
// repainted, the display): a repaint of a few cells, or a plate far longer than its display,
// composes and keeps that part alone. With
// `PlateDrawing::direct` every plate is drawn by its material, as a reference. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QImage>
#include <QRectF>

#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "palette/material/tamberlin_background.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "ui/drawing/composed_plate.h"
#include "ui/drawing/materials.h"
#include "ui/drawing/plate_backdrop.h"
#include "ui/drawing/rounded_rectangle.h"
#include "ui/drawing/visual_effect_background.h"

class QPainter;

namespace zelmar {

// SharedWallpaperImages: one Qt image per wallpaper capture, over the capture's own pixels, for
// every palette that draws over it. The materials key what they keep by the Qt image, so palettes
// over one display share one treated wallpaper instead of holding one each. The images belong to
// the palettes that hold them: once the last one takes a newer capture, the older one's pixels are
// freed, since the wallpaper is captured again every minute the palettes paint. Main thread only.
class SharedWallpaperImages {
public:
    struct Shared {
        std::shared_ptr<const Image> capture;
        QImage image;
    };

    // The one every palette draws from.
    static SharedWallpaperImages& forPalettes();

    // The image over `capture`: the one already held for it, else a new one.
    std::shared_ptr<const Shared> imageOf(const std::shared_ptr<const Image>& capture);
    // How many captures a palette still holds an image of.
    std::size_t heldCount() const;

private:
    std::vector<std::weak_ptr<const Shared>> held_;
};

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

enum class PlateDrawing { composed, direct };

class PaletteBackgroundView {
public:
    explicit PaletteBackgroundView(platform::CoreAnimationFilters& coreAnimation,
                                   PlateDrawing drawing = PlateDrawing::composed)
        : coreAnimation_(coreAnimation), drawing_(drawing) {}

    // `rect` in the painter's coordinates; `screenRect` where it lies on screen, when known.
    void paint(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
               const PaletteBackgroundInputs& inputs, ui::MaterialContext context, WallpaperSampler* wallpaper);

    // Whether the plates that follow are drawn at rest: what lies behind one is then made for the
    // plate alone, without the room beyond its ends a plate that grows takes.
    void setAtRest(bool atRest) { atRest_ = atRest; }

    // The Dock-like material's view while the palette has one.
    const TamberlinView* tamberlinView() const { return tamberlin_.get(); }
    // How often the composed plates' face and backdrop were made.
    std::uint64_t plateFaceRenderCount() const { return plate_.renderCount() + dockPlate_.renderCount(); }
    std::uint64_t plateBackdropRenderCount() const { return plateBackdrop_.renderCount(); }
    // Lets go of what the plates kept to draw a plate that changes from frame to frame, what lies
    // behind the plate and the faces of lengths other than the last included; called once the
    // palette is at rest. The next plate drawn makes them again, the backdrop from the treated
    // wallpaper the materials keep.
    void releaseChangingPlateImages() {
        plate_.releaseKept();
        dockPlate_.releaseKept();
        plateBackdrop_.release();
    }
    // The bytes of the composed plates that `releaseChangingPlateImages` lets go.
    qsizetype changingPlateBytes() const { return plate_.keptBytes() + dockPlate_.keptBytes(); }
    // The bytes of what is kept behind the plate.
    qsizetype plateBackdropBytes() const { return plateBackdrop_.keptBytes(); }
    // The bytes of the composed plates' faces.
    qsizetype plateFaceBytes() const { return plate_.faceBytes() + dockPlate_.faceBytes(); }

private:
    // Everything the look of a plate other than the Dock kinds depends on, but what lies behind it.
    struct PlateLook {
        PaletteMaterial material = PaletteMaterial::clear;
        ui::ColorScheme colorScheme = ui::ColorScheme::light;
        bool reduceTransparency = false;
        ui::CornerRadii radii;
        ui::CornerStyle style = ui::CornerStyle::continuous;
        Color tint;

        bool operator==(const PlateLook&) const = default;
    };
    // How the material treats what lies behind the plate (nothing: the plate shows none of it),
    // and the wallpaper it treats: its image, size and the screen frame it covers.
    struct BackdropKey {
        std::variant<std::monostate, ui::MaterialRecipe, TamberlinParameters> treatment;
        bool reduceTransparency = false;
        qint64 wallpaper = 0;
        std::array<double, 6> placement{};

        bool operator==(const BackdropKey&) const = default;
    };

    // Of a plate at `rect` (`screenRect` on screen), the part a drawing with `painter` needs: all of
    // it, or where it runs far beyond what the painter can show (its device, the area it repaints,
    // the display), a shorter plate cut in whole device pixels where it lies out of sight, beyond
    // its ends' reach (`endLength`). Away from its ends a plate shows the same pixels wherever it
    // starts and ends, so what shows is the same, and what is kept to draw it is bounded by what
    // shows, not by the plate: one of a hundred thousand items runs far past its display.
    struct PlatePart {
        QRectF rect;
        std::optional<Rect> screenRect;
    };
    PlatePart shownPart(const QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                        ui::PlateAxis axis, double endLength) const;
    std::optional<ui::MaterialBackdrop> backdrop(const Rect& screenRect, WallpaperSampler* wallpaper);
    // The current wallpaper capture behind `area`.
    std::optional<ui::MaterialBackdrop> backdropOver(const Rect& area) const;
    void paintDockMaterial(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                           const PaletteBackgroundInputs& inputs, const ui::MaterialContext& context);
    void composeDockMaterial(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                             ui::PlateAxis axis);
    using BackdropRender = std::function<void(QPainter& painter, const QRectF& bounds,
                                              const std::optional<ui::MaterialBackdrop>& backdrop)>;
    // The kept backdrop behind a plate at `rect`, made by `render` when it must be.
    ui::PlateBackdrop behind(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                             ui::PlateAxis axis, BackdropKey key, const BackdropRender& render);
    void paintPlate(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                    const PaletteBackgroundInputs& inputs, const ui::MaterialContext& context);
    void drawPlate(QPainter& painter, const QRectF& bounds, const PlateLook& look, const ui::MaterialContext& context);
    void composePlate(QPainter& painter, const QRectF& rect, const std::optional<Rect>& screenRect,
                      const PaletteBackgroundInputs& inputs, const PlateLook& look, const ui::MaterialContext& context);

    platform::CoreAnimationFilters& coreAnimation_;
    PlateDrawing drawing_;
    bool atRest_ = false;
    std::unique_ptr<TamberlinView> tamberlin_;
    std::optional<ui::VisualEffectBackground> visualEffect_;
    ui::MaterialPainter materials_;
    ui::ComposedPlate<PlateLook> plate_;
    ui::ComposedPlate<TamberlinView::Look> dockPlate_;
    ui::KeptPlateBackdrop<BackdropKey> plateBackdrop_;
    // The wallpaper capture as a Qt image, kept while it is the current one, and the display it covers.
    std::shared_ptr<const SharedWallpaperImages::Shared> capture_;
    QImage wallpaper_;
    Rect display_;
};

} // namespace zelmar
