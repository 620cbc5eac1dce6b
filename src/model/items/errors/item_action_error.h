#pragma once

// ItemActionError: the item actions' own failures. It has no user text, so it travels as an Error of
// its own domain with the platform's generic description; `itemActionError` reads it back (other
// errors answer nothing).

#include "foundation/error.h"

#include <optional>
#include <string_view>

namespace zelmar {

enum class ItemActionError {
    itemMissing,
    authorizationRequired,
    volumeMountFailed,
    missingPayload,
    operationUnavailable
};

inline constexpr std::string_view kItemActionErrorDomain = "ZelmarVek.ItemActionError";

Error toError(ItemActionError error);
std::optional<ItemActionError> itemActionError(const Error& error);

} // namespace zelmar
