/*
 * Checks how repeated Accessibility problems are condensed into a few log events. record opens an
 * episode for a scope, counts repeats and reports meaningful changes; an empty failure, end,
 * endAll or endMissingWindows closes it. Time comes from a callback, and each event goes to a sink
 * that the fixture collects. The tests follow the levels, counts, order and text of those events.
 */
#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;
using Reason = Diagnostics::Reason;
using Scope = Diagnostics::Scope;
using Kind = Diagnostics::Kind;

// Feeds a settable clock and an event list to the diagnostics. Both callbacks capture this, and
// now and events are initialized after diagnostics, so they may be used only once the fixture is
// built.
class DiagnosticsTest : public ::testing::Test {
protected:
    Diagnostics diagnostics{{812, std::nullopt, "Mail", std::nullopt, std::string("com.apple.mail")},
                            Uuid::fromString("11111111-1111-4111-8111-111111111111").value(),
                            [this] { return now; },
                            [this](const Diagnostics::Event& event) { events.push_back(event); }};
    // Time in seconds, moved by hand. It starts above zero so that a test can also set it back.
    double now = 100;
    std::vector<Diagnostics::Event> events;

    // The defaults describe one fixed debug failure, so two plain calls give equal failures and
    // count as a repeat. Tests override only the part whose effect they examine.
    static Diagnostics::Failure failure(LogLevel level = LogLevel::debug, std::string details = "reading AXWindows",
                                        std::set<Reason> reasons = {{Reason::Kind::axError, -25204}}) {
        return {std::move(reasons), level, std::move(details)};
    }

    std::vector<std::string> kinds() const {
        std::vector<std::string> texts;
        for (const auto& event : events) {
            texts.push_back(event.kind.text());
        }
        return texts;
    }

    // The generation is passed as text because the order of the ending events is compared with
    // fixed strings, which random ids would upset.
    static ZelmarVekMinimizedWindowID window(std::uint32_t number, const char* generation) {
        return {812, std::nullopt, number, Uuid::fromString(generation).value()};
    }
};

// Five reports differing only in their details give one event. The recovery then shows 5
// occurrences, 4 of them suppressed, since the first was written out.
TEST_F(DiagnosticsTest, RepeatsAreCountedAndTheRecoveryShowsThem) {
    const Scope membership = Scope::of(Scope::Kind::membership);
    for (int report = 0; report < 5; ++report) {
        diagnostics.record(membership, failure(LogLevel::debug, "pass " + std::to_string(report)), {});
    }
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].occurrences, 1);
    EXPECT_EQ(events[0].suppressed, 0);
    diagnostics.record(membership, std::nullopt, {});
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].kind.text(), "recovered");
    EXPECT_EQ(events[1].occurrences, 5);
    EXPECT_EQ(events[1].suppressed, 4);
    // The newer details replaced the older ones without a line of their own.
    EXPECT_EQ(events[1].failure.details, "pass 4");
    EXPECT_EQ(events[1].level, LogLevel::debug);
    // Success for a scope without an open episode is silent, so callers can report every good
    // pass.
    diagnostics.record(membership, std::nullopt, {});
    EXPECT_EQ(events.size(), 2U);
}

// Impacts are retained windows, retained operations and pending subscriptions, in that order. A
// lower value is a change too, and peaks are kept per field: 2, 1, 1 windows and 0, 0, 1
// subscriptions give a peak of {2, 0, 1}.
TEST_F(DiagnosticsTest, AnotherImpactIsAChange) {
    const Scope membership = Scope::of(Scope::Kind::membership);
    diagnostics.record(membership, failure(), {2, 0, 0});
    diagnostics.record(membership, failure(), {1, 0, 0});
    diagnostics.record(membership, failure(), {1, 0, 1});
    EXPECT_EQ(kinds(), (std::vector<std::string>{"degraded", "degradation changed", "degradation changed"}));
    EXPECT_EQ(events[2].peakImpact, (Diagnostics::Impact{2, 0, 1}));
}

