#pragma once

// PaletteMinimizationAdapter: the palettes as the minimized-windows engine asks them
// (MinimizationPalettes), and the engine's windows written into the palettes.
//
// - Destinations: which palettes list a display's minimized windows (those on the display, else
//   the nearest display's one), which of them a window flies into (the first that animates, when
//   its effect takes any time), the effect of a palette (its own, else the Dock's default), and
//   where a window's cell lies in its palette.
// - Publication: each window is a cell of every palette that lists its display's minimized
//   windows, in the engine's order, in the palette's minimized-window section; its artwork is
//   hidden while the window is not minimized or a flight covers it. The engine then hears which
//   windows palettes show, and that automatic thumbnail refreshes pause while a display shows
//   full-screen content.
// - While its coordinator is inactive no palette takes a flight and no transition is prepared; the
//   cells and the layout still answer.
// - The engine holds it weakly: when it is gone, the engine hears what the port's header says.
// Keeps, per palette, the artwork flights cover. Main thread only; the collaborators outlive it,
// the central model and the palette windows are held weakly.

#include "minimize/engine/ports/minimization_palettes.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "central/zelmar_model.h"
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "store/zelmar_store.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelmar::app {

// What the palettes' side of minimizing reads, for the adapter and the coordinator that decides
// when the engine runs.
struct MinimizationPaletteSources {
    DisplayDirectory& displays;
    ZelmarStore& store;
    // Both are released first when the program quits: there are no palettes then.
    std::weak_ptr<ZelmarModel> model;
    std::weak_ptr<PaletteWindowCoordinator> windows;
    ZelmarVekDockSettingsController& dock;
    settings::ZelmarVekMinimizedWindowsEnableCoordinator& permissions;
};

class PaletteMinimizationAdapter final : public MinimizationPalettes {
public:
    PaletteMinimizationAdapter(MinimizationPaletteSources sources, ZelmarVekMinimizedWindows& service)
        : sources_(std::move(sources)), service_(service) {}

    void setActive(bool active) { active_ = active; }
    // Both permissions a flight (and monitoring) needs.
    bool hasPermissions() const;

    static PaletteInstanceID instanceOf(const PaletteModel& model);
    // The central model's palette models; none once it is released.
    std::vector<std::shared_ptr<PaletteModel>> paletteModels() const;
    // Some display shows full-screen content now.
    bool showsFullScreenContent() const;

    // The engine's windows, or `descriptors` when given.
    void publish(std::optional<std::vector<ZelmarVekMinimizedWindowDescriptor>> descriptors = {});
    // Forgets the covered artwork and takes every cell out of the palettes.
    void clear();

    void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) override;
    std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID& window,
                                                                   std::uint32_t display) override;
    bool inboundAnimationIsEligible(std::uint32_t display) override;
    bool destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) override;
    bool destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) override;
    std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID& window,
                                                                     const PaletteInstanceID& palette) override;
    // A flight covers (or no longer covers) the window's artwork in the palette.
    void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette,
                          bool hidden) override;
    bool prepareTransition() override;
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID& palette) override;
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) override;
    void startRestoreLayout(const ZelmarVekMinimizedWindowID& window) override;

private:
    std::shared_ptr<PaletteModel> paletteModel(const PaletteInstanceID& instance) const;
    std::vector<std::shared_ptr<PaletteModel>> candidates(std::uint32_t displayID) const;
    // The palette a window on the display flies into; none when no palette there animates.
    std::shared_ptr<PaletteModel> destinationPalette(std::uint32_t displayID) const;
    ZelmarVekMinimizationAnimationStyle styleOf(const PaletteModel& model) const;
    // Where the window's cell lies (`arriving`: as it will once the window has flown in).
    std::optional<ZelmarVekMinimizedWindowDestination> artworkDestination(const ZelmarVekMinimizedWindowID& window,
                                                                          const PaletteInstanceID& instance,
                                                                          bool arriving) const;

    MinimizationPaletteSources sources_;
    ZelmarVekMinimizedWindows& service_;
    std::map<PaletteInstanceID, std::unordered_set<ZelmarVekMinimizedWindowID>> proxyHiddenArtwork_;
    bool active_ = false;
};

} // namespace zelmar::app
