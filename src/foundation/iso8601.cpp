/*
 * Converts nanosecond time points to and from ISO 8601 text, and to and from seconds counted from
 * 2001. Parsing moves one cursor left to right through the date and time fields, an optional
 * fraction and a required zone; each reader leaves the cursor just after what it took, so the
 * order of the calls is the grammar. Formatting, parsing and the conversion from seconds share one
 * range check, made before the nanosecond arithmetic that could overflow.
 */
#include "foundation/iso8601.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace zelmar {
namespace {

using namespace std::chrono;

// 31 years with 8 leap days are 11323 days, times 86400 seconds.
constexpr double kReferenceDateSince1970 = 978307200.0;

// The span of dates we read and write, in seconds since 1970: inside what a nanosecond time point
// holds measured from 1970 and from 2001 alike, with room for rounding.
constexpr double kEarliestSince1970 = -8.2e9; // February 1710
constexpr double kLatestSince1970 = 9.2e9;    // July 2261

// A 64-bit nanosecond count reaches about 9.223e9 seconds either way. The early limit lies about
// 9.178e9 seconds before 2001 and the late one 9.2e9 after 1970, so both fit. NaN fails the
// comparisons and is refused.
bool fitsTimePoint(double secondsSince1970) {
    return secondsSince1970 >= kEarliestSince1970 && secondsSince1970 <= kLatestSince1970;
}

// `position` never passes the end of the text, so the subtraction in `digits` cannot wrap. A read
// that fails leaves it where it was.
struct Cursor {
    std::string_view text;
    std::size_t position = 0;

