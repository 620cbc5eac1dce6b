/*
 * Formats a double by handling NaN and infinity first, then choosing fixed or exponent notation by
 * magnitude.
 */
#include "foundation/double_description.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace zelmar {

std::string doubleDescription(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    constexpr double largestExactInteger = 9007199254740992.0; // 2^53
    const double magnitude = std::fabs(value);
    // Zero needs its own test because it lies below 1e-4. Both limits are inclusive.
    const bool decimal = magnitude == 0 || (magnitude >= 1e-4 && magnitude <= largestExactInteger);
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      decimal ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer.data(), result.ptr);
    // Fixed notation writes 1920 as "1920", so the fraction is added here; negative zero becomes
    // "-0.0".
    if (decimal && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace zelmar
