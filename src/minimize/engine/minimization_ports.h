/*
 * Forwards each call to tracking, the system or the palettes, with an object always there to
 * receive it. Tracking and the system are chosen once, in the constructor: the one given, or a
 * member that answers for an absent one. The palettes are looked up anew on each call, since they
 * may go at any time. Which object answers in their place depends on whether setPalettes has ever
 * been called.
 */
#pragma once

// MinimizationPorts: the engine's side of its three ports (window tracking, the palettes and the
// system), each call answering what the port's header says when its target is absent or gone, so
// that the engine's parts ask without checking. Tracking outlives the engine and the engine owns
// the system; the palettes are held weakly. Main thread only.

#include "minimize/engine/ports/minimization_palettes.h"
#include "minimize/engine/ports/minimization_system.h"
#include "minimize/engine/ports/minimization_tracking.h"

#include "foundation/locked_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

// The forwarding calls are const although their targets may change state, so a part that holds
// only a const reference to the ports can still give commands.
class MinimizationPorts {
public:
    // Either argument may be null. The system is moved into ownedSystem_ first and system_ is then
    // bound from that member, because the parameter is empty after the move.
    MinimizationPorts(MinimizationTracking* tracking, std::shared_ptr<MinimizationSystem> system)
        : tracking_(tracking ? *tracking : absentTracking_), ownedSystem_(std::move(system)),
          system_(ownedSystem_ ? *ownedSystem_ : absentSystem_) {}

    // A copy's references and fallback pointer could point into the object it was copied from and
    // dangle once that went.
    MinimizationPorts(const MinimizationPorts&) = delete;
    MinimizationPorts& operator=(const MinimizationPorts&) = delete;

    // From this call on, missing palettes are answered by gonePalettes_, even if the pointer
    // passed is already empty; nothing switches back to palettelessPalettes_.
    void setPalettes(std::weak_ptr<MinimizationPalettes> palettes) {
        palettes_ = std::move(palettes);
        withoutPalettes_ = &gonePalettes_;
    }

    // Window tracking.
    void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      MinimizationTracking::Completion completion) const {
        tracking_.setMinimized(minimized, window, focusOnRestore, std::move(completion));
    }
    void focusWindow(const ZelmarVekMinimizedWindowID& window, MinimizationTracking::Completion completion) const {
        tracking_.focusWindow(window, std::move(completion));
    }
    void configureInterception(const ZelmarVekMinimizationInterception& interception) const {
        tracking_.configureInterception(interception);
    }
    void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) const {
        tracking_.setKeyboardLayout(layout);
    }
    void beginMonitoring(std::uint64_t epoch) const { tracking_.beginMonitoring(epoch); }
    void endMonitoring() const { tracking_.endMonitoring(); }
    std::vector<ZelmarVekMinimizationWindowSnapshot> trackedSnapshots() const { return tracking_.snapshots(); }
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                       std::optional<platform::WindowNumber> keyWindow) const {
        tracking_.setOwnWindows(std::move(windows), keyWindow);
    }

    // The system.
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const {
        return system_.attachedDisplays();
    }
    std::uint32_t mainDisplayID() const { return system_.mainDisplayID(); }
    bool reduceMotion() const { return system_.reduceMotion(); }
    bool activateApplication(platform::Pid pid) const { return system_.activateApplication(pid); }
    void yieldActivation(platform::Pid pid) const { system_.yieldActivation(pid); }
    ZelmarVekMinimizationApplication ownApplication() const { return system_.ownApplication(); }
    std::optional<Image> applicationIcon(const std::string& path) const { return system_.applicationIcon(path); }
    std::optional<Image> windowSymbol() const { return system_.windowSymbol(); }

    // The palettes.
    void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) const {
        // The locked port is a temporary that lasts until the end of this statement, so the
        // palettes cannot go during the call. Two calls in a row may still be answered
        // differently: the first by live palettes, the second by gonePalettes_.
        palettes()->reserve(descriptors);
    }
    std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID& window,
                                                                   std::uint32_t display) const {
        return palettes()->destination(window, display);
    }
    bool inboundAnimationIsEligible(std::uint32_t display) const {
        return palettes()->inboundAnimationIsEligible(display);
    }
    bool destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) const {
        return palettes()->destinationIsPending(window, display);
    }
    bool destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) const {
        return palettes()->destinationIsEligible(palette, display);
    }
    std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID& window,
                                                                     const PaletteInstanceID& palette) const {
        return palettes()->sourceArtwork(window, palette);
    }
    void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette,
                          bool hidden) const {
        palettes()->setArtworkHidden(window, palette, hidden);
    }
    bool prepareTransition() const { return palettes()->prepareTransition(); }
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID& palette) const {
        return palettes()->animationStyle(palette);
    }
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) const {
        return palettes()->restoreLayoutIsPending(window);
    }
    void startRestoreLayout(const ZelmarVekMinimizedWindowID& window) const { palettes()->startRestoreLayout(window); }

private:
    // The live palettes, held for one call, or the absent answers when there are none.
    LockedPort<MinimizationPalettes> palettes() const { return {palettes_.lock(), *withoutPalettes_}; }

    // The references and the fallback pointer below may refer to these members, so they belong to
    // this object and live as long as it does.
    mutable AbsentMinimizationTracking absentTracking_;
    mutable AbsentMinimizationSystem absentSystem_;
    mutable AbsentMinimizationPalettes gonePalettes_;
    mutable PalettelessMinimizationPalettes palettelessPalettes_;

    MinimizationTracking& tracking_;
    // Must stay declared above system_: members are initialized in declaration order, and system_
    // is bound by reading this pointer.
    std::shared_ptr<MinimizationSystem> ownedSystem_;
    MinimizationSystem& system_;
    // Empty until setPalettes, so locking it gives null and palettelessPalettes_ answers. Once
    // set, the live palettes answer, and after they go gonePalettes_ does. Being weak, it never
    // keeps the palettes alive between calls.
    std::weak_ptr<MinimizationPalettes> palettes_;
    // Palettes that went answer as those of a program that quits; an engine never given any runs
    // without them.
    MinimizationPalettes* withoutPalettes_ = &palettelessPalettes_;
};

} // namespace zelmar