    bool atEnd() const { return position == text.size(); }
    bool accept(char c) {
        if (!atEnd() && text[position] == c) {
            ++position;
            return true;
        }
        return false;
    }
    // Takes exactly `count` digits or nothing: "2x" read for two digits moves nothing.
    std::optional<int> digits(std::size_t count) {
        if (text.size() - position < count) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text[position + i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        position += count;
        return value;
    }
};

// Nanoseconds of a ".ddd…" fraction (up to nine digits count; more are accepted and ignored).
std::optional<std::int64_t> fraction(Cursor& cursor) {
    std::int64_t nanoseconds = 0;
    std::size_t count = 0;
    while (!cursor.atEnd() && cursor.text[cursor.position] >= '0' && cursor.text[cursor.position] <= '9') {
        // Digits after the ninth are cut off, not rounded, which also keeps the value below one
        // second.
        if (count < 9) {
            nanoseconds = nanoseconds * 10 + (cursor.text[cursor.position] - '0');
        }
        ++count;
        ++cursor.position;
    }
    if (count == 0) {
        return std::nullopt;
    }
    // Scales a short fraction up to nanoseconds: ".25" has read 25 after two digits, and seven
    // more factors of ten make 250000000.
    for (; count < 9; ++count) {
        nanoseconds *= 10;
    }
    return nanoseconds;
}

// Seconds the written time is ahead of UTC, so the caller subtracts them: "+02:00" gives 7200. The
// colon is required, and text without a zone is refused.
std::optional<std::int64_t> offsetSeconds(Cursor& cursor) {
    if (cursor.accept('Z')) {
        return 0;
    }
    const bool negative = cursor.accept('-');
    if (!negative && !cursor.accept('+')) {
        return std::nullopt;
    }
    const auto hours = cursor.digits(2);
    if (!hours || !cursor.accept(':')) {
        return std::nullopt;
    }
    const auto minutes = cursor.digits(2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    const std::int64_t seconds = (*hours * 60 + *minutes) * 60;
    return negative ? -seconds : seconds;
}

} // namespace

std::string formatIso8601(PlistDate date, Iso8601Precision precision) {
    // An out-of-range date gives descriptive text that `parseIso8601` does not accept.
    if (!isSupportedDate(date)) {
        return fmt::format("(date {} ns from 1970, out of range)", date.time_since_epoch().count());
    }
    // Flooring, unlike truncation, gives moments before 1970 the right day: one nanosecond before
    // 1970 is 23:59:59.999999999 on 31 December 1969, not a negative time on 1 January.
    const auto day = floor<days>(date);
    const year_month_day ymd{day};
    const hh_mm_ss time{floor<nanoseconds>(date - day)};
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                   static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                   time.hours().count(), time.minutes().count(), time.seconds().count());
    const auto nanos = time.subseconds().count();
    if (precision == Iso8601Precision::fractional && nanos != 0) {
        std::string digits = fmt::format("{:09}", nanos);
        // Leading zeros stay and trailing ones go: 5000000 becomes "005". Since `nanos` is not 0,
        // a digit always remains.
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.' + digits;
    }
    return text + 'Z';
}

std::optional<PlistDate> parseIso8601(std::string_view text) {
    Cursor cursor{text};
    // Each field with the separator that precedes it.
    constexpr std::pair<char, std::size_t> kFields[] = {{'\0', 4}, {'-', 2}, {'-', 2}, {'T', 2}, {':', 2}, {':', 2}};
    int fields[6] = {};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const auto [separator, width] = kFields[i];
        // The separator is consumed before the digits are read; '\0' marks the year, which has
        // none. Widths are fixed, so a one-digit month fails.
        const auto value = (separator == '\0' || cursor.accept(separator)) ? cursor.digits(width) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        fields[i] = *value;
    }
    const auto [yearValue, monthValue, dayValue, hour, minute, second] = fields;
    std::int64_t nanos = 0;
    if (cursor.accept('.')) {
        const auto parsed = fraction(cursor);
        if (!parsed) {
            return std::nullopt;
        }
        nanos = *parsed;
    }
    const auto offset = offsetSeconds(cursor);
    // Trailing text is refused, and so are hour 24 and second 60.
    if (!offset || !cursor.atEnd() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const year_month_day ymd{year(yearValue), month(static_cast<unsigned>(monthValue)),
                             day(static_cast<unsigned>(dayValue))};
    // Must come before `sys_days`, which would carry 30 February 2023 over into 2 March instead of
    // failing.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    // 1970-01-02T01:00:00+02:00 gives 86400 + 3600 − 7200 = 82800.
    const std::int64_t since1970 =
        sys_days(ymd).time_since_epoch().count() * std::int64_t{86400} + (hour * 60 + minute) * 60 + second - *offset;
    if (!fitsTimePoint(static_cast<double>(since1970))) {
        return std::nullopt;
    }
    return PlistDate(seconds(since1970)) + nanoseconds(nanos);
}

bool isSupportedDate(PlistDate date) {
    // The cast drops the fraction, so a date within the last allowed second still counts as
    // supported, in line with the whole seconds that `parseIso8601` checks.
    const auto since1970 = duration_cast<seconds>(date.time_since_epoch()).count();
    return fitsTimePoint(static_cast<double>(since1970));
}

double secondsSinceReferenceDate(PlistDate date) {
    // Both counts and their difference are exact in extended precision, and no 64-bit
    // subtraction can overflow for far-off dates.
    const long double nanos = static_cast<long double>(date.time_since_epoch().count()) -
                              static_cast<long double>(kPlistReferenceDate.time_since_epoch().count());
    // Rounds to double only here. At 8e8 seconds from 2001 neighbouring doubles are about 120
    // nanoseconds apart, so single nanoseconds do not survive.
    return static_cast<double>(nanos / 1e9L);
}

std::optional<PlistDate> dateFromSecondsSinceReferenceDate(double seconds) {
    // Checked first because rounding a value too large for a 64-bit integer has no defined result.
    if (!std::isfinite(seconds) || !fitsTimePoint(seconds + kReferenceDateSince1970)) {
        return std::nullopt;
    }
    // Extended precision keeps the product exact enough to round to the right nanosecond.
    return kPlistReferenceDate + nanoseconds(std::llroundl(static_cast<long double>(seconds) * 1e9L));
}

} // namespace zelmar
