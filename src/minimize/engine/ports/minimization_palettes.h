#pragma once

// MinimizationPalettes: what the minimized-windows engine asks of the palettes that show minimized
// windows: where a window's cell lies, whether a palette may take a flight, when their layout has
// settled, and what to hide while an image flies. The engine's owner installs it
// (`ZelmarVekMinimizedWindows::setPalettes`) and the engine holds it weakly: the palettes may go
// first when the program quits. Main thread only.
//
// What the engine is answered once the palettes are gone is `AbsentMinimizationPalettes` below; an
// engine that was never given palettes is answered by `PalettelessMinimizationPalettes`.

#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar {

class MinimizationPalettes {
public:
    // A minimize batch took cells for `descriptors`: the palettes lay them out now.
    virtual void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) = 0;
    // The cell the window flies into on the display, as it will be once it has arrived.
    virtual std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID& window,
                                                                           std::uint32_t display) = 0;
    // A palette on the display takes minimize flights.
    virtual bool inboundAnimationIsEligible(std::uint32_t display) = 0;
    // A palette on the display takes the window, whose cell is not laid out yet.
    virtual bool destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) = 0;
    // The palette is still the one the display's minimize flights go to.
    virtual bool destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) = 0;
    // Where the window's cell lies in the palette now, for a restore's flight out of it.
    virtual std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID& window,
                                                                             const PaletteInstanceID& palette) = 0;
    virtual void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette,
                                  bool hidden) = 0;
    // The prerequisites of a flight hold (permissions, the Dock's takeover); asked before each.
    virtual bool prepareTransition() = 0;
    virtual ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID& palette) = 0;
    // The palettes' layout that takes a restored window's cell away: whether it has yet to settle
    // before a flight can leave the cell, and its start once the flight stands over the cell.
    virtual bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) = 0;
    virtual void startRestoreLayout(const ZelmarVekMinimizedWindowID& window) = 0;

protected:
    ~MinimizationPalettes() = default;
};

// The palettes of a program that quits: nothing is laid out, hidden or eligible, there is no cell to
// fly to or from, and no flight is prepared, so a batch minimizes or restores the system's way.
class AbsentMinimizationPalettes : public MinimizationPalettes {
public:
    void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>&) final {}
    std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID&,
                                                                   std::uint32_t) final {
        return std::nullopt;
    }
    bool inboundAnimationIsEligible(std::uint32_t) final { return false; }
    bool destinationIsPending(const ZelmarVekMinimizedWindowID&, std::uint32_t) final { return false; }
    bool destinationIsEligible(const PaletteInstanceID&, std::uint32_t) override { return false; }
    std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID&,
                                                                     const PaletteInstanceID&) final {
        return std::nullopt;
    }
    void setArtworkHidden(const ZelmarVekMinimizedWindowID&, const PaletteInstanceID&, bool) final {}
    bool prepareTransition() override { return false; }
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID&) final {
        return ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
    }
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID&) final { return false; }
    void startRestoreLayout(const ZelmarVekMinimizedWindowID&) final {}
};

// An engine that runs without palettes (as in a test): the answers of absent palettes, except that
// every destination stays eligible and every transition is prepared.
class PalettelessMinimizationPalettes final : public AbsentMinimizationPalettes {
public:
    bool destinationIsEligible(const PaletteInstanceID&, std::uint32_t) override { return true; }
    bool prepareTransition() override { return true; }
};

} // namespace zelmar
