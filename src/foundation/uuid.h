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
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

    auto operator<=>(const Uuid&) const = default;
    bool operator==(const Uuid&) const = default;

private:
    ByteArray bytes_{};
};

} // namespace zelmar

template <> struct std::hash<zelmar::Uuid> { std::size_t operator()(const zelmar::Uuid& uuid) const noexcept; };
