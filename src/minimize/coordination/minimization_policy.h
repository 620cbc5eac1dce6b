#pragma once

// MinimizationPolicy: the pure decisions of the minimization coordinator. Whether the engine is
// wanted at all (a palette that shows minimized windows on an attached display), whether it is
// requested (wanted, both permissions, no interception failure), why it stops when it is not, which
// window utilities run and which gestures stay ours, the decision logged and handed to the engine,
// and the status line and retry button of the minimized-windows settings. The coordinator reads
// the inputs and applies the effects in its own order; nothing here reads or changes anything.

#include "minimize/coordination/minimization_diagnostics.h"
#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include "model/palettes/palette_configuration.h"

#include "foundation/uuid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class MinimizationPolicy {
public:
    using State = MinimizationDiagnostics::State;
    using Compatibility = ZelmarVekMinimizationCompatibility::Policy;

    static constexpr const char* kSuspendedMessage =
        "Window minimization is suspended until Screen Recording and Accessibility access are restored.";

    // What the decision rests on, read once per update.
    struct Inputs {
        std::size_t attachedDisplays = 0;
        bool demand = false;
        bool permissions = false;
        // The last failure of interception; forgotten while nothing demands the engine.
        std::optional<std::string> interceptionFailure;
    };

    // The known window utilities that run, and whether the window-shade utility, whose settings
    // decide which gestures it claims, is one of them.
    struct Utilities {
        std::vector<ZelmarVekMinimizationCompatibility::Application> running;
        bool windowShadeRuns = false;
    };

    // Whether a palette that shows minimized windows shows on one of the `attached` displays.
    static bool hasDemand(const std::vector<PaletteConfiguration>& palettes, const std::vector<Uuid>& attached);
    static bool isRequested(const Inputs& inputs);
    // Why the engine stops when it is not requested.
    static std::string stopReason(const Inputs& inputs);
    // A process that quit but is still listed does not count.
    static Utilities runningUtilities(const std::vector<ZelmarVekMinimizationCompatibility::RunningProcess>& processes);
    static Compatibility effectiveCompatibility(const Utilities& utilities, const Compatibility& utilityPolicy);
    static State state(const Inputs& inputs, bool dockIsReady, const Compatibility& effective);
    static bool canRetrySetup(const Inputs& inputs, const std::optional<std::string>& dockError);
    // None while nothing demands the engine; otherwise the first of: the suspension, the
    // interception's failure, the Dock's error, what the running utilities claim.
    static std::optional<std::string> statusMessage(const Inputs& inputs, const std::optional<std::string>& dockError,
                                                    const Utilities& utilities, const Compatibility& utilityPolicy);
};

} // namespace zelmar
