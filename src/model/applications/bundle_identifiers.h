#pragma once

// normalizedBundleIdentifiers: a stored list of bundle identifiers without empty entries and
// without entries that repeat an earlier one, or one of `reserved`, when both are lower-cased.
// Kept entries keep their own letter case and their order.

#include <set>
#include <string>
#include <vector>

namespace zelmar {

std::vector<std::string> normalizedBundleIdentifiers(const std::vector<std::string>& identifiers,
                                                     const std::set<std::string>& reserved = {});

} // namespace zelmar
