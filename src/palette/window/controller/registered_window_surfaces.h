#pragma once

// RegisteredWindowSurfaces: palette windows that stand only in the window registry (no drawing).
// The controller runs on them exactly as on Qt panels: the window list, window-at-point and the
// simulated input see the same windows. Used by tests and by headless runs. Nothing is drawn, so
// no item view asks for item transitions. The invisible windows
// (ghost and snap resistance) let clicks through and are practically transparent.

#include "palette/window/controller/palette_window_surfaces.h"

#include "platform/windows/registered_window.h"

namespace zelmar {

class RegisteredWindowSurfaces final : public PaletteWindowSurfaces {
public:
    // `measurement` lays the tooltip bubbles out; it outlives the surfaces.
    RegisteredWindowSurfaces(platform::WindowRegistry& registry, const platform::TextMeasurement& measurement)
        : registry_(registry), measurement_(measurement) {}

    std::unique_ptr<platform::OwnWindow> makePaletteWindow(const std::shared_ptr<PaletteModel>&,
                                                           const std::shared_ptr<PaletteWindowFramePresentation>&,
                                                           ItemTransitionRequest) override {
        return std::make_unique<platform::RegisteredWindow>(registry_);
    }
    bool showsItemViews() const override { return false; }
    std::unique_ptr<platform::OwnWindow> makeGhostWindow() override { return makeInvisibleWindow(); }
    std::unique_ptr<platform::OwnWindow> makeSnapResistanceWindow() override { return makeInvisibleWindow(); }
    std::unique_ptr<platform::OwnWindow> makeAnchorMarkerWindow(std::shared_ptr<AnchorMarkerCanvas>) override {
        return std::make_unique<platform::RegisteredWindow>(registry_);
    }
    std::unique_ptr<platform::OwnWindow> makeTooltipWindow(std::shared_ptr<TooltipBubbleHosting>) override {
        return std::make_unique<platform::RegisteredWindow>(registry_);
    }
    const platform::TextMeasurement& textMeasurement() const override { return measurement_; }

    // The alpha of the invisible auxiliary windows.
    static constexpr double kInvisibleAlpha = 0.001;

private:
    std::unique_ptr<platform::OwnWindow> makeInvisibleWindow() {
        auto window = std::make_unique<platform::RegisteredWindow>(registry_);
        window->setAlphaValue(kInvisibleAlpha);
        window->setIgnoresMouseEvents(true);
        return window;
    }

    platform::WindowRegistry& registry_;
    const platform::TextMeasurement& measurement_;
};

} // namespace zelmar
