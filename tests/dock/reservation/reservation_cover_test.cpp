// Screenshot timing under cover and the Dock geometry check of those reloads, on the simulated Dock.

#include "reservation_fixture.h"

#include "platform/sim/system/preferences/world_prefs.h"

#include "support/foundation/log_contains.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The tests compare error descriptions with this text by equality, so it has to match the
// coordinator's wording exactly, including the space at the join of the two literals.
const std::string kGeometryUnavailable = "The macOS Dock did not publish usable geometry in time. Space reservation "
                                         "will retry after another Dock or palette change.";

// How a spawned preparation ended. `done` tells a finished task from one still suspended, and an
// empty `failure` on a finished task means it succeeded.
struct Outcome {
    bool done = false;
    std::optional<std::string> failure;
};

// The shared pointer is taken by value, so the coroutine keeps the coordinator alive while
// suspended. `outcome` stays a reference, so the caller's object must outlive the task. An
// exception other than `Error` skips the last line and leaves `done` false.
Task<void> prepare(std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator, bool force, Outcome& outcome) {
    try {
        co_await coordinator->prepareScreenshotTiming(force);
    } catch (const Error& error) {
        outcome.failure = error.description;
    }
    outcome.done = true;
}

class ScreenshotTimingTest : public ReservationTest {
public:
    // The screenshot mask's showings are counted, and the cover each one was given kept.
    void composeCountingScreenshotMasks() {
        // The present coordinator goes first, because it was handed a raw pointer to the
        // environment that `compose()` destroys and replaces. `adjustAccess` is read only inside
        // `compose()`, so it has to be set before that call.
        coordinator.reset();
        adjustAccess = [this](ZelmarVekDockReservationCoordinator::Access& access) {
            // The init capture copies the live closure before the assignment replaces it. Reading
            // `access.showScreenshotMask` from inside the new closure instead would make it call
            // itself.
            access.showScreenshotMask = [this, live = access.showScreenshotMask](Rect cover, PaletteEdge edge,
                                                                                 Rect display) {
                covers.push_back(cover);
                return live(cover, edge, display);
            };
            access.hideScreenshotMask = [this, live = access.hideScreenshotMask] {
                ++screenshotMaskHides;
                live();
            };
        };
        compose();
    }

    // Runs one preparation to its end on the manual clock. The task writes into this local, so it
    // has to finish within the five simulated seconds, and the expectation reports one that did
    // not.
    Outcome prepareAndWait(bool force) {
        Outcome outcome;
        spawn(executor, prepare(coordinator, force, outcome));
        runFor(std::chrono::seconds(5));
        EXPECT_TRUE(outcome.done);
        return outcome;
    }

    // Reads the value from the simulated preferences and not from the settings controller, so it
    // shows what was really written. A missing key gives an empty optional, which does not equal
    // 0.0, so a check against 0.0 also proves that the key exists.
    std::optional<double> timingInDock() {
        const PlistDictionary domain = world->prefs().readExternal("com.apple.dock");
        const auto value = domain.find("autohide-time-modifier");
        return value ? value->asNumber() : std::nullopt;
    }

    // Both records are filled only after `composeCountingScreenshotMasks()`; without it they stay
    // empty and zero whatever the masks do.
    std::vector<Rect> covers;
    int screenshotMaskHides = 0;
};

TEST_F(ScreenshotTimingTest, NothingPendingReturnsAtOnceEvenWhenForced) {
    int signals = 0;
    // Connected after `SetUp` has composed and applied the settings, so signals from that work are
    // not counted.
    const Connection counting = settings->changed().connect([&] { ++signals; });
    const Outcome outcome = prepareAndWait(true);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(signals, 0) << "the preparing flag is not touched";
}

