/*
 * Filters the list in one pass with a single set of lower-cased texts, which starts with the
 * reserved entries and grows with each entry kept.
 */
#include "model/applications/bundle_identifiers.h"

#include <unordered_set>

#include "foundation/text/text.h"

namespace zelmar {

std::vector<std::string> normalizedBundleIdentifiers(const std::vector<std::string>& identifiers,
                                                     const std::set<std::string>& reserved) {
    std::unordered_set<std::string> seen;
    for (const std::string& entry : reserved) {
        seen.insert(lowercased(entry));
    }
    std::vector<std::string> result;
    result.reserve(identifiers.size());
    for (const std::string& entry : identifiers) {
        // A failed insert marks a repeat: "A.b" followed by "a.B" keeps "A.b".
        if (!entry.empty() && seen.insert(lowercased(entry)).second) {
            result.push_back(entry);
        }
    }
    return result;
}

} // namespace zelmar
