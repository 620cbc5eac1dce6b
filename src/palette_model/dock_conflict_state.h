#pragma once

// DockConflictState: where the system Dock is and whether the palette's background overlaps it,
// whether Game Mode is on, and the shade of automatically coloured item names from the luminance
// sampled behind the palette. The palette model answers its visibility questions from this.
//
// - Assigning the Dock geometry, equal or not, re-evaluates the overlap; the background frame is
//   plain storage, so the window side calls `updateBackgroundIntersectsDock` after setting it.
//   Rectangles that only touch, empty or infinite ones never overlap.
// - `activeDockConflictBehavior`: a palette that reserves space never conflicts; otherwise the
//   configured behaviour applies when its trigger holds (a known Dock position; for `intersects`
//   the overlap, for `sameDisplayEdge` the Dock on the palette's edge).
// - A luminance that is not finite is logged and ignored; others are clamped to 0 ... 1.
// Main thread only.

#include <optional>

#include "display/dock_geometry.h"
#include "foundation/color/color.h"
#include "foundation/geometry.h"
#include "foundation/observation/observed.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

class DockConflictState {
public:
    const std::optional<DockGeometry>& dockGeometry() const { return dockGeometry_.get(); }
    void setDockGeometry(std::optional<DockGeometry> geometry);
    const std::optional<Rect>& dockConflictBackgroundFrame() const { return dockConflictBackgroundFrame_; }
    void setDockConflictBackgroundFrame(std::optional<Rect> frame) { dockConflictBackgroundFrame_ = frame; }
    bool backgroundIntersectsDock() const { return backgroundIntersectsDock_.get(); }
    void updateBackgroundIntersectsDock();
    bool isGameModeActive() const { return isGameModeActive_.get(); }
    void setIsGameModeActive(bool active) { isGameModeActive_.set(active); }

    PaletteDockConflictBehavior activeDockConflictBehavior(const PaletteConfiguration& configuration) const;

    NameTextShade nameTextShade() const { return nameTextShade_.get(); }
    // The shade the window decided from a wallpaper sample or the appearance alone.
    void setNameTextShade(NameTextShade shade) { nameTextShade_.set(shade); }
    const std::optional<double>& automaticNameBackdropLuminance() const { return automaticNameBackdropLuminance_; }
    // `glassTintInSRGB`: the palette's resolved glass tint, when it converts to sRGB.
    void updateAutomaticNameBackdrop(const PaletteAppearance& appearance, bool systemIsDark, double luminance,
                                     const std::optional<Color>& glassTintInSRGB = std::nullopt);

private:
    Observed<std::optional<DockGeometry>> dockGeometry_;
    std::optional<Rect> dockConflictBackgroundFrame_;
    Observed<bool> backgroundIntersectsDock_{false};
    Observed<bool> isGameModeActive_{false};
    Observed<NameTextShade> nameTextShade_{NameTextShade::light};
    std::optional<double> automaticNameBackdropLuminance_;
};

} // namespace zelmar
