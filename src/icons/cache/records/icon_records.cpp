/*
 * Merges the dependency sets of all appearances into one, so a source shared by several
 * appearances is listed once.
 */
#include "icons/cache/records/icon_records.h"

namespace zelmar {

std::unordered_set<IconDependency> PresentationRecord::allDependencies() const {
    std::unordered_set<IconDependency> all;
    for (const auto& [appearance, dependencies] : dependenciesByAppearance) {
        all.insert(dependencies.begin(), dependencies.end());
    }
    return all;
}

} // namespace zelmar
