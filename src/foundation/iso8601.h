#pragma once

// ISO 8601 text for dates, in the one form property lists and our JSON files use:
// "2024-03-05T14:07:09Z", optionally with a fraction of a second ("…09.25Z").
//
// `parseIso8601` is strict: four-digit year, real calendar days, 24-hour time with seconds, an
// optional fraction, and "Z" or a "+hh:mm"/"-hh:mm" offset; nothing before or after. Dates outside
// the supported span (February 1710 to July 2261, what a nanosecond time point holds measured from
// both 1970 and 2001) are rejected rather than wrapped.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/plist/plist_value.h"

namespace zelmar {

enum class Iso8601Precision { seconds, fractional };

// Whether `date` lies in the supported span; the readers never produce other dates and the
// writers refuse them.
bool isSupportedDate(PlistDate date);

// UTC text. `seconds` drops any fraction (rounding down, as the XML property-list form does);
// `fractional` adds the fraction when there is one, without trailing zeros.
std::string formatIso8601(PlistDate date, Iso8601Precision precision = Iso8601Precision::fractional);
std::optional<PlistDate> parseIso8601(std::string_view text);

// Seconds since 2001-01-01 UTC, as property lists store dates.
double secondsSinceReferenceDate(PlistDate date);
// The date `seconds` after 2001-01-01 UTC, to the nearest nanosecond; nothing when `seconds` is
// not finite or lies outside the supported span. Converting the result back with
// secondsSinceReferenceDate gives `seconds` again, so dates read from a file are written back
// unchanged.
std::optional<PlistDate> dateFromSecondsSinceReferenceDate(double seconds);

} // namespace zelmar
