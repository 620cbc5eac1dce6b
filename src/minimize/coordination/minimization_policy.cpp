/*
 * Pure decision rules for window minimization: the functions keep no state and work only from
 * their arguments. Palette settings and attached displays yield the demand, which joins
 * permissions and any interception failure in the inputs; these, with the Dock's readiness and the
 * policy in effect for running utilities, yield the state to act on. The stop reason and the
 * status message test the same obstacles in the same order, so the log and the user are told of
 * the same one.
 */
#include "minimize/coordination/minimization_policy.h"

#include "minimize/interception/zelmar_vek_window_shade_preferences.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace zelmar {

namespace {

std::string lowercased(std::string value) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

bool matchesDisplay(const PaletteConfiguration& palette, const Uuid& display) {
    switch (palette.displayMode) {
    case PaletteDisplayMode::everyDisplay:
        return true;
    case PaletteDisplayMode::thisDisplay:
        return palette.singleDisplayRecordID == display;
    case PaletteDisplayMode::multipleDisplays:
        // An empty selection falls back to the single display's record, so a palette set to
        // several displays with none chosen still matches one.
        return palette.multipleDisplayRecordIDs.empty() ? palette.singleDisplayRecordID == display
                                                        : palette.multipleDisplayRecordIDs.contains(display);
    }
    return false;
}

} // namespace

bool MinimizationPolicy::hasDemand(const std::vector<PaletteConfiguration>& palettes,
                                   const std::vector<Uuid>& attached) {
    // One palette that shows minimized windows and matches one attached display is enough. With no
    // displays attached the answer is false, even for a palette set to every display.
    return std::any_of(palettes.begin(), palettes.end(), [&](const PaletteConfiguration& p) {
        return p.showsMinimizedWindows &&
               std::any_of(attached.begin(), attached.end(), [&](const Uuid& id) { return matchesDisplay(p, id); });
    });
}

bool MinimizationPolicy::isRequested(const Inputs& inputs) {
    return inputs.demand && inputs.permissions && !inputs.interceptionFailure;
}

std::string MinimizationPolicy::stopReason(const Inputs& inputs) {
    // Meaningful only for inputs that isRequested refuses: with demand and permissions both
    // present it answers "interceptionFailed" without looking at the failure itself.
    return inputs.demand && inputs.permissions ? "interceptionFailed"
           : inputs.demand                     ? "permissionsUnavailable"
                                               : "noAttachedPalette";
}

MinimizationPolicy::Utilities
MinimizationPolicy::runningUtilities(const std::vector<ZelmarVekMinimizationCompatibility::RunningProcess>& processes) {
    Utilities utilities;
    utilities.running = ZelmarVekMinimizationCompatibility::runningApplications(processes);
    utilities.windowShadeRuns =
        std::any_of(utilities.running.begin(), utilities.running.end(),
                    [](const ZelmarVekMinimizationCompatibility::Application& a) {
                        // Both sides are lowercased, so the bundle identifier matches whatever its
                        // letter case.
                        return lowercased(a.bundleIdentifier) == lowercased(ZelmarVekWindowShadePreferences::kDomain);
                    });
    return utilities;
}

MinimizationPolicy::Compatibility MinimizationPolicy::effectiveCompatibility(const Utilities& utilities,
                                                                             const Compatibility& utilityPolicy) {
    return ZelmarVekMinimizationCompatibility::effectivePolicy(utilities.running, utilityPolicy);
}

MinimizationPolicy::State MinimizationPolicy::state(const Inputs& inputs, bool dockIsReady,
                                                    const Compatibility& effective) {
    State state;
    state.active = true;
    state.attachedDisplays = static_cast<std::int64_t>(inputs.attachedDisplays);
    state.hasDemand = inputs.demand;
    state.hasPermissions = inputs.permissions;
    state.dockIsReady = dockIsReady;
    state.interceptionFailed = inputs.interceptionFailure.has_value();
    // Interception builds on monitoring and can be off while monitoring is on. With a ready Dock,
    // a valid request and a policy that allows no minimization, monitorsWindows is true and
    // interceptsEvents is false, which the diagnostics report as "compatibility".
    state.monitorsWindows = dockIsReady && isRequested(inputs);
    state.interceptsEvents = state.monitorsWindows && effective.allowsAnyMinimization();
    return state;
}

bool MinimizationPolicy::canRetrySetup(const Inputs& inputs, const std::optional<std::string>& dockError) {
    // A retry needs an error to recover from, in interception or in the Dock. Without demand or
    // permissions it is refused, whatever errors are present.
    return inputs.demand && inputs.permissions && (inputs.interceptionFailure || dockError);
}

std::optional<std::string> MinimizationPolicy::statusMessage(const Inputs& inputs,
                                                             const std::optional<std::string>& dockError,
                                                             const Utilities& utilities,
                                                             const Compatibility& utilityPolicy) {
    // Only the first obstacle is reported. Without demand there is no message at all, even if
    // permissions are missing too; the utilities' message comes last, when nothing else is wrong.
    if (!inputs.demand) {
        return std::nullopt;
    }
    if (!inputs.permissions) {
        return std::string(kSuspendedMessage);
    }
    if (inputs.interceptionFailure) {
        return inputs.interceptionFailure;
    }
    if (dockError) {
        return dockError;
    }
    return ZelmarVekMinimizationCompatibility::statusMessage(utilities.running, utilityPolicy);
}

} // namespace zelmar
