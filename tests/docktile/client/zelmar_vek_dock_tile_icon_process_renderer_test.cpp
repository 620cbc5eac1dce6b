/*
 * Tests a rendering session from start to end with a fake service, a manual clock and a manual
 * executor, so that nothing happens until a test asks for it. The fixture feeds launch replies,
 * frames, diagnostics and exit reports into the fake, then runs the executor and reads what came
 * out as a list of events and terminations. The recorded order matters: it shows which callbacks
 * run, which are held back after a cancellation, and that frames already written still come before
 * the stop.
 */
#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/docktile/fake_dock_tile_service.h"
#include "support/docktile/manual_readability_source.h"
#include "support/temporary_folder.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/docktile/dock_tile_frames.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Kind = DockTileSessionLifecycle::Reason::Kind;
using Termination = DockTileSessionLifecycle::Termination;

// Tests talk to the session through launched, readOutput and advance. Each of them also runs the
// main executor, without which posted callbacks would stay queued and events_ would look empty.
class DockTileRenderingSessionTest : public ::testing::Test {
protected:
    DockTileRenderingSessionTest() {
        ::setenv(kSandboxKeyEnvironment, (folder_ / "key").c_str(), 1);
        std::filesystem::create_directories(folder_ / "Tiles.app");
        ZelmarVekDockTileIconProcessRenderer::Configuration configuration;
        // The state is shared by the fixture and the connection made from it, so a test can still
        // look at the calls and fire the handlers after the session has let its connection go.
        configuration.makeConnection = [state = connection_] {
            return std::make_unique<test_support::FakeDockTileConnection>(state);
        };
        // Timeouts sleep on the manual clock and run out only when a test advances it, to the
        // exact millisecond.
        configuration.sleep = [clock = &clock_](Duration duration) {
            return sleepUntil(*clock, clock->continuousNow() + duration);
        };
        configuration.workerDidExit = [this](const DockTileWorkerExit& exit) {
            events_.push_back("workerDidExit " + std::to_string(exit.status) + " " + exit.diagnostics);
        };
        // Setting this callback takes the place of the logging one, so it has to call
        // logTermination itself for the log checks to work.
        configuration.diagnostic = [this](const Termination& termination) {
            terminations_.push_back(termination);
            DockTileSessionLifecycle::logTermination(termination);
        };
        configuration.connectionDidInvalidate = [this] { events_.push_back("connectionDidInvalidate"); };
        configuration.requestDidFail = [this](const std::string& text) { events_.push_back("requestDidFail " + text); };
        renderer_ = std::make_unique<ZelmarVekDockTileIconProcessRenderer>(
            std::move(configuration),
            ZelmarVekDockTileIconProcessRenderer::Environment{&main_, &clock_, &readability_});
    }
    ~DockTileRenderingSessionTest() override { ::unsetenv(kSandboxKeyEnvironment); }

    std::shared_ptr<ZelmarVekDockTileIconRenderingSession> start() {
        // The trailing slash is deliberate. The launch call and the sandbox grant are expected to
        // carry the path without it.
        return renderer_->startSession(
            Url::fileURL((folder_ / "Tiles.app").string() + "/"),
            [this](const DockTileIconUpdate& update) {
                // The first byte stands for the whole image, since the tests tell their frames
                // apart by fill value.
                events_.push_back(update.isImage() ? "image " + std::to_string(update.pixels()[0]) : "noCustomImage");
            },
            [this] { events_.push_back("rendererDidStop"); });
    }
    test_support::FakeDockTileService& service() { return *connection_->service; }
    void launched(bool accepted = true) {
        // The reply alone is not enough; the session goes on to waitForExit when the executor
        // runs.
        service().launchReply(accepted);
        main_.runUntilIdle();
    }
    // The worker's frame pipe is read and the results handed on.
    void readOutput() {
        // A frame can be larger than what the pipe takes at once. Reading makes room, flushOutput
        // writes more, and this repeats until nothing is left to write. The read after the loop
        // picks up the last part.
        do {
            readability_.fireAll(100);
        } while (service().flushOutput());
        readability_.fireAll(100);
        main_.runUntilIdle();
    }
    void advance(Duration by) { clock_.advance(by, main_); }
    // Uses at, so a test that expects an end which never came fails with an exception and does not
    // read past the vector.
    Kind endReason() const { return terminations_.at(0).reason.kind; }

    test_support::TemporaryFolder folder_;
    LogCapture logs_;
    // The executor, clock and readability source come before renderer_, which holds their
    // addresses and is therefore destroyed first.
    ManualExecutor main_;
    ManualClock clock_;
    test_support::ManualReadabilitySource readability_;
    std::shared_ptr<test_support::FakeDockTileConnectionState> connection_ =
        std::make_shared<test_support::FakeDockTileConnectionState>();
    std::unique_ptr<ZelmarVekDockTileIconProcessRenderer> renderer_;
    std::vector<std::string> events_;
    std::vector<Termination> terminations_;
};