TEST_F(ScreenshotTimingTest, WithoutAReservationATemporaryCoverHidesTheDockWhileItReloads) {
    composeCountingScreenshotMasks();
    // Taken before the reload, so that a different process number afterwards proves the Dock was
    // really restarted.
    const auto before = dock().pid();
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(true));
    // Enabling protection leaves a reload pending and does not carry it out. Without this state
    // the preparation would return at once, as in the test above, and prove nothing.
    ASSERT_TRUE(settings->pendingAutoHideTimingReloadID());

    const Outcome outcome = prepareAndWait(true);
    // The streamed text is evaluated only when the expectation fails, which is when `failure`
    // holds a value, so the dereference never meets an empty optional.
    EXPECT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_FALSE(settings->pendingAutoHideTimingReloadID());
    EXPECT_EQ(timingInDock(), 0.0) << "the Dock read its new timing";
    EXPECT_NE(dock().pid(), before);
    // The Dock is shallower than 192 points: the cover is 192 + 64 deep along the whole bottom.
    const Rect display = world->displays().find(kFirst)->frame;
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers.front(), Rect(display.minX(), display.minY(), display.width(), 256));
    EXPECT_EQ(screenshotMaskHides, 1);
    EXPECT_FALSE(settings->screenshotRestartIsConcealed());
    EXPECT_FALSE(settings->isPreparingScreenshotDock());
    EXPECT_FALSE(coordinator->screenshotTimingTask());
    // The Dock needs a little more simulated time after the mask is hidden before its own
    // auto-hide state can be checked.
    runFor(std::chrono::seconds(1));
    EXPECT_FALSE(dock().autoHide()) << "the Dock shows again once the cover is gone";
}

TEST_F(ScreenshotTimingTest, TheReservationsOwnMaskCoversTheReloadAndStays) {
    composeCountingScreenshotMasks();
    // The sources read this vector whenever they are asked, so filling it before `start` is enough
    // and nothing has to be composed again.
    candidates = {palette(kFirst, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    ASSERT_TRUE(coordinator->hasMask());
    // Enabled only once the reservation's mask is up, so that the pending reload finds a cover
    // already in place.
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(true));

    const Outcome outcome = prepareAndWait(true);
    EXPECT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(timingInDock(), 0.0);
    EXPECT_TRUE(covers.empty()) << "no screenshot mask over the reservation's";
    EXPECT_EQ(screenshotMaskHides, 0);
    EXPECT_TRUE(coordinator->hasMask());
    // The palette reaches 80 points up, and the same depth must still be reserved after the Dock
    // has restarted.
    EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5);
}

// Without the Dock's geometry nothing is covered and the failure is remembered for the pending
// reload: an unforced request does not retry it, a forced one or a new pending reload does.
TEST_F(ScreenshotTimingTest, AFailureIsNotRetriedUnforcedForTheSamePendingReload) {
    LogCapture logs;
    coordinator.reset();
    adjustAccess = [](ZelmarVekDockReservationCoordinator::Access& access) {
        // Both lookups answer with an empty optional, so neither the ordinary nor the screenshot
        // path can find the Dock's place.
        access.geometry = [] { return std::optional<ZelmarVekDockReservationCoordinator::DockPlace>(); };
        access.screenshotGeometry = access.geometry;
    };
    compose();
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(true));
    // Counts real attempts by their log message. An unforced request that is skipped ends without
    // an error, just like a successful one, so the outcome alone could not tell the two apart.
    auto attempts = [&] {
        const std::vector<std::string> messages = logs.messages();
        return std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("Could not finish Dock timing under reservation coverage") != std::string::npos;
        });
    };

    EXPECT_EQ(prepareAndWait(true).failure, kGeometryUnavailable);
    EXPECT_EQ(prepareAndWait(false).failure, std::nullopt);
    EXPECT_EQ(attempts(), 1);
    EXPECT_EQ(prepareAndWait(true).failure, kGeometryUnavailable);
    EXPECT_EQ(attempts(), 2);

    // Switching protection back makes a different reload pending, so the remembered failure no
    // longer applies and an unforced request is enough. The count goes 1, 1, 2 and then 3 over the
    // four requests.
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(false));
    EXPECT_EQ(prepareAndWait(false).failure, kGeometryUnavailable) << "another pending reload is tried";
    EXPECT_EQ(attempts(), 3);
    // A failed attempt must leave the reload pending, or there would be nothing left to retry.
    EXPECT_TRUE(settings->pendingAutoHideTimingReloadID());
}

