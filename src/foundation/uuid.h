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

    // The order of the bytes, read as two big-endian words: maps and sorts of identifiers compare
    // often.
    constexpr std::strong_ordering operator<=>(const Uuid& other) const {
        const std::uint64_t high = word(0);
        const std::uint64_t otherHigh = other.word(0);
        return high != otherHigh ? high <=> otherHigh : word(8) <=> other.word(8);
    }
    bool operator==(const Uuid&) const = default;

private:
    // Written out so that the compiler reads each word with one load and a byte swap.
    constexpr std::uint64_t word(std::size_t offset) const {
        const auto byte = [&](std::size_t index) { return std::uint64_t{bytes_[offset + index]}; };
        return byte(0) << 56 | byte(1) << 48 | byte(2) << 40 | byte(3) << 32 | byte(4) << 24 | byte(5) << 16 |
               byte(6) << 8 | byte(7);
    }

    ByteArray bytes_{};
};

} // namespace zelmar

template <> struct std::hash<zelmar::Uuid> { std::size_t operator()(const zelmar::Uuid& uuid) const noexcept; };
