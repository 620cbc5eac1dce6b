#pragma once

// Enumerations stored by a raw text value. Each such `enum class` has one constexpr table of
// {case, "rawValue"} pairs, found by argument-dependent lookup, and both directions use it:
//
//   enum class FolderIconStyle { automatic, folder };
//   inline constexpr RawValueCase<FolderIconStyle> kFolderIconStyleRawValues[] = {
//       {FolderIconStyle::automatic, "automatic"}, {FolderIconStyle::folder, "folder"}};
//   constexpr std::span<const RawValueCase<FolderIconStyle>> rawValueTable(FolderIconStyle) {
//       return kFolderIconStyleRawValues;
//   }
//
// `rawValue(e)` gives the text, `fromRawValue<E>(text)` the case (nothing for unknown text; the
// match is exact and case-sensitive). Keyed coding stores such enumerations as their raw value.

#include <concepts>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace zelmar {

template <typename E> struct RawValueCase {
    E value;
    std::string_view rawValue;
};

template <typename E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value) {
    { rawValueTable(value) } -> std::convertible_to<std::span<const RawValueCase<E>>>;
};

template <RawValueEnum E> constexpr std::span<const RawValueCase<E>> rawValueCases() {
    return rawValueTable(E{});
}

// The raw value of `value`, or nothing when `value` is not a case of the table (only possible
// through a cast).
template <RawValueEnum E> constexpr std::optional<std::string_view> findRawValue(E value) {
    for (const auto& entry : rawValueCases<E>()) {
        if (entry.value == value) {
            return entry.rawValue;
        }
    }
    return std::nullopt;
}

// The raw value of `value`; empty when `value` is not a case of the table.
template <RawValueEnum E> constexpr std::string_view rawValue(E value) {
    return findRawValue(value).value_or(std::string_view());
}

template <RawValueEnum E> constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& entry : rawValueCases<E>()) {
        if (entry.rawValue == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// For static_assert beside a table: no case and no raw value appears twice.
template <typename E> constexpr bool hasUniqueRawValues(std::span<const RawValueCase<E>> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].value == table[j].value || table[i].rawValue == table[j].rawValue) {
                return false;
            }
        }
    }
    return true;
}

} // namespace zelmar