// The release turns screenshot protection off unless it is still wanted (never at quit) and gives
// the Dock its timing back under the mask.
struct ReleaseOfProtection {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    bool forTermination;
    // What the sources answer when asked for the screenshot demand during the release.
    bool stillWanted;
    bool timingGivenBack;
};

class ScreenshotReleaseTest : public ScreenshotTimingTest, public ::testing::WithParamInterface<ReleaseOfProtection> {};

TEST_P(ScreenshotReleaseTest, TurnsProtectionOffUnlessStillWanted) {
    const ReleaseOfProtection& release = GetParam();
    // The whole domain is kept, not just the timing, so the later comparison also catches a key
    // that was left behind or changed on the way.
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    sources->on.screenshotDemand = [&] { return release.stillWanted; };
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(true));
    ASSERT_FALSE(prepareAndWait(true).failure);
    // The timing reload is finished before a reservation exists. The palette then asks for space
    // on the second display, so the Dock has to move there, and the check for `kFirst` after the
    // stop shows that it was brought back.
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    ASSERT_TRUE(coordinator->hasMask());

    coordinator->stop(release.forTermination);
    runFor(std::chrono::seconds(5));
    EXPECT_FALSE(coordinator->hasMask());
    EXPECT_EQ(dock().display(), kFirst);
    // With demand still present, a quit gives the timing back but an ordinary end keeps it at 0.0.
    // Without demand an ordinary end gives it back too.
    if (release.timingGivenBack) {
        EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), before);
        EXPECT_FALSE(settings->holdsOverrides());
    } else {
        EXPECT_EQ(timingInDock(), 0.0);
    }
    EXPECT_FALSE(settings->pendingAutoHideTimingReloadID());
    EXPECT_FALSE(dock().autoHide());
}

INSTANTIATE_TEST_SUITE_P(Reasons, ScreenshotReleaseTest,
                         ::testing::Values(ReleaseOfProtection{"quitWhileWanted", true, true, true},
                                           ReleaseOfProtection{"endWhileWanted", false, true, false},
                                           ReleaseOfProtection{"endUnwanted", false, false, true}),
                         [](const ::testing::TestParamInfo<ReleaseOfProtection>& info) { return info.param.name; });

