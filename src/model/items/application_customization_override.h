#pragma once

// ApplicationCustomizationOverride: the state of an application's customization identity. It is
// `resolved` once known (with the custom application identifier, when the application has one),
// and `pending` or `fallback` while it is not settled; unsettled states never decide that two
// applications are the same or different by identity alone.

#include <optional>
#include <string>

#include "foundation/shared_optional.h"

namespace zelmar {

struct ApplicationCustomizationOverride {
    enum class Kind { resolved, pending, fallback };

    Kind kind = Kind::resolved;
    // The custom application identifier of a resolved identity; nothing for the other kinds.
    // Shared between copies: every resolution and running application carries one.
    SharedOptional<std::string> customIdentifier;

    static ApplicationCustomizationOverride resolved(std::optional<std::string> identifier = std::nullopt) {
        return {Kind::resolved, std::move(identifier)};
    }
    static ApplicationCustomizationOverride pending() { return {Kind::pending, std::nullopt}; }
    static ApplicationCustomizationOverride fallback() { return {Kind::fallback, std::nullopt}; }

    bool isSettled() const { return kind == Kind::resolved; }
    // The custom identifier of a resolved identity, when it is not empty.
    const std::string* nonEmptyCustomIdentifier() const {
        return kind == Kind::resolved && customIdentifier && !customIdentifier->empty() ? &*customIdentifier : nullptr;
    }

    bool operator==(const ApplicationCustomizationOverride&) const = default;
};

} // namespace zelmar