TEST_F(DockTileRenderingSessionTest, AWorkerThatDrawsAndKeepsRunningStaysLive) {
    auto session = start();
    ASSERT_TRUE(session);
    EXPECT_TRUE(connection_->isActivated);
    // The launch request goes out within startSession, before the executor has run at all.
    EXPECT_EQ(service().calls, std::vector<std::string>{"launch " + (folder_ / "Tiles.app").string()});
    // The token sent along with the launch proves to be a grant for exactly this application's
    // folder. Verifying it needs the key path set in the constructor.
    EXPECT_EQ(verifiedSandboxGrant(service().token), (folder_ / "Tiles.app").string());
    launched();
    EXPECT_EQ(service().calls.back(), "waitForExit");
    service().writeOutput(test_support::dockTileImageFrame(7));
    readOutput();
    EXPECT_EQ(events_, std::vector<std::string>{"image 7"});
    // Well past the ten seconds allowed for the first artwork. The frame already received has
    // ended that limit, so a silent worker stays live.
    advance(30s);
    EXPECT_TRUE(terminations_.empty());
    session->cancel();
    main_.runUntilIdle();
    EXPECT_EQ(endReason(), Kind::cancelled);
    // Cancelling is the caller's own act: the termination is recorded, but no rendererDidStop
    // follows.
    EXPECT_EQ(events_, std::vector<std::string>{"image 7"});
    EXPECT_EQ(connection_->invalidations, 1);
}

TEST_F(DockTileRenderingSessionTest, AWorkerThatDrawsNothingForTenSecondsTimesOut) {
    auto session = start();
    launched();
    // 9999 ms is one short of the limit, and the next millisecond reaches 10 s. The two steps pin
    // the limit from both sides.
    advance(9999ms);
    EXPECT_TRUE(terminations_.empty());
    advance(1ms);
    ASSERT_EQ(terminations_.size(), 1u);
    EXPECT_EQ(endReason(), Kind::startupTimedOut);
    EXPECT_EQ(terminations_[0].phase, DockTileSessionLifecycle::Phase::waitingForExit);
    EXPECT_EQ(events_, std::vector<std::string>{"rendererDidStop"});
    EXPECT_EQ(connection_->invalidations, 1);
    EXPECT_TRUE(logs_.messages().back().ends_with("phase waitingForExit, initial artwork timed out"))
        << logs_.messages().back();
}

TEST_F(DockTileRenderingSessionTest, ARejectedLaunchNeverWaitsForAnExit) {
    auto session = start();
    launched(false);
    EXPECT_EQ(endReason(), Kind::launchRejected);
    EXPECT_EQ(terminations_[0].phase, DockTileSessionLifecycle::Phase::launching);
    // The one call is the launch itself; after a refusal waitForExit is not sent.
    EXPECT_EQ(service().calls.size(), 1u);
    EXPECT_EQ(events_, std::vector<std::string>{"rendererDidStop"});
}

TEST_F(DockTileRenderingSessionTest, ACleanExitAndTheEndOfTheArtworkCompleteTheSession) {
    auto session = start();
    launched();
    // Eight zero bytes make a complete frame without an image, which arrives as noCustomImage.
    service().writeOutput(Bytes(8, 0));
    service().writeDiagnostics("all done");
    readOutput();
    service().exitReply(0, false);
    main_.runUntilIdle();
    // A clean exit does not end the session while the frame stream is still open, as more artwork
    // could follow. The end comes once the stream has closed too.
    EXPECT_TRUE(terminations_.empty());
    service().endWorker();
    readOutput();
    ASSERT_EQ(terminations_.size(), 1u);
    EXPECT_EQ(terminations_[0].reason, DockTileSessionLifecycle::Reason::workerExited(0, false));
    EXPECT_EQ(terminations_[0].details, "all done");
    EXPECT_EQ(events_, (std::vector<std::string>{"noCustomImage", "workerDidExit 0 all done", "rendererDidStop"}));
    EXPECT_EQ(logs_.entries().back().level, LogLevel::debug);
}

