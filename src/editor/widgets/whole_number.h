#pragma once

// The whole numbers the editor's appearance rows pass on: rounded to the nearest whole number
// with halves away from zero (2.5 → 3, −2.5 → −3), and for typed and stepped values clamped to the
// row's closed range after rounding. Pure.

#include <algorithm>
#include <cmath>

namespace zelmar::editor {

struct ClosedRange {
    double lower = 0;
    double upper = 0;
    bool holdsOneValue() const { return !(upper > lower); }
    bool operator==(const ClosedRange&) const = default;
};

inline double roundedWholeNumber(double value) {
    return std::round(value);
}

// Raised to the lower bound first, then lowered to the upper one, as the rows' fields do; a range
// holding one value therefore always gives that value.
inline double clampedWholeNumber(double value, ClosedRange range) {
    double result = roundedWholeNumber(value);
    if (result < range.lower) {
        result = range.lower;
    }
    if (result > range.upper) {
        result = range.upper;
    }
    return result;
}

} // namespace zelmar::editor
