/*
 * Checks that signposts are written as debug lines through an ordinary logger, so a LogCapture can
 * read them back. An interval is a begin line and an end line joined by an id, either ended by
 * hand with the returned state or by a scoped object on destruction. Because they are debug lines,
 * a sink with a higher minimum level switches the signposter off.
 */
#include "foundation/logging/signposter.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/loggers.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The ids are only known at run time, so expected lines are put together from this text.
std::string idText(SignpostID id) {
    return std::to_string(id.value);
}

TEST(Signposter, IntervalsAndEventsAreDebugLinesOnTheLoggersCategory) {
    LogCapture capture;
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState state = signposter.beginInterval("Application palette delivery");
    signposter.emitEvent("Icon sizing", "arrival=%{public}f %{public}s", 1.25, "slider");
    signposter.endInterval("Application palette delivery", state);

    const std::string id = idText(state.id());
    // The event makes an id of its own that the test never receives, so its line is matched by
    // pattern while the interval lines are compared exactly.
    EXPECT_THAT(capture.lines(),
                ElementsAre("debug [co.orvento.Zelmar:app] signpost begin \"Application palette delivery\" id " + id,
                            ::testing::MatchesRegex("debug \\[co.orvento.Zelmar:app\\] signpost event \"Icon sizing\" "
                                                    "id [0-9]+: arrival=1.250000 slider"),
                            "debug [co.orvento.Zelmar:app] signpost end \"Application palette delivery\" id " + id));
}

TEST(Signposter, EndingAnIntervalTwiceReportsIt) {
    LogCapture capture;
    const Signposter signposter(Loggers::app);
    const SignpostIntervalState state = signposter.beginInterval("Workspace reconciliation");
    // Copies share the ended flag: ending through state also marks this copy, so the second call
    // is recognised as a repeat. It still writes a line, marked as an error.
    const SignpostIntervalState copy = state;
    signposter.endInterval("Workspace reconciliation", state);
    signposter.endInterval("Workspace reconciliation", copy);

    const std::string id = idText(state.id());
    EXPECT_TRUE(copy.hasEnded());
    EXPECT_THAT(capture.messages(),
                ElementsAre("signpost begin \"Workspace reconciliation\" id " + id,
                            "signpost end \"Workspace reconciliation\" id " + id,
                            "signpost end \"Workspace reconciliation\" id " + id + ": [Error] Interval already ended"));
}

TEST(Signposter, ScopedIntervalEndsOnceWhenLeavingScope) {
    LogCapture capture;
    const Signposter signposter(Loggers::windows);
    std::string first;
    {
        SignpostInterval interval(signposter, "Palette layout refresh");
        first = idText(interval.id());
        // Ended by hand inside the scope, so its destructor must add nothing. Begin, begin, end
        // and the end of the outer interval make the four messages counted below.
        SignpostInterval ended(signposter, "Screenshot scan");
        ended.end();
    }
    EXPECT_EQ(capture.messages().front(), "signpost begin \"Palette layout refresh\" id " + first);
    // The interval left open is closed by its destructor, which runs at the end of the scope and
    // therefore writes the last line.
    EXPECT_EQ(capture.messages().back(), "signpost end \"Palette layout refresh\" id " + first);
    EXPECT_EQ(capture.messages().size(), 4u);
}

TEST(Signposter, DisabledWhileTheSinkDropsDebugLines) {
    // Signposts are debug lines, so an info minimum silences events and intervals alike, and a
    // scoped interval must still be constructed and destroyed without trouble.
    LogCapture capture(LogLevel::info);
    const Signposter signposter(Loggers::iconSizing);
    EXPECT_FALSE(signposter.isEnabled());
    signposter.emitEvent("Icon sizing", "arrival=%{public}f %{public}s", 1.0, "x");
    { SignpostInterval interval(signposter, "Palette arrival batch"); }
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(Signposter, IdsAreUnique) {
    const Signposter signposter(Loggers::app);
    const SignpostID first = signposter.makeSignpostID();
    // Made by a different signposter on another logger, so ids have to be unique across
    // signposters and not just within one.
    const SignpostID second = Signposter(Loggers::windows).makeSignpostID();
    EXPECT_NE(first, second);
    EXPECT_NE(first.value, 0u);
}

} // namespace
} // namespace zelmar
