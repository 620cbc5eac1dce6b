/*
 * Each double pairs a struct of optional closures, held in `on`, with overrides that forward to
 * them. A call looks at its closure at the moment it is made, so a test may set, swap or clear one
 * between calls. A set closure receives the call's arguments and its result becomes the answer; an
 * empty one is never invoked, since calling an empty std::function throws std::bad_function_call.
 * The doubles keep no record of calls, so a test that wants one keeps it in what its closures
 * capture.
 */
#pragma once

// The minimized-windows engine's ports answered by closures, for tests that answer only some
// calls. A closure left unset answers what the engine did when that call had no answer: nothing
// happens, a completion answers false, a question answers no; a palette is eligible and a
// transition prepared, and a display takes flights when some destination is answered.

#include "minimize/engine/ports/minimization_palettes.h"
#include "minimize/engine/ports/minimization_system.h"
#include "minimize/engine/ports/minimization_tracking.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

// Two of the calls carry a completion, and exactly one side owns it: the closure when one is set,
// otherwise the double, which answers before the call returns.
class TrackingDouble final : public MinimizationTracking {
public:
    struct Answers {
        // A closure set here or in `focusWindow` takes over the completion. The double does not
        // call it afterwards, so the closure must run it or store it for the test to run later;
        // dropping it leaves the caller without an answer.
        std::function<void(bool minimized, const ZelmarVekMinimizedWindowID&, bool focusOnRestore, Completion)>
            setMinimized;
        std::function<void(const ZelmarVekMinimizedWindowID&, Completion)> focusWindow;
        std::function<void(const ZelmarVekMinimizationInterception&)> configureInterception;
        std::function<void(const ZelmarVekMinimizationKeyboardLayout&)> setKeyboardLayout;
        std::function<void(std::uint64_t)> beginMonitoring;
        std::function<void()> endMonitoring;
        std::function<std::vector<ZelmarVekMinimizationWindowSnapshot>()> snapshots;
        std::function<void(std::vector<ZelmarVekMinimizationWindowSnapshot>, std::optional<platform::WindowNumber>)>
            setOwnWindows;
    };
    // Public and empty at first, so a test assigns single members. What a closure captures by
    // reference must outlive the last call made through the port.
    Answers on;

    void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      Completion completion) override {
        if (on.setMinimized) {
            // The completion is moved in this branch alone, which leaves it intact for the direct
            // call in the other one.
            on.setMinimized(minimized, window, focusOnRestore, std::move(completion));
        } else {
            // Runs inside the caller's own call, so code under test sees the failure before
            // `setMinimized` returns.
            completion(false);
        }
    }
    void focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion) override {
        if (on.focusWindow) {
            on.focusWindow(window, std::move(completion));
        } else {
            completion(false);
        }
    }
    void configureInterception(const ZelmarVekMinimizationInterception& interception) override {
        if (on.configureInterception) {
            on.configureInterception(interception);
        }
    }
    void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) override {
        if (on.setKeyboardLayout) {
            on.setKeyboardLayout(layout);
        }
    }
    void beginMonitoring(std::uint64_t epoch) override {
        if (on.beginMonitoring) {
            on.beginMonitoring(epoch);
        }
    }
    void endMonitoring() override {
        if (on.endMonitoring) {
            on.endMonitoring();
        }
    }
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots() const override {
        // Asked afresh on each call, so a closure can return a different list each time. Being
        // const does not prevent that: std::function can be called through a const object and may
        // change what it captured.
        return on.snapshots ? on.snapshots() : std::vector<ZelmarVekMinimizationWindowSnapshot>{};
    }
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                       std::optional<platform::WindowNumber> keyWindow) override {
        if (on.setOwnWindows) {
            on.setOwnWindows(std::move(windows), keyWindow);
        }
    }
};

