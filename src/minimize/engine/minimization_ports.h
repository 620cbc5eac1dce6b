#pragma once

// MinimizationPorts: the engine's side of its three ports (window tracking, the palettes and the
// system), each call answering what the port's header says when its target is absent or gone, so
// that the engine's parts ask without checking. Tracking outlives the engine and the engine owns
// the system; the palettes are held weakly. Main thread only.

#include "minimize/engine/ports/minimization_palettes.h"
#include "minimize/engine/ports/minimization_system.h"
#include "minimize/engine/ports/minimization_tracking.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class MinimizationPorts {
public:
    MinimizationPorts(MinimizationTracking* tracking, std::shared_ptr<MinimizationSystem> system)
        : tracking_(tracking), system_(std::move(system)) {}

    void setPalettes(std::weak_ptr<MinimizationPalettes> palettes) {
        palettes_ = std::move(palettes);
        palettesInstalled_ = true;
    }

    // Window tracking.
    void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      MinimizationTracking::Completion completion) const {
        if (tracking_) {
            tracking_->setMinimized(minimized, window, focusOnRestore, std::move(completion));
        } else {
            completion(false);
        }
    }
    void focusWindow(const ZelmarVekMinimizedWindowID& window, MinimizationTracking::Completion completion) const {
        if (tracking_) {
            tracking_->focusWindow(window, std::move(completion));
        } else {
            completion(false);
        }
    }
    void configureInterception(const ZelmarVekMinimizationInterception& interception) const {
        if (tracking_) {
            tracking_->configureInterception(interception);
        }
    }
    void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) const {
        if (tracking_) {
            tracking_->setKeyboardLayout(layout);
        }
    }
    void beginMonitoring(std::uint64_t epoch) const {
        if (tracking_) {
            tracking_->beginMonitoring(epoch);
        }
    }
    void endMonitoring() const {
        if (tracking_) {
            tracking_->endMonitoring();
        }
    }
    // None without tracking.
    std::optional<std::vector<ZelmarVekMinimizationWindowSnapshot>> trackedSnapshots() const {
        return tracking_ ? std::optional(tracking_->snapshots()) : std::nullopt;
    }
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                       std::optional<platform::WindowNumber> keyWindow) const {
        if (tracking_) {
            tracking_->setOwnWindows(std::move(windows), keyWindow);
        }
    }

    // The system.
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const {
        return system_ ? system_->attachedDisplays() : std::vector<ZelmarVekMinimizedWindowGeometry::Display>{};
    }
    std::uint32_t mainDisplayID() const { return system_ ? system_->mainDisplayID() : 0; }
    bool reduceMotion() const { return system_ && system_->reduceMotion(); }
    // None when there is no system to ask.
    std::optional<bool> activateApplication(platform::Pid pid) const {
        return system_ ? std::optional(system_->activateApplication(pid)) : std::nullopt;
    }
    void yieldActivation(platform::Pid pid) const {
        if (system_) {
            system_->yieldActivation(pid);
        }
    }
    ZelmarVekMinimizationApplication ownApplication() const {
        return system_ ? system_->ownApplication() : ZelmarVekMinimizationApplication{};
    }
    std::optional<Image> applicationIcon(const std::string& path) const {
        return system_ ? system_->applicationIcon(path) : std::nullopt;
    }
    std::optional<Image> windowSymbol() const { return system_ ? system_->windowSymbol() : std::nullopt; }

    // The palettes.
    void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) const {
        if (const auto palettes = palettes_.lock()) {
            palettes->reserve(descriptors);
        }
    }
    std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID& window,
                                                                   std::uint32_t display) const {
        const auto palettes = palettes_.lock();
        return palettes ? palettes->destination(window, display) : std::nullopt;
    }
    bool inboundAnimationIsEligible(std::uint32_t display) const {
        const auto palettes = palettes_.lock();
        return palettes && palettes->inboundAnimationIsEligible(display);
    }
    bool destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) const {
        const auto palettes = palettes_.lock();
        return palettes && palettes->destinationIsPending(window, display);
    }
    bool destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) const {
        const auto palettes = palettes_.lock();
        return palettes ? palettes->destinationIsEligible(palette, display) : !palettesInstalled_;
    }
    std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID& window,
                                                                     const PaletteInstanceID& palette) const {
        const auto palettes = palettes_.lock();
        return palettes ? palettes->sourceArtwork(window, palette) : std::nullopt;
    }
    void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette,
                          bool hidden) const {
        if (const auto palettes = palettes_.lock()) {
            palettes->setArtworkHidden(window, palette, hidden);
        }
    }
    bool prepareTransition() const {
        const auto palettes = palettes_.lock();
        return palettes ? palettes->prepareTransition() : !palettesInstalled_;
    }
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID& palette) const {
        const auto palettes = palettes_.lock();
        return palettes ? palettes->animationStyle(palette) : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
    }
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) const {
        const auto palettes = palettes_.lock();
        return palettes && palettes->restoreLayoutIsPending(window);
    }
    void startRestoreLayout(const ZelmarVekMinimizedWindowID& window) const {
        if (const auto palettes = palettes_.lock()) {
            palettes->startRestoreLayout(window);
        }
    }

private:
    MinimizationTracking* tracking_;
    std::shared_ptr<MinimizationSystem> system_;
    std::weak_ptr<MinimizationPalettes> palettes_;
    // Palettes that went answer as the palettes of a program that quits; none were ever installed
    // only on an engine that runs without them.
    bool palettesInstalled_ = false;
};

} // namespace zelmar