TEST_F(DockTileRenderingSessionTest, AFailingExitStillDeliversQueuedFramesAndEndsWhenTheDrainTimesOut) {
    auto session = start();
    launched();
    service().writeOutput(test_support::dockTileImageFrame(3));
    service().writeDiagnostics("Dock tile worker failed: boom");
    service().exitReply(6, true);
    // Checked before the executor runs: a failing exit is recorded as the end at once, unlike a
    // clean one. The frame written earlier is still delivered afterwards.
    EXPECT_EQ(endReason(), Kind::workerExited);
    main_.runUntilIdle();
    readOutput();
    EXPECT_EQ(events_, std::vector<std::string>{"image 3"});
    // The worker's stream is never closed here, so the session waits two seconds for remaining
    // artwork and gives up. Only then do workerDidExit and rendererDidStop come, in that order.
    advance(2s);
    EXPECT_EQ(events_, (std::vector<std::string>{"image 3", "workerDidExit 6 Dock tile worker failed: boom",
                                                 "rendererDidStop"}));
    const std::string drain =
        ", phase waitingForExit, artwork drain timed out after worker exit, status 6, signalled true";
    EXPECT_TRUE(logs_.messages().back().ends_with(drain)) << logs_.messages().back();
}

TEST_F(DockTileRenderingSessionTest, AnEndedStreamWithoutAnExitReportTimesOut) {
    auto session = start();
    launched();
    service().endWorker();
    readOutput();
    // The opposite gap: the stream has closed but no exit was reported. The session allows two
    // seconds for the report, 1999 ms and one more.
    advance(1999ms);
    EXPECT_TRUE(terminations_.empty());
    advance(1ms);
    EXPECT_EQ(endReason(), Kind::exitReportTimedOut);
    EXPECT_EQ(terminations_[0].details, "");
    EXPECT_EQ(events_, std::vector<std::string>{"rendererDidStop"});
}

TEST_F(DockTileRenderingSessionTest, ACancelledSessionIgnoresWhatArrivesLater) {
    auto session = start();
    session->cancel();
    EXPECT_EQ(endReason(), Kind::cancelled);
    EXPECT_EQ(connection_->invalidations, 1);
    // The accepted launch arrives after the cancellation and must not lead to waitForExit, so the
    // launch stays the only call.
    launched();
    connection_->invalidationHandler();
    main_.runUntilIdle();
    // Passes the ten-second and two-second limits alike; a timer left running would show up as a
    // second termination.
    advance(20s);
    EXPECT_EQ(terminations_.size(), 1u);
    EXPECT_EQ(service().calls.size(), 1u);
    EXPECT_EQ(events_, std::vector<std::string>{"connectionDidInvalidate"});
}

TEST_F(DockTileRenderingSessionTest, ConnectionEventsEndTheSessionAndLateRequestFailuresAreKept) {
    auto session = start();
    launched();
    connection_->interruptionHandler();
    // Both handlers fire before the executor runs. The interruption came first and stays the
    // reason, while the failed request is still reported, ahead of rendererDidStop.
    connection_->errorHandler(Error::posix(EPIPE, "Broken pipe"));
    main_.runUntilIdle();
    EXPECT_EQ(endReason(), Kind::connectionInterrupted);
    EXPECT_EQ(events_, (std::vector<std::string>{"requestDidFail NSPOSIXErrorDomain (" + std::to_string(EPIPE) +
                                                     "): Broken pipe",
                                                 "rendererDidStop"}));
}

TEST_F(DockTileRenderingSessionTest, ReleasingTheSessionCancelsIt) {
    // The returned pointer is not kept, so the session is destroyed at the end of this statement
    // and cancels itself there.
    start();
    EXPECT_EQ(endReason(), Kind::cancelled);
    EXPECT_EQ(connection_->invalidations, 1);
    main_.runUntilIdle();
    EXPECT_TRUE(events_.empty());
}

// The connection reports from threads of its own, which can outlive the session and the executor
// it was given: what arrives after the session is released reaches the executor no more.
TEST_F(DockTileRenderingSessionTest, ConnectionEventsAfterTheSessionIsReleasedPostNothing) {
    start();
    // Clears whatever starting and releasing the session posted, so that an idle executor below
    // can only mean the handlers posted nothing.
    main_.runUntilIdle();
    connection_->invalidationHandler();
    connection_->interruptionHandler();
    connection_->errorHandler(Error::posix(EPIPE, "Broken pipe"));
    EXPECT_TRUE(main_.isIdle());
}

TEST_F(DockTileRenderingSessionTest, ASessionThatCannotStartIsNotGiven) {
    // Makes the creation of the service proxy fail. The caller gets null and no callbacks, yet the
    // termination is still reported and the connection invalidated once.
    connection_->conforms = false;
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(endReason(), Kind::setupFailed);
    EXPECT_EQ(terminations_[0].details, "ZelmarVek.DockTileFailure (1): Could not create the Dock tile service proxy");
    main_.runUntilIdle();
    advance(20s);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(connection_->invalidations, 1);
}

} // namespace
} // namespace zelmar
