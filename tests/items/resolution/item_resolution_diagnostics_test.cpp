/*
 * Pins the exact log text, severity and raw names of resolution events. Most tests build an event
 * by hand from fixed ids and ask it directly for logMessage or logLevel; the last one emits
 * through the live diagnostics and reads the entry back from a LogCapture. Expected messages are
 * mostly written out whole, so the order of pieces, the separators and the number formats are all
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include "items/resolution/item_resolution_diagnostics.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using D = ItemResolutionDiagnostics;
using Status = ResolvedItem::Status;
using test_support::uuidNumber;

const D::Caller kCaller{uuidNumber(0xA), uuidNumber(0xB), 7, D::Trigger::volumeChange};

// Elapsed is in seconds. The disposition stays storedPath whatever the status, so the level cases
// below differ only in status and failures.
D::Event completed(double elapsed, Status status, std::vector<D::Failure> failures) {
    return {D::Completed{D::Context{uuidNumber(1), 2, D::Purpose::background, std::nullopt}, uuidNumber(2),
                         "/Users/alex/Notes", elapsed, status, D::Disposition::storedPath, std::move(failures)}};
}

TEST(ItemResolutionDiagnosticsText, WritesContextCallerAndEventPieces) {
    const D::Context bare{uuidNumber(1), 1, D::Purpose::direct, std::nullopt};
    EXPECT_EQ(bare.logDescription(), "operation=00000000-0000-0000-0000-000000000001, attempt=1, purpose=direct");

    // A caller inside the context prints as origin={...}, while the event's own caller prints as
    // caller={...}. With no caller in the context, as in bare, the origin piece is left out
    // entirely.
    const D::Context withCaller{uuidNumber(1), 3, D::Purpose::background, kCaller};
    const D::Event associated{D::Associated{withCaller, uuidNumber(2), kCaller, D::Admission::followUp}};
    const std::string caller = "palette=00000000-0000-0000-0000-00000000000A, "
                               "request=00000000-0000-0000-0000-00000000000B, generation=7, trigger=volumeChange";
    EXPECT_EQ(associated.logMessage(),
              "Item resolution associated, operation=00000000-0000-0000-0000-000000000001, attempt=3, "
              "purpose=background, origin={" +
                  caller + "}, item=00000000-0000-0000-0000-000000000002, caller={" + caller + "}, admission=followUp");
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the commas inside them.
    EXPECT_EQ((D::Event{D::Cancelled{bare, uuidNumber(2), kCaller}}).logMessage(),
              "Item resolution caller cancelled, operation=00000000-0000-0000-0000-000000000001, attempt=1, "
              "purpose=direct, item=00000000-0000-0000-0000-000000000002, caller={" +
                  caller + "}");
    EXPECT_EQ((D::Event{D::Started{bare, uuidNumber(2), "/A"}}).logMessage(),
              "Item resolution started, operation=00000000-0000-0000-0000-000000000001, attempt=1, purpose=direct, "
              "item=00000000-0000-0000-0000-000000000002, path=/A");
}

TEST(ItemResolutionDiagnosticsText, CompletedShowsMillisecondsAndFailures) {
    // Seconds become milliseconds with three decimals: 0.0123 * 1000 prints as 12.300.
    EXPECT_EQ(completed(0.0123, Status::missing, {}).logMessage(),
              "Item resolution completed, operation=00000000-0000-0000-0000-000000000001, attempt=2, "
              "purpose=background, item=00000000-0000-0000-0000-000000000002, path=/Users/alex/Notes, "
              "status=missing, disposition=storedPath, resolverElapsedMS=12.300, failures=[]");
    const std::string two =
        completed(0, Status::resolved,
                  {{D::Stage::resolveBookmark, Error::cocoa(260)}, {D::Stage::createBookmark, Error::posix(13)}})
            .logMessage();
    EXPECT_NE(two.find("resolverElapsedMS=0.000, "), std::string::npos);
    // Failures keep their list order, each as stage=domain/code, joined by " | ".
    EXPECT_NE(two.find("failures=[resolveBookmark=NSCocoaErrorDomain/260 | createBookmark=NSPOSIXErrorDomain/13]"),
              std::string::npos);
}

struct LevelCase {
    const char* name;
    Status status;
    std::vector<D::Failure> failures;
    LogLevel level;
};

class ItemResolutionDiagnosticsLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ItemResolutionDiagnosticsLevel, FollowsTheOutcome) {
    EXPECT_EQ(completed(0.1, GetParam().status, GetParam().failures).logLevel(), GetParam().level);
}

// Without failures the level is debug, even when authorization is required. Cocoa codes 260 and 4
// from resolving a bookmark are tolerated: notice if the item still resolved, debug if it is
// missing, but error if it needs authorization. The same code 260 from refreshBookmark, or a POSIX
// error from resolveBookmark, is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemResolutionDiagnosticsLevel,
    ::testing::Values(
        LevelCase{"NoFailures", Status::authorizationRequired, {}, LogLevel::debug},
        LevelCase{
            "BenignResolved", Status::resolved, {{D::Stage::resolveBookmark, Error::cocoa(260)}}, LogLevel::notice},
        LevelCase{"BenignVolumeCode4",
                  Status::missing,
                  {{D::Stage::resolveVolumeBookmark, Error::cocoa(4)}},
                  LogLevel::debug},
        LevelCase{"BenignAuthorizationRequired",
                  Status::authorizationRequired,
                  {{D::Stage::resolveBookmark, Error::cocoa(4)}},
                  LogLevel::error},
        LevelCase{"OtherStage", Status::resolved, {{D::Stage::refreshBookmark, Error::cocoa(260)}}, LogLevel::error},
        LevelCase{"OtherDomain", Status::unmounted, {{D::Stage::resolveBookmark, Error::posix(2)}}, LogLevel::error}),
    [](const auto& info) { return info.param.name; });

// A plain TEST can share this name because the parameterized suite is registered with the Cases/
// prefix.
TEST(ItemResolutionDiagnosticsLevel, OtherEventsAreDebug) {
    const D::Context bare{uuidNumber(1), 1, D::Purpose::direct, std::nullopt};
    EXPECT_EQ((D::Event{D::Discarded{bare, uuidNumber(2), kCaller}}).logLevel(), LogLevel::debug);
}

TEST(ItemResolutionDiagnosticsRawValues, AcceptExactlyTheirCaseNames) {
    EXPECT_EQ(fromRawValue<D::Admission>("new"), D::Admission::new_);
    EXPECT_EQ(fromRawValue<D::Trigger>("dropTargetMount"), D::Trigger::dropTargetMount);
    // Matching is case-sensitive, so a capital R yields nullopt.
    EXPECT_EQ(fromRawValue<D::Stage>("ResolveBookmark"), std::nullopt);
    EXPECT_EQ(fromRawValue<D::Disposition>("unmounted"), D::Disposition::unmounted);
}

TEST(ItemResolutionDiagnosticsLive, LogsOneLineOnTheItemsLogger) {
    // The capture must exist before emit, or the entry would be missed.
    LogCapture capture;
    D::live().emit(completed(0, Status::resolved, {{D::Stage::refreshBookmark, Error::cocoa(4)}}));
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].category, "items");
    EXPECT_EQ(capture.entries()[0].level, LogLevel::error);
}

} // namespace
} // namespace zelmar
