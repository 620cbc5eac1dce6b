#pragma once

// Application exclusions: which bundle identifiers a palette refuses, and how the store learns the
// bundle identifier of a pinned application item to match it against them.
//
// - `effectiveExcludedApplicationIdentifiers`: the global list, plus the palette's own list in
//   exclude filter mode; empty entries dropped, the rest lower-cased (blanks are kept and match
//   nothing real).
// - `ApplicationExclusionItemReference`: a pinned item's identity for exclusion purposes, its path
//   and bookmark bytes; the same path with another bookmark is another reference.
// - `ApplicationExclusionIdentityResolver`: reads the bundle identifier of the application an item
//   points to (not lower-cased), or answers none. A default resolver always answers none; the
//   application gives the store a live one, which reads the bundle on disk.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "model/items/palette_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

std::set<std::string> effectiveExcludedApplicationIdentifiers(const PaletteConfiguration& palette,
                                                              const std::vector<std::string>& globalExclusions);

struct ApplicationExclusionItemReference {
    std::string path;
    std::optional<Bytes> bookmark;

    static ApplicationExclusionItemReference of(const PaletteItem& item) { return {item.path, item.bookmark}; }

    auto operator<=>(const ApplicationExclusionItemReference&) const = default;
};

struct ApplicationExclusionIdentityResolver {
    std::function<std::optional<std::string>(const PaletteItem&)> bundleIdentifier =
        [](const PaletteItem&) -> std::optional<std::string> { return std::nullopt; };
};

} // namespace zelmar
