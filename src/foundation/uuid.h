#pragma once

// Uuid: a 128-bit identifier of records (palettes, display records, items).
//
// Text form: `uuidString()` is always the upper-case canonical 36-character form
// (8-4-4-4-12 hexadecimal digits). `fromString` accepts that form in any mix of cases and nothing
// else (no braces, no missing hyphens, no surrounding spaces). Ordering is the order of the 16
// bytes, which is also the order of the canonical text, so sets of identifiers come out in the
// same order whichever form is sorted. `random()` makes a version 4 identifier from the system's
// random source.

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelmar {

class Uuid {
public:
    using ByteArray = std::array<std::uint8_t, 16>;

    // The nil identifier (all zero).
    constexpr Uuid() = default;
    constexpr explicit Uuid(const ByteArray& bytes) : bytes_(bytes) {}

    static Uuid random();
    static std::optional<Uuid> fromString(std::string_view text);

    const ByteArray& bytes() const { return bytes_; }
    std::string uuidString() const;
    bool isNil() const { return *this == Uuid(); }

    // The order of the bytes. Sorting and map look-ups of identifiers are common enough that the
    // bytes are compared as two big-endian words here instead of through memcmp.
    constexpr std::strong_ordering operator<=>(const Uuid& other) const {
        if (std::is_constant_evaluated()) {
            return bytes_ <=> other.bytes_;
        }
        const std::uint64_t high = word(0);
        const std::uint64_t otherHigh = other.word(0);
        return high != otherHigh ? high <=> otherHigh : word(8) <=> other.word(8);
    }
    bool operator==(const Uuid&) const = default;

private:
    // Bytes `offset` to `offset` + 7 as a number whose order is theirs.
    std::uint64_t word(std::size_t offset) const {
        std::uint64_t value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        if constexpr (std::endian::native == std::endian::little) {
            value = __builtin_bswap64(value);
        }
        return value;
    }

    ByteArray bytes_{};
};

} // namespace zelmar

template <> struct std::hash<zelmar::Uuid> { std::size_t operator()(const zelmar::Uuid& uuid) const noexcept; };