// The check that the settings' reloads under cover run with: display (number and frame), edge, and
// a hidden Dock or one inside the cover (or the mask frames).
TEST_F(ReservationTest, DockGeometryVerification) {
    const DisplaySnapshot first = snapshot(kFirst);
    const std::optional<ZelmarVekDockReservationCoordinator::DockPlace> place =
        coordinator->geometryForScreenshotCoverage();
    // Both the place and its frame are optional, and the cases below are built from the frame, so
    // the test stops here if either is absent.
    ASSERT_TRUE(place && place->second.frame);
    const Rect dockFrame = *place->second.frame;
    DisplaySnapshot resized = first;
    // Keeps the display's number and origin and takes 100 points off the width, so the case fails
    // on the frame alone.
    resized.frame = Rect(first.frame.minX(), first.frame.minY(), first.frame.width() - 100, first.frame.height());

    struct Case {
        const char* name;
        DisplaySnapshot display;
        PaletteEdge edge;
        bool requireMaskFrame;
        Rect cover;
        bool passes;
    };
    // The two covers built from `dockFrame` mark the limit: a cover equal to the Dock's frame
    // passes, while one a single point less high does not. The last case relies on no mask frames
    // having been set yet, so it must run before `setMaskFrames` below.
    const Case cases[] = {
        {"inside the cover", first, PaletteEdge::bottom, false, first.frame, true},
        {"touching the cover's border from inside", first, PaletteEdge::bottom, false, dockFrame, true},
        {"beyond the cover", first, PaletteEdge::bottom, false,
         Rect(dockFrame.minX(), dockFrame.minY(), dockFrame.width(), dockFrame.height() - 1), false},
        {"another edge", first, PaletteEdge::left, false, first.frame, false},
        {"a changed display frame", resized, PaletteEdge::bottom, false, first.frame, false},
        {"no mask frames", first, PaletteEdge::bottom, true, first.frame, false},
    };
    for (const Case& check : cases) {
        EXPECT_EQ(
            coordinator->verifyDockGeometry(check.display, check.edge, check.requireMaskFrame, check.cover).has_value(),
            check.passes)
            << check.name;
    }
    // The call that follows passes a default `Rect` as cover, so its success comes from the mask
    // frames set here.
    environment->setMaskFrames({first.frame});
    EXPECT_TRUE(coordinator->verifyDockGeometry(first, PaletteEdge::bottom, true, Rect()));
    const auto failed = coordinator->verifyDockGeometry(snapshot(kSecond), PaletteEdge::bottom, false, first.frame);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, kGeometryUnavailable);
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

// Holds the coordinator weakly, so the waiting task does not itself keep it alive. A cancellation
// is recorded as the text "cancelled" to tell it from an `Error` description.
Task<void> prepareWhenSettled(std::weak_ptr<ZelmarVekDockReservationCoordinator> coordinator, Outcome& outcome) {
    try {
        co_await ZelmarVekDockReservationCoordinator::prepareScreenshotTimingWhenSettled(std::move(coordinator));
    } catch (const Error& error) {
        outcome.failure = error.description;
    } catch (const CancellationError&) {
        outcome.failure = "cancelled";
    }
    outcome.done = true;
}

// The screenshot protection's preparation lets a running pass end first, reloads the Dock's timing
// under cover, then asks for a pass; with the coordinator gone it is a cancellation.
TEST_F(ScreenshotTimingTest, TheProtectionsPreparationWaitsForTheRunningPassAndAsksForAnother) {
    candidates = {palette(kFirst, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    ASSERT_TRUE(coordinator->hasMask());
    ASSERT_TRUE(settings->setScreenshotProtectionEnabled(true));
    // Makes a pass pending before the preparation is spawned, and the count is read while that
    // pass has yet to end. The pass already asked for and the one that follows the reload
    // therefore both lie above `passes`.
    coordinator->setNeedsUpdate(true, true);
    ASSERT_TRUE(coordinator->pendingUpdate());
    const int passes = coordinator->passCount();

    Outcome outcome;
    spawn(executor, prepareWhenSettled(coordinator, outcome));
    // Lets the task start and reach its first wait before the clock moves.
    executor.runUntilIdle();
    runFor(std::chrono::seconds(5));
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_FALSE(settings->pendingAutoHideTimingReloadID());
    EXPECT_EQ(timingInDock(), 0.0);
    EXPECT_GE(coordinator->passCount(), passes + 2) << "the running pass, then the one asked for";

    Outcome gone;
    // The weak pointer is taken while the coordinator lives. Stopping it and running the clock
    // lets its release finish, and the reset then drops the fixture's ownership, so the
    // preparation starts with an expired pointer.
    std::weak_ptr<ZelmarVekDockReservationCoordinator> weak = coordinator;
    coordinator->stop(false);
    runFor(std::chrono::seconds(5));
    coordinator.reset();
    spawn(executor, prepareWhenSettled(weak, gone));
    executor.runUntilIdle();
    EXPECT_EQ(gone.failure, "cancelled");
}

} // namespace
} // namespace zelmar
