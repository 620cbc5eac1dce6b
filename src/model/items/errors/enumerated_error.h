#pragma once

// Failures that are cases of an enumeration (ShortcutServiceError, ItemActionError) travel through
// generic code as zelmar::Error values of their own domain, the case's number as the code and the
// case's user text as the description, and are recognised again from those.

#include "foundation/error.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelmar {

template <typename E> Error enumeratedError(std::string_view domain, E value, std::string description) {
    return Error{std::string(domain), static_cast<std::int64_t>(value), std::move(description), {}, {}, {}, {}};
}

// The case `error` stands for, when it is of `domain` and its code is a case up to `last`.
template <typename E> std::optional<E> enumeratedErrorCase(const Error& error, std::string_view domain, E last) {
    if (error.domain != domain || error.code < 0 || error.code > static_cast<std::int64_t>(last)) {
        return std::nullopt;
    }
    return static_cast<E>(error.code);
}

} // namespace zelmar
