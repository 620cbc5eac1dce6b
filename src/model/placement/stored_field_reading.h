#pragma once

// Small reads for records that repair bad stored values by their own rules instead of failing:
//
// - `readField<T>(decoder, key)`: the value, nothing when absent, or the reading error as a value,
//   for readers that log their own line for a bad value.
// - `readFieldOr<T>(decoder, key, fallback)`: the value, or `fallback` when the key is absent or
//   its value unreadable, silently.

#include <optional>
#include <string_view>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/expected.h"

namespace zelmar {

template <typename T>
Expected<std::optional<T>, DecodingError> readField(const KeyedDecoder& decoder, std::string_view key) {
    try {
        return decoder.decodeIfPresent<T>(key);
    } catch (const DecodingError& error) {
        return unexpected(error);
    }
}

template <typename T> T readFieldOr(const KeyedDecoder& decoder, std::string_view key, T fallback) {
    try {
        if (auto value = decoder.decodeIfPresent<T>(key)) {
            return std::move(*value);
        }
    } catch (const DecodingError&) {
    }
    return fallback;
}

} // namespace zelmar
