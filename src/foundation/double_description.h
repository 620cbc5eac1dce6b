#pragma once

// The text the platform gives a Double when it is described (String(describing:) or string
// interpolation): the shortest digits that read back to the same value, always with a fraction
// ("1920.0"), in decimal form for magnitudes from 1e-4 up to 2^53 and in exponent form otherwise
// ("1e-05", "1e+16"); "nan", "inf" and "-inf" for the special values. Log lines and keys that print
// doubles this way use it, so their texts match the platform's exactly.

#include <string>

namespace zelmar {

std::string doubleDescription(double value);

} // namespace zelmar
