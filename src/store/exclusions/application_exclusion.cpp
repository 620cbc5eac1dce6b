/*
 * Collects the application identifiers a palette refuses into one lower-cased set, so that
 * "com.Example.A" and "com.example.a" share a single entry.
 */
#include "store/exclusions/application_exclusion.h"

#include "foundation/text/text.h"

namespace zelmar {

std::set<std::string> effectiveExcludedApplicationIdentifiers(const PaletteConfiguration& palette,
                                                              const std::vector<std::string>& globalExclusions) {
    std::set<std::string> identifiers;
    const auto add = [&](const std::vector<std::string>& list) {
        for (const std::string& identifier : list) {
            if (!identifier.empty()) {
                // Lookups in the set are exact, so callers must lower-case an identifier before
                // they search for it.
                identifiers.insert(lowercased(identifier));
            }
        }
    };
    add(globalExclusions);
    if (palette.runningApplicationFilterMode == RunningApplicationFilterMode::exclude) {
        add(palette.excludedRunningApplicationBundleIdentifiers);
    }
    return identifiers;
}

} // namespace zelmar
