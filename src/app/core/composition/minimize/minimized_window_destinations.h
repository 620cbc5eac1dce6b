#pragma once

// MinimizedWindowDestinations: the palettes' answers to the minimized-windows engine. Which palettes
// list a display's minimized windows (those on the display, else the nearest display's one), which
// of them a window flies into (the first that animates, when its effect takes any time), the effect
// of a palette (its own, else the Dock's default), and where a window's cell lies in its palette.
// Reads the central model (also its palettes' full-screen displays), the attached displays, the palette windows and the
// Dock settings; keeps nothing of its own. Main thread only; the referenced collaborators outlive it.

#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "central/zelmar_model.h"
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::app {

class MinimizedWindowDestinations {
public:
    struct Sources {
        DisplayDirectory& displays;
        // Both are released first when the program quits: there are no palettes then.
        std::weak_ptr<ZelmarModel> model;
        std::weak_ptr<PaletteWindowCoordinator> windows;
        ZelmarVekDockSettingsController& dock;
        ZelmarVekMinimizedWindows& service;
    };

    explicit MinimizedWindowDestinations(Sources sources) : s_(std::move(sources)) {}

    static PaletteInstanceID instanceOf(const PaletteModel& model);

    // The central model's palette models; none once it is released.
    std::vector<std::shared_ptr<PaletteModel>> paletteModels() const;
    std::shared_ptr<PaletteModel> paletteModel(const PaletteInstanceID& instance) const;
    // Some display shows full-screen content now.
    bool showsFullScreenContent() const;

    std::vector<std::shared_ptr<PaletteModel>> candidates(std::uint32_t displayID) const;
    std::shared_ptr<PaletteModel> destination(std::uint32_t displayID) const;
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteModel& model) const;
    // Where the window's cell lies (`arriving`: as it will once the window has flown in).
    std::optional<ZelmarVekMinimizedWindowDestination> artworkDestination(const ZelmarVekMinimizedWindowID& window,
                                                                          const PaletteInstanceID& instance,
                                                                          bool arriving) const;

private:
    Sources s_;
};

} // namespace zelmar::app
