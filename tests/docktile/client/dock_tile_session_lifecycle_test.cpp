/*
 * Drives a session's record of how it ended, and the text made from errors, without a worker
 * process or a connection. The fixture gives the lifecycle logTermination as its callback and
 * captures the log, so a test can compare the stored termination with the logged line. A lifecycle
 * moves through phases with advance until finish or recordRequestFailure ends it; from then on the
 * reason and phase stay fixed, and little more than one late request failure can be added. The
 * length limits are tested with text whose characters take more than one byte.
 */
#include "docktile/client/dock_tile_session_lifecycle.h"

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Kind = DockTileSessionLifecycle::Reason::Kind;
using Reason = DockTileSessionLifecycle::Reason;
using Phase = DockTileSessionLifecycle::Phase;

class DockTileSessionLifecycleTest : public ::testing::Test {
protected:
    // The session identifier differs for each lifecycle, so the expected text has to be built from
    // the object under test and cannot be a constant.
    std::string prefix() const {
        return "Dock tile session " + lifecycle_.sessionID().uuidString() + " for /Applications/Tiles.app, phase ";
    }

    // Declared before lifecycle_ so that the capture exists before the lifecycle can log and is
    // destroyed after it.
    LogCapture logs_;
    DockTileSessionLifecycle lifecycle_{Url::fileURL("/Applications/Tiles.app"),
                                        &DockTileSessionLifecycle::logTermination};
};

TEST_F(DockTileSessionLifecycleTest, TheFirstReasonWinsAndLogsOnce) {
    EXPECT_TRUE(lifecycle_.finish(Reason::of(Kind::launchRejected), ""));
    // The return value tells whether this call ended the session. The second reason is dropped
    // whole: it neither replaces the first nor adds a log line.
    EXPECT_FALSE(lifecycle_.finish(Reason::of(Kind::connectionInvalidated), ""));
    EXPECT_EQ(lifecycle_.termination()->reason, Reason::of(Kind::launchRejected));
    ASSERT_EQ(logs_.entries().size(), 1u);
    EXPECT_EQ(logs_.entries()[0].level, LogLevel::error);
    EXPECT_EQ(logs_.entries()[0].message, prefix() + "preparing, launch rejected");
    EXPECT_EQ(logs_.entries()[0].category, "DockTile");
}

TEST_F(DockTileSessionLifecycleTest, ACleanExitIsStoredWithoutAnEndAndACancellationLogsAtDebugLevel) {
    // Without a reason, finish only stores the worker's exit and returns false. The session is
    // still open, which is why the cancellation below can still end it and return true.
    EXPECT_FALSE(lifecycle_.finish(std::nullopt, "bye", DockTileWorkerExit{0, false, "bye"}));
    EXPECT_EQ(lifecycle_.workerExit(), (DockTileWorkerExit{0, false, "bye"}));
    EXPECT_FALSE(lifecycle_.termination());
    EXPECT_TRUE(logs_.entries().empty());
    EXPECT_TRUE(lifecycle_.finish(Reason::of(Kind::cancelled), ""));
    ASSERT_EQ(logs_.entries().size(), 1u);
    // A cancellation is an ordinary end and is logged at debug level, whereas a rejected launch is
    // logged as an error.
    EXPECT_EQ(logs_.entries()[0].level, LogLevel::debug);
    EXPECT_EQ(logs_.entries()[0].message, prefix() + "preparing, cancelled");
}

TEST_F(DockTileSessionLifecycleTest, AWorkerExitKeepsTheEndOfItsDiagnostics) {
    // 904 + 4096 = 5000 characters, 904 over the limit of 4096. For a worker exit the cut falls at
    // the front, so the 'a's go and the 'z's stay.
    const std::string details = std::string(904, 'a') + std::string(4096, 'z');
    lifecycle_.advance(Phase::waitingForExit);
    EXPECT_TRUE(lifecycle_.finish(Reason::workerExited(9, true), details));
    EXPECT_EQ(lifecycle_.termination()->details, std::string(4096, 'z'));
    ASSERT_EQ(logs_.entries().size(), 1u);
    EXPECT_EQ(logs_.entries()[0].level, LogLevel::error);
    EXPECT_EQ(logs_.entries()[0].message,
              prefix() + "waitingForExit, worker exited: status 9, signalled true " + std::string(4096, 'z'));
}

