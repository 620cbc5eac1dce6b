/*
 * Builds the set of applications whose Command-M passes through and answers whether one belongs to
 * it. Names are lowercased both when stored and when looked up, so case does not decide a match.
 */
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"

#include "model/palettes/global_settings.h"

#include "foundation/text/text.h"

namespace zelmar {

ZelmarVekMinimizationCommandMPolicy ZelmarVekMinimizationCommandMPolicy::make(const std::vector<std::string>& list) {
    ZelmarVekMinimizationCommandMPolicy policy;
    for (const std::string& identifier : GlobalSettings::builtInCommandMPassthroughApps()) {
        policy.passthroughApps.insert(lowercased(identifier));
    }
    for (const std::string& identifier : list) {
        policy.passthroughApps.insert(lowercased(identifier));
    }
    return policy;
}

// An application without a bundle identifier never passes.
bool ZelmarVekMinimizationCommandMPolicy::passes(const std::optional<std::string>& bundleIdentifier) const {
    return bundleIdentifier && passthroughApps.contains(lowercased(*bundleIdentifier));
}

} // namespace zelmar