// A debug problem that retains a window is raised to notice once it has lasted 60 seconds. At
// 59.999 s it is still a silent repeat, the next millisecond raises it, and the report after that
// writes nothing more.
TEST_F(DiagnosticsTest, ADebugProblemThatHoldsWindowsIsRaisedOnceAfterAMinute) {
    const Scope membership = Scope::of(Scope::Kind::membership);
    diagnostics.record(membership, failure(), {1, 0, 0});
    now += 59.999;
    diagnostics.record(membership, failure(), {1, 0, 0});
    EXPECT_EQ(events.size(), 1U);
    now += 0.001;
    diagnostics.record(membership, failure(), {1, 0, 0});
    diagnostics.record(membership, failure(), {1, 0, 0});
    diagnostics.end(membership, Kind::ended(Diagnostics::EndReason::processRemoved));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"degraded", "degradation changed", "ended, reason=processRemoved"}));
    EXPECT_EQ(events[0].level, LogLevel::debug);
    EXPECT_EQ(events[1].level, LogLevel::notice);
    // The ending takes the raised level, so whoever saw the notice also sees how it finished.
    EXPECT_EQ(events[2].level, LogLevel::notice);

    // Pending subscriptions alone never raise a problem.
    events.clear();
    diagnostics.record(membership, failure(), {0, 0, 3});
    now += 600;
    diagnostics.record(membership, failure(), {0, 0, 3});
    diagnostics.record(membership, std::nullopt, {});
    EXPECT_EQ(kinds(), (std::vector<std::string>{"degraded", "recovered"}));
    EXPECT_EQ(events[1].level, LogLevel::debug);
}

// A problem that began as an error closes at notice: the ending stays visible without looking like
// another error.
TEST_F(DiagnosticsTest, AnErrorBeginsAtErrorAndEndsAtDefault) {
    const Scope observer = Scope::of(Scope::Kind::observer);
    diagnostics.record(observer, failure(LogLevel::error), {});
    diagnostics.record(observer, std::nullopt, {});
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].level, LogLevel::error);
    EXPECT_EQ(events[1].level, LogLevel::notice);
}

// The impact given at the end describes what is left at that moment. It replaces the current
// values {3, 2, 0} but must not lower the peaks.
TEST_F(DiagnosticsTest, AnEndingImpactShowsButLeavesThePeaks) {
    const Scope membership = Scope::of(Scope::Kind::membership);
    diagnostics.record(membership, failure(), {3, 2, 0});
    diagnostics.end(membership, {Kind::Case::recovered}, Diagnostics::Impact{1, 0, 0});
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].impact, (Diagnostics::Impact{1, 0, 0}));
    EXPECT_EQ(events[1].peakImpact, (Diagnostics::Impact{3, 2, 0}));
}

// The empty argument means that no window remains, so the three window scopes end while the
// application's membership episode stays open.
TEST_F(DiagnosticsTest, MissingWindowsEndTheirEpisodesAndLeaveTheApplications) {
    const auto first = window(4, "BBBBBBBB-1111-4111-8111-111111111111");
    const auto second = window(9, "AAAAAAAA-1111-4111-8111-111111111111");
    diagnostics.record(Scope::of(Scope::Kind::membership), failure(), {});
    diagnostics.record(Scope::geometry(Diagnostics::Target::windowOf(first)), failure(), {});
    diagnostics.record(Scope::attribute(Diagnostics::Target::buttonOf(second), "AXEnabled"), failure(), {});
    diagnostics.record(Scope::registration(Diagnostics::Target::windowOf(second), "AXMoved"), failure(), {});
    // Dropping the opening events leaves only the endings for the checks below.
    events.clear();
    diagnostics.endMissingWindows({});
    std::vector<std::string> scopes;
    for (const auto& event : events) {
        EXPECT_EQ(event.kind.text(), "ended, reason=windowRemoved");
        scopes.push_back(event.scope.text());
    }
    // The expected order follows the window generation, not the window number or the order of
    // recording: AAAAAAAA of window 9 precedes BBBBBBBB of window 4. Within window 9 the attribute
    // comes before the registration.
    EXPECT_EQ(scopes,
              (std::vector<std::string>{
                  "attribute AXEnabled, target=minimize button for window 9, windowGeneration="
                  "AAAAAAAA-1111-4111-8111-111111111111",
                  "registration AXMoved, target=window 9, windowGeneration=AAAAAAAA-1111-4111-8111-111111111111",
                  "geometry, target=window 4, windowGeneration=BBBBBBBB-1111-4111-8111-111111111111"}));
    EXPECT_TRUE(diagnostics.hasEpisode(Scope::of(Scope::Kind::membership)));
}

