#pragma once

// ZelmarVekMinimizationGestureRecognition: decides, for each event the minimize event tap hears,
// whether it belongs to a minimize gesture: a single click on the minimize button of a tracked
// window (or one of our own), or Command-M (with or without Option) typed with whichever key types
// "m" in the current layout, aimed at the frontmost application's focused window. The events of a
// recognised gesture are swallowed, the event that completes one hands back its request (one per
// gesture), every other event passes.
//
// - The compatibility policy and the Command-M passthrough list rule per application; nothing is
//   recognised or held while secure event input is on.
// - Lookups use only the tap's published state; Accessibility is asked only for events that can
//   start a gesture, with a messaging time-out of 0.015 s, and every lookup reports its outcome to
//   the diagnostics.
// - Missing input permissions give interception up: `interceptionRequested` goes false and
//   the listener hears `interceptionFailed`; the event passes. A keyboard type without layout is
//   asked of the listener once.
// Tap thread only.

#include "minimize/interception/zelmar_vek_minimization_input_diagnostics.h"
#include "minimize/interception/zelmar_vek_minimization_tap_listener.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"

#include "platform/input/event_taps.h"
#include "platform/system/permissions.h"
#include "platform/windows/accessibility.h"

#include <cstdint>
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
    // What one event decided: whether it passes, and the request of the gesture it completed.
    struct Decision {
        Decision(platform::TapVerdict verdict) : verdict(verdict) {}
        Decision(platform::TapVerdict verdict, ZelmarVekMinimizationRequest request)
            : verdict(verdict), request(std::move(request)) {}

        platform::TapVerdict verdict;
        std::optional<ZelmarVekMinimizationRequest> request;
    };

    ZelmarVekMinimizationGestureRecognition(Environment environment, ZelmarVekMinimizationTapState& state,
                                            ZelmarVekMinimizationInputDiagnostics& diagnostics,
                                            ZelmarVekMinimizationTapListener& listener)
        : environment_(environment), state_(state), diagnostics_(diagnostics), listener_(listener) {}

    // Any event of the tap's mask other than the disabled notices.
    Decision handle(platform::EventType type, const platform::TapEvent& event);

private:
    using Outcome = ZelmarVekMinimizationInputDiagnostics::LookupOutcome;

    Decision mouseUp(const platform::TapEvent& event);
    Decision keyDown(const platform::TapEvent& event);
    platform::TapVerdict mouseDown(const platform::TapEvent& event);
    Decision minimizeFocusedWindow(const platform::TapEvent& event);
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
    ZelmarVekMinimizationTapListener& listener_;
};

} // namespace zelmar