TEST_F(DockTileSessionLifecycleTest, AWorkersDiagnosticsStayOnTheTerminationLine) {
    lifecycle_.advance(Phase::waitingForExit);
    // The newline inside the text is logged as a backslash and an n, and the one at the end is
    // dropped. Without this, a worker could print text that looks like a log entry of its own.
    EXPECT_TRUE(lifecycle_.finish(Reason::workerExited(1, false), "failed\nfault [x:DockTile] forged\n"));
    ASSERT_EQ(logs_.entries().size(), 1u);
    EXPECT_EQ(logs_.entries()[0].message,
              prefix() + "waitingForExit, worker exited: status 1, signalled false failed\\nfault [x:DockTile] forged");
}

TEST_F(DockTileSessionLifecycleTest, OtherReasonsKeepTheBeginningOfTheirDetails) {
    // 4099 characters, three over the limit. Details that don't come from a worker exit lose their
    // end, so "cut" goes and the 4096 'b's stay.
    EXPECT_TRUE(lifecycle_.finish(Reason::of(Kind::setupFailed), std::string(4096, 'b') + "cut"));
    EXPECT_EQ(lifecycle_.termination()->details, std::string(4096, 'b'));
}

// The limits count characters, whatever their script or length in bytes: a cut never ends inside
// one, not even between a letter and its accent.
TEST_F(DockTileSessionLifecycleTest, DetailsInAnyScriptAreCutToWholeCharacters) {
    // One character of two bytes in UTF-8, so the 4096 copies in kept take 8192 bytes. A limit
    // counted in bytes would keep only half of them.
    const std::string cyrillic = "\u0436";
    // A plain e followed by a combining accent: two code points and three bytes, but one
    // character.
    const std::string accented = "e\u0301";
    std::string kept;
    for (int index = 0; index < 4096; ++index) {
        kept += cyrillic;
    }
    lifecycle_.advance(Phase::waitingForExit);
    // 4097 characters. The worker's text is cut at the front, so the accented letter goes as a
    // whole and kept remains.
    EXPECT_TRUE(lifecycle_.finish(Reason::workerExited(9, true), accented + kept));
    EXPECT_EQ(lifecycle_.termination()->details, kept);
    EXPECT_EQ(logs_.messages(),
              std::vector<std::string>{prefix() + "waitingForExit, worker exited: status 9, signalled true " + kept});

    // A null callback logs nothing; these two lifecycles are checked through their stored values
    // alone.
    DockTileSessionLifecycle setUp(Url::fileURL("/Applications/Tiles.app"), nullptr);
    EXPECT_TRUE(setUp.finish(Reason::of(Kind::setupFailed), kept + accented));
    EXPECT_EQ(setUp.termination()->details, kept);

    DockTileSessionLifecycle interrupted(Url::fileURL("/Applications/Tiles.app"), nullptr);
    interrupted.finish(Reason::of(Kind::connectionInterrupted), "");
    // Dropping one two-byte letter leaves 4095 characters, and two accented ones make 4097. The
    // cut has to fall after the first accented letter. Counting code points would end at 4095 + 1
    // and leave a bare e without its accent, so this case tells the two ways of counting apart.
    EXPECT_FALSE(interrupted.recordRequestFailure(kept.substr(2) + accented + accented));
    EXPECT_EQ(interrupted.additionalRequestFailure(), kept.substr(2) + accented);
}

TEST_F(DockTileSessionLifecycleTest, ThePhaseFreezesAtTheEnd) {
    lifecycle_.advance(Phase::launching);
    lifecycle_.finish(Reason::of(Kind::startupTimedOut), "");
    // Comes after the end and must change nothing: both the live phase and the one stored in the
    // termination stay at launching, where the timeout happened.
    lifecycle_.advance(Phase::waitingForExit);
    EXPECT_EQ(lifecycle_.phase(), Phase::launching);
    EXPECT_EQ(lifecycle_.termination()->phase, Phase::launching);
    EXPECT_EQ(logs_.messages(), std::vector<std::string>{prefix() + "launching, initial artwork timed out"});
}

