/*
 * Checks how failed lookups and event tap disables are folded into episodes, and which log lines
 * an episode yields. The fixture gives the diagnostics a clock that a test sets by hand and a sink
 * that appends to a vector, so elapsed times are exact and the lines can be read back. The tests
 * feed events in order and then compare the full list of lines, so an extra line fails as surely
 * as a missing one.
 */
#include "minimize/interception/zelmar_vek_minimization_input_diagnostics.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using Diagnostics = ZelmarVekMinimizationInputDiagnostics;
using Operation = Diagnostics::Operation;
using Outcome = Diagnostics::LookupOutcome;
using Reason = Diagnostics::TapDisableReason;

class InputDiagnosticsTest : public ::testing::Test {
protected:
    // The lines with their random episode identifiers blanked, each with its level.
    std::vector<std::pair<LogLevel, std::string>> lines() const {
        // Matches 36 uppercase hex digits and hyphens, the length of a printed UUID. An identifier
        // in lowercase would stay in the text and fail the comparisons.
        static const std::regex episode("episode=[0-9A-F-]{36}");
        std::vector<std::pair<LogLevel, std::string>> result;
        for (const auto& [level, text] : emitted) {
            result.emplace_back(level, std::regex_replace(text, episode, "episode=E"));
        }
        return result;
    }

    double now = 10;
    std::vector<std::pair<LogLevel, std::string>> emitted;
    // Declared after `now` and `emitted` because both callbacks reach them through `this`: the
    // diagnostics are built last and destroyed first, so the callbacks find live members
    // throughout.
    Diagnostics diagnostics{[this] { return now; },
                            [this](LogLevel level, const std::string& text) { emitted.emplace_back(level, text); }};
};

TEST_F(InputDiagnosticsTest, RepeatedFailuresAreOneEpisode) {
    // The clock stands still through the ten failures and only the first is logged. The success at
    // 12.5 closes the episode with its totals: 12.5 - 10 = 2.5 s elapsed, ten occurrences, and
    // nine suppressed because one of the ten had its own line.
    for (int attempt = 0; attempt < 10; ++attempt) {
        diagnostics.recordLookup(Operation::button, 812,
                                 Outcome::failed("Minimize-button hit test failed for PID 812"));
    }
    now = 12.5;
    diagnostics.recordLookup(Operation::button, 812, Outcome::succeeded());
    EXPECT_EQ(lines(),
              (std::vector<std::pair<LogLevel, std::string>>{
                  {LogLevel::error,
                   "Minimization input: failed, operation=button, recipient=812, episode=E, elapsed=0.000 s, "
                   "occurrences=1, suppressed=0, failedLookupDisposition=passThrough, details={Minimize-button "
                   "hit test failed for PID 812}"},
                  {LogLevel::notice,
                   "Minimization input: recovered, operation=button, recipient=812, episode=E, elapsed=2.500 "
                   "s, occurrences=10, suppressed=9, failedLookupDisposition=passThrough, "
                   "details={Minimize-button hit test failed for PID 812}"},
              }));
}

// Focus fails with A, A, B: the second A is silent and B is a change within the same episode. The
// notApplicable result for 900 ends that episode, yet the closing line still names recipient 812.
TEST_F(InputDiagnosticsTest, EpisodesChangeEndAndStopWithTheTap) {
    diagnostics.recordLookup(Operation::focus, 812, Outcome::failed("A"));
    diagnostics.recordLookup(Operation::focus, 812, Outcome::failed("A"));
    diagnostics.recordLookup(Operation::focus, 812, Outcome::failed("B"));
    diagnostics.recordLookup(Operation::focus, 900, Outcome::notApplicable());
    // This failure is logged at level 0 while the keyboard one, also for recipient 0, is logged at
    // 3, so the recipient alone does not decide the level.
    diagnostics.recordLookup(Operation::button, 0,
                             Outcome::failed("Button lookup has an unknown or invalid recipient"));
    diagnostics.recordLookup(Operation::keyboard, 0, Outcome::failed("K"));
    diagnostics.recordLookup(Operation::focus, 900, Outcome::targetUnavailable());
    // Only button and keyboard still have open episodes here, so the stop gives two lines and none
    // for focus.
    diagnostics.tapStopped();
    std::vector<std::string> summary;
    for (const auto& [level, text] : lines()) {
        summary.push_back(std::to_string(static_cast<int>(level)) + " " + text.substr(0, text.find(", episode")));
    }
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "3 Minimization input: failed, operation=focus, recipient=812",
                           "3 Minimization input: changed, operation=focus, recipient=812",
                           "2 Minimization input: recipientChanged, operation=focus, recipient=812",
                           "0 Minimization input: failed, operation=button, recipient=0",
                           "3 Minimization input: failed, operation=keyboard, recipient=0",
                           "0 Minimization input: tapStopped, operation=button, recipient=0",
                           "2 Minimization input: tapStopped, operation=keyboard, recipient=0",
                       }));
    // Index 2 is the recipientChanged line. Three failures less the two that were logged leave one
    // suppressed, and the details are those of the latest failure, B.
    EXPECT_NE(lines()[2].second.find("occurrences=3, suppressed=1, failedLookupDisposition=noTarget, details={B}"),
              std::string::npos);
}

// Timeouts come at 10, 40 and 70. The one at 40 falls within a minute of the first line and is
// only counted; the one at 70 is 60 s after it and brings a summary with three occurrences, one
// suppressed. A userInput disable at 70 is logged at once because each reason has its own episode.
TEST_F(InputDiagnosticsTest, TapDisablesAreLoggedAtMostOnceAMinute) {
    diagnostics.recordTapDisable(Reason::timeout, true);
    now += 30;
    diagnostics.recordTapDisable(Reason::timeout, false);
    now += 30;
    diagnostics.recordTapDisable(Reason::timeout, true);
    diagnostics.recordTapDisable(Reason::userInput, false);
    diagnostics.tapStopped();
    EXPECT_EQ(lines(),
              (std::vector<std::pair<LogLevel, std::string>>{
                  {LogLevel::error, "Minimization event tap: disabled, reason=timeout, episode=E, elapsed=0.000 "
                                    "s, occurrences=1, suppressed=0, reenableAttempts=1, reenableSkipped=0, "
                                    "lastReenableAttempted=true"},
                  {LogLevel::error, "Minimization event tap: summary, reason=timeout, episode=E, elapsed=60.000 "
                                    "s, occurrences=3, suppressed=1, reenableAttempts=2, reenableSkipped=1, "
                                    "lastReenableAttempted=true"},
                  {LogLevel::error, "Minimization event tap: disabled, reason=userInput, episode=E, "
                                    "elapsed=0.000 s, occurrences=1, suppressed=0, reenableAttempts=0, "
                                    "reenableSkipped=1, lastReenableAttempted=false"},
                  {LogLevel::notice, "Minimization event tap: tapStopped, reason=timeout, episode=E, "
                                     "elapsed=60.000 s, occurrences=3, suppressed=1, reenableAttempts=2, "
                                     "reenableSkipped=1, lastReenableAttempted=true"},
                  {LogLevel::notice, "Minimization event tap: tapStopped, reason=userInput, episode=E, "
                                     "elapsed=0.000 s, occurrences=1, suppressed=0, reenableAttempts=0, "
                                     "reenableSkipped=1, lastReenableAttempted=false"},
              }));
}

} // namespace
} // namespace zelmar
