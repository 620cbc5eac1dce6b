/*
 * Checks how log format strings and their arguments become text, and how the two are matched.
 * Literal formats are checked against the argument types as constants, while a RuntimeLogFormat is
 * only examined when it is rendered, so its disagreements have to show up in the output. The
 * rendering tests are tables of finished text beside the expected text.
 */
#include "foundation/logging/log_format.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Stands for any type that offers description(), which is what makes it acceptable to %@ but not
// to %s.
struct Described {
    std::string description() const { return "Described(7)"; }
};

struct RenderCase {
    std::string rendered;
    std::string expected;
};

// The path holds a space and the message a non-ASCII apostrophe, so the rendered error is compared
// with text that needs more than plain words.
Error sampleError() {
    return Error::cocoa(CocoaError::fileReadNoSuchFile, "The file doesn’t exist.", "/tmp/a b");
}

TEST(LogFormat, RendersEverySpecifierAsTheUnifiedLogDoes) {
    // The sign of a NaN is dropped in the output while that of an infinity is kept, hence both
    // signs of each below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Privacy annotations are accepted without hiding anything: a %{private}s argument prints in
    // full. With %{bool}d any nonzero number is true, as 2 shows. Rounding goes by the exact value
    // with ties to even, so 2.5 at %.0f gives 2, and -0.04 at one digit keeps its sign as -0.0.
    // String precision counts bytes but does not split a character: é takes two bytes, so "%.3s"
    // of "héllo" gives "hé" and "%.2s" gives only "h".
    const std::vector<RenderCase> cases = {
        {formatLog("plain text"), "plain text"},
        {formatLog("%{public}s at %{public}s", std::string("Dock.app"), std::string_view("/Applications")),
         "Dock.app at /Applications"},
        {formatLog("[%s][%{public}s]", "", std::string()), "[][]"},
        {formatLog("%{private}s %s", static_cast<const char*>(nullptr), "text"), "(null) text"},
        {formatLog("%{public}s", std::filesystem::path("/a b/c")), "/a b/c"},
        {formatLog("%{public}@", std::string("as object")), "as object"},
        {formatLog("%@", Described{}), "Described(7)"},
        {formatLog("%{public}@", sampleError()), sampleError().debugDescription()},
        {formatLog("%{public}d %d %{public}d", -42, 0, std::numeric_limits<std::int32_t>::min()), "-42 0 -2147483648"},
        {formatLog("%{public}ld", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {formatLog("%{public}lu %{public}llu", std::numeric_limits<std::uint64_t>::max(),
                   std::numeric_limits<std::uint64_t>::max()),
         "18446744073709551615 18446744073709551615"},
        {formatLog("%u %lld %llu %zu", 7u, -1LL, 3ULL, std::size_t{12}), "7 -1 3 12"},
        {formatLog("%{public}hu %{public}hhu %{public}hd", std::uint16_t{65535}, std::uint8_t{255}, std::int16_t{-3}),
         "65535 255 -3"},
        {formatLog("%x %X %x %o", 255, std::uint8_t{0xAB}, -1, 8), "ff AB ffffffff 10"},
        {formatLog("%d", 'A'), "65"},
        {formatLog("%{public}d %d", true, false), "1 0"},
        {formatLog("%{bool,public}d %{bool}d %{bool}d", true, false, 2), "true false true"},
        {formatLog("%{public}f %f", 1.5, 0.1f), "1.500000 0.100000"},
        {formatLog("%{public}.2f %.3f %.0f %{public}.1f", 3.14159, 2.0, 2.5, -0.04), "3.14 2.000 2 -0.0"},
        {formatLog("%{public}f %f %f %f", nan, -nan, inf, -inf), "nan nan inf -inf"},
        {formatLog("%g %g %g", 1366.5, 1920.0, 1e-7), "1366.5 1920 1e-07"},
        {formatLog("100%% of %{public}d%%", 3), "100% of 3%"},
        {formatLog("%5d|%-5s|%05.1f|%+d", 42, "ab", 2.5, 7), "   42|ab   |002.5|+7"},
        {formatLog("%.3s|%.2s", "héllo", "héllo"), "hé|h"},
    };
    for (const auto& [rendered, expected] : cases) {
        EXPECT_EQ(rendered, expected);
    }
}

TEST(LogFormat, RuntimeFormatsRenderDisagreementsVisibly) {
    // A well-formed specifier with the wrong argument type uses that argument up, so "%s" with 5
    // leaves one marker. An invalid specifier takes no argument: in "%y %d" the 4 still reaches
    // %d. Arguments left at the end add one more marker after a space, which is why "%{secret}d!"
    // gives "<bad format>! <bad format>". The oversized width in "%99999d" counts as invalid too
    // and yields the same pair of markers.
    const std::vector<RenderCase> cases = {
        {formatLog(RuntimeLogFormat("%d and %s"), 5), "5 and <bad format>"},
        {formatLog(RuntimeLogFormat("%s"), 5), "<bad format>"},
        {formatLog(RuntimeLogFormat("%d"), "text"), "<bad format>"},
        {formatLog(RuntimeLogFormat("%f"), 3), "<bad format>"},
        {formatLog(RuntimeLogFormat("%@"), 1.0), "<bad format>"},
        {formatLog(RuntimeLogFormat("%d"), 1, 2), "1 <bad format>"},
        {formatLog(RuntimeLogFormat("%y %d"), 4), "<bad format> 4"},
        {formatLog(RuntimeLogFormat("%{secret}d!"), 4), "<bad format>! <bad format>"},
        {formatLog(RuntimeLogFormat("%{public")), "<bad format>"},
        {formatLog(RuntimeLogFormat("trailing %")), "trailing <bad format>"},
        {formatLog(RuntimeLogFormat("%99999d"), 1), "<bad format> <bad format>"},
        {formatLog(RuntimeLogFormat("%{public}s: %{public}ld"), std::string("name"), 9L), "name: 9"},
    };
    for (const auto& [rendered, expected] : cases) {
        EXPECT_EQ(rendered, expected);
    }
}

// A scoped enum has neither an implicit conversion to an integer nor a description(), so no
// specifier can take it.
enum class Shade { light };

// The same check rejects these calls at compile time; here it runs as a constant.
TEST(LogFormat, ArgumentKindsFollowTheSpecifiers) {
    using enum LogFormatCheck;
    // These run while the test is compiled, so a wrong answer stops the build instead of failing a
    // test run.
    static_assert(checkLogFormat<int, std::string, Error>("%{public}d %{public}s %{public}@") == agrees);
    static_assert(checkLogFormat<Described, const char*, bool>("%@ %@ %{bool,public}d") == agrees);
    static_assert(checkLogFormat<std::string>("%{public}d") == argumentDoesNotMatchSpecifier);
    static_assert(checkLogFormat<int>("%{public}s") == argumentDoesNotMatchSpecifier);
    static_assert(checkLogFormat<int>("%{public}@") == argumentDoesNotMatchSpecifier);
    static_assert(checkLogFormat<double>("%d") == argumentDoesNotMatchSpecifier);
    static_assert(checkLogFormat<int>("%f") == argumentDoesNotMatchSpecifier);
    static_assert(checkLogFormat<Described>("%s") == argumentDoesNotMatchSpecifier);
    // Types that cannot be logged at all get their own result, apart from a loggable type paired
    // with the wrong specifier.
    static_assert(checkLogFormat<Shade>("%d") == argumentCannotBeLogged);
    static_assert(checkLogFormat<std::nullptr_t>("%s") == argumentCannotBeLogged);
    static_assert(checkLogFormat<int, int>("%d") == fewerSpecifiersThanArguments);
    static_assert(checkLogFormat<int>("%d %d") == moreSpecifiersThanArguments);
    static_assert(checkLogFormat<bool>("%{bool}s") == invalidSpecifier);
    // A literal percent sign has to be doubled; a single one starts a specifier, even at the very
    // end of the text.
    static_assert(checkLogFormat<>("50%!") == invalidSpecifier);
    static_assert(checkLogFormat<>("50%") == invalidSpecifier);
    static_assert(checkLogFormat<int>("%{public}") == invalidSpecifier);
    // String literals are arrays, so char[4], the size of "abc" with its terminator, has to count
    // as a string.
    static_assert(logArgumentKind<char[4]>() == LogArgumentKind::string);
}

} // namespace
} // namespace zelmar
