#pragma once

// RegisteredWindowSurfaces: palette windows that stand only in the window registry (no drawing).
// The controller runs on them exactly as on Qt panels: the window list, window-at-point and the
// simulated input see the same windows. Used by tests and by headless runs. Nothing is drawn, so
// no item view asks for item transitions. The invisible windows
// (ghost and snap resistance) let clicks through and are practically transparent.

#include "palette/window/controller/palette_window_surfaces.h"

#include "platform/windows/registered_window.h"

#include <algorithm>

namespace zelmar {

class RegisteredWindowSurfaces final : public PaletteWindowSurfaces {
public:
    explicit RegisteredWindowSurfaces(platform::WindowRegistry& registry) : registry_(registry) {}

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
    std::unique_ptr<platform::OwnWindow> makeTooltipWindow(std::shared_ptr<TooltipCanvas>) override {
        return std::make_unique<platform::RegisteredWindow>(registry_);
    }
    // Without text measurement: 7 points a character, one or two 16-point lines, with padding.
    Size tooltipSize(const TooltipCanvas::Content& content) const override {
        const std::size_t longest = std::max(content.title.size(), content.subtitle ? content.subtitle->size() : 0);
        return {static_cast<double>(longest) * 7 + 20, content.subtitle ? 40.0 : 24.0};
    }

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
};

} // namespace zelmar