class PalettesDouble final : public MinimizationPalettes {
public:
    // `destination` does double duty: besides giving destinations, its mere presence decides the
    // default of `inboundAnimationIsEligible`. The other closures affect their own call alone.
    struct Answers {
        std::function<void(const std::vector<ZelmarVekMinimizedWindowDescriptor>&)> reserve;
        std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&,
                                                                         std::uint32_t)>
            destination;
        std::function<bool(std::uint32_t)> inboundAnimationIsEligible;
        std::function<bool(const ZelmarVekMinimizedWindowID&, std::uint32_t)> destinationIsPending;
        std::function<bool(const PaletteInstanceID&, std::uint32_t)> destinationIsEligible;
        std::function<std::optional<ZelmarVekMinimizedWindowDestination>(const ZelmarVekMinimizedWindowID&,
                                                                         const PaletteInstanceID&)>
            sourceArtwork;
        std::function<void(const ZelmarVekMinimizedWindowID&, const PaletteInstanceID&, bool)> setArtworkHidden;
        std::function<bool()> prepareTransition;
        std::function<ZelmarVekMinimizationAnimationStyle(const PaletteInstanceID&)> animationStyle;
        std::function<bool(const ZelmarVekMinimizedWindowID&)> restoreLayoutIsPending;
        std::function<void(const ZelmarVekMinimizedWindowID&)> startRestoreLayout;
    };
    Answers on;

    void reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) override {
        if (on.reserve) {
            on.reserve(descriptors);
        }
    }
    std::optional<ZelmarVekMinimizedWindowDestination> destination(const ZelmarVekMinimizedWindowID& window,
                                                                   std::uint32_t display) override {
        // An empty result has two sources, no closure or a closure that returned std::nullopt, and
        // the caller cannot tell them apart.
        return on.destination ? on.destination(window, display) : std::nullopt;
    }
    bool inboundAnimationIsEligible(std::uint32_t display) override {
        // The fallback tests whether a `destination` closure exists and does not call it. With
        // only `destination` set, display 7 is eligible even if that closure would return
        // std::nullopt for 7; with neither set, the answer is false. Set this closure to refuse a
        // display while still answering destinations.
        return on.inboundAnimationIsEligible ? on.inboundAnimationIsEligible(display)
                                             : static_cast<bool>(on.destination);
    }
    bool destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) override {
        // The && form gives false for an empty closure, because the right side is not evaluated.
        // Questions whose default is yes use the opposite form, `!closure || closure(...)`.
        return on.destinationIsPending && on.destinationIsPending(window, display);
    }
    bool destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) override {
        // Empty closure: `!on.destinationIsEligible` is true and the call is skipped, giving true.
        // Set closure: the left side is false, so its own answer decides. Changing this to the &&
        // form would turn the default into a refusal.
        return !on.destinationIsEligible || on.destinationIsEligible(palette, display);
    }
    std::optional<ZelmarVekMinimizedWindowDestination> sourceArtwork(const ZelmarVekMinimizedWindowID& window,
                                                                     const PaletteInstanceID& palette) override {
        return on.sourceArtwork ? on.sourceArtwork(window, palette) : std::nullopt;
    }
    void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette,
                          bool hidden) override {
        if (on.setArtworkHidden) {
            on.setArtworkHidden(window, palette, hidden);
        }
    }
    // Defaults to true so that a test which says nothing about preparation gets past this step; a
    // closure returning false makes it fail.
    bool prepareTransition() override { return !on.prepareTransition || on.prepareTransition(); }
    ZelmarVekMinimizationAnimationStyle animationStyle(const PaletteInstanceID& palette) override {
        // Without a closure the style is whatever `of` yields for an absent value, so the default
        // follows that function and is not fixed here.
        return on.animationStyle ? on.animationStyle(palette) : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
    }
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) override {
        return on.restoreLayoutIsPending && on.restoreLayoutIsPending(window);
    }
    void startRestoreLayout(const ZelmarVekMinimizedWindowID& window) override {
        if (on.startRestoreLayout) {
            on.startRestoreLayout(window);
        }
    }
};

// Most of these calls are const queries, yet their closures may still count calls or change
// captured state.
class SystemDouble final : public MinimizationSystem {
public:
    struct Answers {
        std::function<std::vector<ZelmarVekMinimizedWindowGeometry::Display>()> attachedDisplays;
        std::function<std::uint32_t()> mainDisplayID;
        std::function<bool()> reduceMotion;
        std::function<bool(platform::Pid)> activateApplication;
        std::function<void(platform::Pid)> yieldActivation;
        std::function<ZelmarVekMinimizationApplication()> ownApplication;
        // Returns a plain Image, unlike `windowSymbol` below, so a set closure has to supply an
        // icon for each path it is asked about.
        std::function<Image(const std::string& path)> applicationIcon;
        std::function<std::optional<Image>()> windowSymbol;
    };
    Answers on;

    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const override {
        return on.attachedDisplays ? on.attachedDisplays() : std::vector<ZelmarVekMinimizedWindowGeometry::Display>{};
    }
    // Unanswered, the ID is 0 and the list of attached displays is empty, so a test that needs a
    // main display among the attached ones must set both closures and keep their IDs in agreement.
    std::uint32_t mainDisplayID() const override { return on.mainDisplayID ? on.mainDisplayID() : 0; }
    bool reduceMotion() const override { return on.reduceMotion && on.reduceMotion(); }
    // Unanswered, the application is taken as brought forward: nothing is reported.
    bool activateApplication(platform::Pid pid) override {
        return !on.activateApplication || on.activateApplication(pid);
    }
    void yieldActivation(platform::Pid pid) override {
        if (on.yieldActivation) {
            on.yieldActivation(pid);
        }
    }
    ZelmarVekMinimizationApplication ownApplication() const override {
        return on.ownApplication ? on.ownApplication() : ZelmarVekMinimizationApplication{};
    }
    std::optional<Image> applicationIcon(const std::string& path) const override {
        // The closure's Image is wrapped here to match the port's optional result. A missing icon
        // can therefore be expressed only by leaving the closure unset.
        return on.applicationIcon ? std::optional(on.applicationIcon(path)) : std::nullopt;
    }
    // The closure's optional passes through as it is, so a set closure can itself report that
    // there is no symbol.
    std::optional<Image> windowSymbol() const override { return on.windowSymbol ? on.windowSymbol() : std::nullopt; }
};

} // namespace zelmar