TEST_F(DockTileSessionLifecycleTest, ARequestFailureEndsAFreshSession) {
    // With no earlier end, the failed request is itself the end. It returns true as finish does,
    // and its text follows the reason after a colon.
    EXPECT_TRUE(lifecycle_.recordRequestFailure("gone"));
    EXPECT_EQ(lifecycle_.termination()->reason, Reason::of(Kind::requestFailed));
    EXPECT_EQ(logs_.messages(), std::vector<std::string>{prefix() + "preparing, request failed: gone"});
}

TEST_F(DockTileSessionLifecycleTest, ARequestFailureAfterAConnectionEndIsKeptOnce) {
    lifecycle_.finish(Reason::of(Kind::connectionInterrupted), "");
    // Removes the termination line, so that the count below covers only what the request failures
    // log.
    logs_.clear();
    EXPECT_FALSE(lifecycle_.recordRequestFailure("first"));
    // Only the first late failure is kept. The second is neither stored nor logged, which leaves
    // one notice in the log.
    EXPECT_FALSE(lifecycle_.recordRequestFailure("second"));
    EXPECT_EQ(lifecycle_.additionalRequestFailure(), "first");
    EXPECT_EQ(lifecycle_.termination()->reason, Reason::of(Kind::connectionInterrupted));
    ASSERT_EQ(logs_.entries().size(), 1u);
    EXPECT_EQ(logs_.entries()[0].level, LogLevel::notice);
    EXPECT_EQ(logs_.entries()[0].message, prefix() + "preparing, additional request failure details: first");

    DockTileSessionLifecycle rejected(Url::fileURL("/A.app"), nullptr);
    rejected.finish(Reason::of(Kind::launchRejected), "");
    // A late failure is kept after a connection interruption, but not after a rejected launch,
    // where it is discarded.
    EXPECT_FALSE(rejected.recordRequestFailure("late"));
    EXPECT_EQ(rejected.additionalRequestFailure(), std::nullopt);
}

TEST_F(DockTileSessionLifecycleTest, EachLifecycleHasItsOwnIdentifier) {
    DockTileSessionLifecycle other(Url::fileURL("/Applications/Tiles.app"), nullptr);
    EXPECT_NE(other.sessionID(), lifecycle_.sessionID());
}

TEST(DockTileErrorTextTest, FollowsUpToFourUnderlyingErrors) {
    // Built from the inside out: e5 is wrapped by e4, then e3, e2 and e1, so e1 is outermost. The
    // limit of four counts the outermost error too, and e5 no longer appears in the text.
    Error error = Error::posix(5, "e5");
    for (int code = 4; code >= 1; --code) {
        error = Error::posix(code, "e" + std::to_string(code)).withUnderlying(error);
    }
    EXPECT_EQ(dockTileErrorText(error), "NSPOSIXErrorDomain (1): e1 <- NSPOSIXErrorDomain (2): e2 <- "
                                        "NSPOSIXErrorDomain (3): e3 <- NSPOSIXErrorDomain (4): e4");

    EXPECT_EQ(dockTileErrorText(DockTileFailure{"Invalid Dock tile frame length: 3"}.asError()),
              "ZelmarVek.DockTileFailure (1): Invalid Dock tile frame length: 3");

    // The limit of 512 applies to the description alone; the domain and code in front of it are
    // not counted.
    const Error huge = Error::cocoa(1, std::string(600, 'd'));
    EXPECT_EQ(dockTileErrorText(huge), "NSCocoaErrorDomain (1): " + std::string(512, 'd'));

    // Characters, not bytes: 600 two-byte letters keep 512 of them, and a domain of 300 keeps 256.
    std::string letters;
    std::string domain;
    for (int index = 0; index < 600; ++index) {
        letters += "\u0436";
        // Only the first 300 rounds add a letter to the domain, which ends with 300 characters in
        // 600 bytes, while the description gets 600 characters in 1200 bytes.
        domain += index < 300 ? "\u00E9" : "";
    }
    Error foreign = Error::cocoa(1, letters);
    // Error::cocoa fills in its own domain, so the long one is put in afterwards.
    foreign.domain = domain;
    // substr counts bytes and each letter here has two, hence 2 * 256 = 512 bytes of the domain
    // and 2 * 512 = 1024 of the description.
    const std::string expected = domain.substr(0, 2 * 256) + " (1): " + letters.substr(0, 2 * 512);
    EXPECT_EQ(dockTileErrorText(foreign), expected);
}

} // namespace
} // namespace zelmar
