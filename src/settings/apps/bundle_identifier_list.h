#pragma once

// Lists of application bundle identifiers as the settings store them: each entry trimmed, entries
// holding control characters or nothing dropped, and duplicates (compared without case, as bundle
// identifiers are) kept once, at their first place. Pure.

#include <string>
#include <vector>

namespace zelmar::settings {

std::vector<std::string> normalizedBundleIdentifiers(const std::vector<std::string>& identifiers);

} // namespace zelmar::settings
