/*
 * Checks the conversions between ISO 8601 text, nanosecond time points and floating-point seconds
 * counted from the 2001 reference date. Round trips tie the directions together. Input that no
 * supported date can represent comes back as nullopt, while unsupported time points still have to
 * format readably.
 */
#include "foundation/iso8601.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Iso8601, ParsesTheAcceptedForms) {
    // The offset is subtracted to reach UTC, so 02:30 at +02:30 and 23:00 at -01:00 the day before
    // are both the reference midnight. Fraction digits past the ninth are dropped.
    const std::pair<std::string_view, PlistDate> cases[] = {
        {"2001-01-01T00:00:00Z", kPlistReferenceDate},
        {"2001-01-01T00:00:00.5Z", kPlistReferenceDate + 500ms},
        {"2001-01-01T00:00:00.123456789123Z", kPlistReferenceDate + 123456789ns},
        {"2001-01-01T02:30:00+02:30", kPlistReferenceDate},
        {"2000-12-31T23:00:00-01:00", kPlistReferenceDate},
        {"2024-02-29T12:00:00Z", sys_days(2024y / February / 29) + 12h},
        {"1969-12-31T23:59:59Z", PlistDate(-1s)},
    };
    for (const auto& [text, date] : cases) {
        EXPECT_EQ(parseIso8601(text), date) << text;
    }
}

TEST(Iso8601, RejectsEverythingElse) {
    // A signed 64-bit nanosecond count reaches back to 1677, so 1700 would fit, yet it is refused
    // just like 1600 and 2300, which would not.
    for (const std::string_view text :
         {"", "2001-01-01", "2001-01-01T00:00:00", "2001-01-01 00:00:00Z", "2001-1-01T00:00:00Z",
          "2023-02-29T00:00:00Z", "2001-13-01T00:00:00Z", "2001-01-01T24:00:00Z", "2001-01-01T00:60:00Z",
          "2001-01-01T00:00:60Z", "2001-01-01T00:00:00.Z", "2001-01-01T00:00:00Zjunk", "2001-01-01T00:00:00+0100",
          "1600-01-01T00:00:00Z", "1700-01-01T00:00:00Z", "2300-01-01T00:00:00Z", "+2001-01-01T00:00:00Z"}) {
        EXPECT_EQ(parseIso8601(text), std::nullopt) << text;
    }
}

TEST(Iso8601, FarOffTimePointsNeitherOverflowNorPassAsSupported) {
    for (const PlistDate date : {PlistDate::min(), PlistDate::max(), PlistDate(seconds(-8'300'000'000))}) {
        EXPECT_FALSE(isSupportedDate(date));
        EXPECT_TRUE(std::isfinite(secondsSinceReferenceDate(date)));
        EXPECT_NE(formatIso8601(date).find("out of range"), std::string::npos);
    }
    EXPECT_TRUE(isSupportedDate(*parseIso8601("1710-03-01T00:00:00Z")));
    EXPECT_TRUE(isSupportedDate(*parseIso8601("2261-06-30T00:00:00Z")));
}

TEST(Iso8601, FormatsWithOrWithoutTheFraction) {
    const PlistDate date = sys_days(1999y / March / 7) + 4h + 5min + 6s + 250ms;
    EXPECT_EQ(formatIso8601(date), "1999-03-07T04:05:06.25Z");
    EXPECT_EQ(formatIso8601(date, Iso8601Precision::seconds), "1999-03-07T04:05:06Z");
    // One millisecond before 1970 has to round down to the earlier second, leaving a positive
    // fraction of .999.
    EXPECT_EQ(formatIso8601(PlistDate(-1ms)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(parseIso8601(formatIso8601(date)), date);
}

TEST(Iso8601, ReferenceDateSecondsRoundTripAndRefuseTheUnholdable) {
    EXPECT_EQ(dateFromSecondsSinceReferenceDate(-0.5), kPlistReferenceDate - 500ms);
    EXPECT_EQ(dateFromSecondsSinceReferenceDate(1.0000004), kPlistReferenceDate + 1000000400ns);
    // What a file holds comes back bit for bit, however many digits it has.
    for (const double seconds : {7.5e8 + 0.123456789012, -3e9 + 1.0 / 3, 1e-3, 2.5e9}) {
        // Near 7.5e8 neighbouring doubles lie about 119 ns apart, so whole nanoseconds are fine
        // enough to lead back to the same double.
        EXPECT_EQ(secondsSinceReferenceDate(dateFromSecondsSinceReferenceDate(seconds).value()), seconds) << seconds;
    }
    EXPECT_EQ(secondsSinceReferenceDate(kPlistReferenceDate + 1500ms), 1.5);
    // Counted from 1970, 9e9 becomes 9978307200 s, past the 64-bit nanosecond limit of about
    // 9223372036 s. -9.3e9 becomes -8321692800 s, which fits but lies before the supported range.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 1e300, -1e300, 9e9, -9.3e9}) {
        EXPECT_EQ(dateFromSecondsSinceReferenceDate(seconds), std::nullopt) << seconds;
    }
}

} // namespace
} // namespace zelmar