// Membership is recorded first but ends last, because "observer availability" sorts before "window
// membership". Events 0 and 1 are the two openings.
TEST_F(DiagnosticsTest, EndingAllWritesInTheOrderOfTheScopesTexts) {
    diagnostics.record(Scope::of(Scope::Kind::membership), failure(), {});
    diagnostics.record(Scope::of(Scope::Kind::observer), failure(), {});
    diagnostics.endAll(Kind::ended(Diagnostics::EndReason::monitorStopped));
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[2].scope.text(), "observer availability");
    EXPECT_EQ(events[3].scope.text(), "window membership");
}

// Compares the whole line, so a change to any label or separator shows up here. The clock stands
// still, hence elapsed=0.000 s.
TEST_F(DiagnosticsTest, TheLineNamesEveryCountAndTheSortedCauses) {
    diagnostics.record(
        Scope::of(Scope::Kind::membership),
        failure(LogLevel::error, "role reads", {{Reason::Kind::malformedRole}, {Reason::Kind::axError, -25204}}),
        {2, 1, 3});
    ASSERT_EQ(events.size(), 1U);
    const std::string line = events[0].line();
    EXPECT_EQ(line, "Minimized-window Accessibility: degraded, scope=window membership, application=Mail (bundle "
                    "com.apple.mail, PID 812), processGeneration=11111111-1111-4111-8111-111111111111, episode=" +
                        events[0].episodeID.uuidString() +
                        ", elapsed=0.000 s, occurrences=1, suppressed=0, retainedWindows=2, retainedOperations=1, "
                        "pendingSubscriptions=3, peakRetainedWindows=2, peakRetainedOperations=1, causes={AX error "
                        "-25204 | malformed role}, details=role reads");

    // Another application's enormous value does not make an enormous line.
    Diagnostics::Event huge = events[0];
    huge.failure.details = std::string(10000, 'x');
    EXPECT_LT(huge.line().size(), 2000U);
}

// The impact retains a window, so a minute of elapsed time would raise the level. Going from 100
// to -500, or to a value that is not a number, must count as 0 seconds and leave the episode at
// debug.
TEST_F(DiagnosticsTest, AClockThatGoesBackOrIsNotANumberNeverEscalates) {
    const Scope membership = Scope::of(Scope::Kind::membership);
    for (const double later : {-500.0, std::numeric_limits<double>::quiet_NaN()}) {
        events.clear();
        now = 100;
        diagnostics.record(membership, failure(), {1, 1, 0});
        now = later;
        diagnostics.record(membership, failure(), {1, 1, 0});
        // Closing the episode lets the second round open a new one; otherwise its first report
        // would be a repeat.
        diagnostics.end(membership, {Kind::Case::recovered});
        ASSERT_EQ(events.size(), 2U);
        EXPECT_EQ(events[1].duration, 0);
        EXPECT_EQ(events[1].level, LogLevel::debug);
    }
}

// Leaves out the sink argument, so the event takes the default route to the windows log, where the
// capture can find it.
TEST_F(DiagnosticsTest, TheDefaultSinkWritesTheLineToTheWindowsLog) {
    const LogCapture capture;
    Diagnostics logging({1, std::nullopt, "A", std::nullopt, std::nullopt}, Uuid::random(), [] { return 0.0; });
    logging.record(Scope::of(Scope::Kind::observer), failure(LogLevel::error), {});
    const auto messages = capture.messages("windows");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with("Minimized-window Accessibility: degraded, scope=observer availability"));
}

// Converts each reason to its raw text and back, so two reasons sharing a text would fail. The
// count of 9 makes a change to the list show up here, and the unknown text "stopped" gives no
// value instead of a nearest match.
TEST(DiagnosticsEndReasonTest, RawValuesNameTheCases) {
    for (const auto reason : Diagnostics::allEndReasons()) {
        EXPECT_EQ(Diagnostics::endReason(Diagnostics::rawValue(reason)), reason);
    }
    EXPECT_EQ(Diagnostics::allEndReasons().size(), 9U);
    EXPECT_EQ(Diagnostics::endReason("stopped"), std::nullopt);
}

} // namespace
} // namespace zelmar
