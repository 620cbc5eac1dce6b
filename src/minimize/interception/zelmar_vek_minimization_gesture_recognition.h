#pragma once

// ZelmarVekMinimizationGestureRecognition: decides, for each event the minimize event tap hears,
// whether it belongs to a minimize gesture: a single click on the minimize button of a tracked
// window (or one of our own), or Command-M (with or without Option) typed with whichever key types
// "m" in the current layout, aimed at the frontmost application's focused window. The events of a
// recognised gesture are swallowed, one request is sent per gesture, every other event passes.
//
// - The compatibility policy and the Command-M passthrough list rule per application; nothing is
//   recognised or held while secure event input is on.
// - Lookups use only the tap's published state; Accessibility is asked only for events that can
//   start a gesture, with a messaging time-out of 0.015 s, and every lookup reports its outcome to
//   the diagnostics.
// - Missing input permissions give interception up: `interceptionRequested` goes false and
//   `interceptionFailed` is called; the event passes.
// Tap thread only.

#include "minimize/interception/zelmar_vek_minimization_input_diagnostics.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"

#include "platform/input/event_taps.h"
#include "platform/system/permissions.h"
#include "platform/windows/accessibility.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar {

class ZelmarVekMinimizationGestureRecognition {
public:
    static constexpr double kLookupTimeout = 0.015;

    struct Environment {
        platform::Accessibility& accessibility;
        const platform::EventTaps& taps;
        const platform::Permissions& permissions;
        platform::Pid ownPid = 0;
    };
    struct Actions {
        std::function<void(const ZelmarVekMinimizationRequest&)> send;
        std::function<void()> interceptionFailed;
        std::function<void(std::uint32_t)> keyboardLayoutRequested;
    };

    ZelmarVekMinimizationGestureRecognition(Environment environment, ZelmarVekMinimizationTapState& state,
                                            ZelmarVekMinimizationInputDiagnostics& diagnostics, Actions actions)
        : environment_(environment), state_(state), diagnostics_(diagnostics), actions_(std::move(actions)) {}

    // Any event of the tap's mask other than the disabled notices.
    platform::TapVerdict handle(platform::EventType type, const platform::TapEvent& event);

private:
    using Outcome = ZelmarVekMinimizationInputDiagnostics::LookupOutcome;

    platform::TapVerdict mouseUp(const platform::TapEvent& event);
    platform::TapVerdict keyDown(const platform::TapEvent& event);
    platform::TapVerdict mouseDown(const platform::TapEvent& event);
    platform::TapVerdict minimizeFocusedWindow(const platform::TapEvent& event);
    bool isCommandMCandidate(const platform::TapEvent& event);
    std::optional<ZelmarVekMinimizationWindowSnapshot> hitTestButtons(std::int64_t recipient, Point location);
    std::optional<ZelmarVekMinimizationWindowSnapshot> hitTestTargets(platform::Pid pid, Point location,
                                                                      Outcome& outcome);
    std::optional<ZelmarVekMinimizedWindowID> focusedWindow();
    std::optional<ZelmarVekMinimizedWindowID> focusedTarget(Outcome& outcome);
    // The application's element with the lookup time-out; nothing (and `outcome` failed) when the
    // time-out cannot be set.
    std::optional<platform::AXElement> lookupElement(platform::Pid pid, Outcome& outcome);
    bool hasInputPermissions() const;
    void giveUpInterception();

    Environment environment_;
    ZelmarVekMinimizationTapState& state_;
    ZelmarVekMinimizationInputDiagnostics& diagnostics_;
    Actions actions_;
};

} // namespace zelmar
