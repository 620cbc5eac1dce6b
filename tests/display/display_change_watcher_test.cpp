/*
 * A hand-driven clock and executor take a display change watcher through its settle and
 * confirmation timing without real waiting. A test edits the list of attached screens or of
 * unsaved ones, emits the change signal or begins a settle, then advances the clock. The watcher's
 * readings and signals fill lists and counters that the assertions check. Many tests settle once
 * first, so the first result is the starting state and the change under test gives the second.
 */
#include "display/display_change_watcher.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Outcome = DisplaySettleResult::Outcome;

DisplaySnapshot screen(std::string id, std::string name, platform::DisplayID number) {
    DisplaySnapshot snapshot;
    snapshot.identity.id = std::move(id);
    snapshot.identity.name = std::move(name);
    snapshot.directDisplayID = number;
    snapshot.frame = Rect(0, 0, 1440, 900);
    snapshot.visibleFrame = Rect(0, 80, 1440, 796);
    snapshot.scale = 2;
    snapshot.pointsPerCentimeter = 28.35;
    return snapshot;
}

// The displays a test says have no stored record.
class UnsavedDisplays final : public DisplayPersistenceCandidates {
public:
    explicit UnsavedDisplays(const std::vector<DisplaySnapshot>& unsaved) : unsaved_(unsaved) {}
    std::vector<DisplaySnapshot> persistenceCandidates() override { return unsaved_; }

private:
    // A reference, so a test that assigns a new list to the fixture's vector changes what the
    // watcher is told next. The vector has to outlive this object.
    const std::vector<DisplaySnapshot>& unsaved_;
};

// The co_return makes this a coroutine, so the exception is delivered through the task to whoever
// awaits it. Without it the throw would leave the call itself.
Task<void> brokenSleep(Duration) {
    throw std::runtime_error("the clock broke");
    co_return;
}

class DisplayChangeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        screens = {screen("uuid:A", "Built-in", 1)};
        start = clock.now();
        watcher = DisplayChangeWatcher::create(ScreenSource{[this] {
                                                   readTimes.push_back(clock.now() - start);
                                                   return screens;
                                               }},
                                               changed, executor, clock, candidates);
        unsettling = watcher->screensUnsettled().connect([this] { ++unsettled; });
        // As the display directory does, confirmed displays are stored and stop being candidates.
        settling = watcher->screensSettled().connect([this](const DisplaySettleResult& result) {
            results.push_back(result);
            std::erase_if(unsaved, [&](const auto& s) { return result.confirmedSnapshotIDs.contains(s.snapshotID()); });
        });
        abandoning = watcher->persistenceConfirmationAbandoned().connect([this] { ++abandoned; });
        watcher->start();
    }

    // Stopping first and then draining the executor lets leftover work end while the members its
    // callbacks use still exist.
    void TearDown() override {
        watcher->stop();
        executor.runUntilIdle();
    }

    // A zero delay lets this finish without moving the clock. The readings are cleared but the
    // result is kept, so later tests count on from one result.
    void settleAtStart() {
        watcher->beginSettling(0s);
        executor.runUntilIdle();
        readTimes.clear();
    }

    void advance(Duration by) { clock.advance(by, executor); }

    ManualExecutor executor;
    ManualClock clock;
    Instant start;
    Signal<> changed;
    std::vector<DisplaySnapshot> screens;
    std::vector<DisplaySnapshot> unsaved;
    std::shared_ptr<UnsavedDisplays> candidates = std::make_shared<UnsavedDisplays>(unsaved);
    std::vector<Duration> readTimes;
    std::vector<DisplaySettleResult> results;
    int unsettled = 0;
    int abandoned = 0;
    std::shared_ptr<DisplayChangeWatcher> watcher;
    // The connections are declared after the watcher, so they are destroyed before it. Assigning a
    // new one replaces the fixture's callback.
    Connection unsettling;
    Connection settling;
    Connection abandoning;
    LogCapture logs;
};

TEST_F(DisplayChangeWatcherTest, OutcomeRawValues) {
    EXPECT_EQ(rawValue(Outcome::timedOut), "timedOut");
    EXPECT_EQ(settleOutcomeFromRawValue("confirmation"), Outcome::confirmation);
    EXPECT_EQ(settleOutcomeFromRawValue("Ready"), std::nullopt);
}

TEST_F(DisplayChangeWatcherTest, TheFirstSettlePublishesAtOnceWithoutUnsettling) {
    settleAtStart();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (DisplaySettleResult{screens, Outcome::ready, {}}));
    EXPECT_EQ(unsettled, 0);
    EXPECT_EQ(watcher->publishedSnapshots(), screens);
    EXPECT_EQ(logs.messages("display"),
              std::vector<std::string>{"Display settling ended with outcome ready and 1 snapshots"});
}

// The first notice would settle at 1000 ms, but the second at 400 ms cancels that wait and starts
// one due at 1400 ms. The cancelled settle leaves a log line but no result.
TEST_F(DisplayChangeWatcherTest, ABurstSettlesOnceASecondAfterItsLastChange) {
    settleAtStart();
    screens.push_back(screen("uuid:B", "Studio", 2));
    changed.emit();
    executor.runUntilIdle();
    advance(400ms);
    changed.emit();
    executor.runUntilIdle();
    advance(2s);
    EXPECT_EQ(unsettled, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].outcome, Outcome::ready);
    EXPECT_EQ(results[1].snapshots.size(), 2u);
    // One read per notice, then the settle's first reading a second after the second notice.
    EXPECT_EQ(readTimes, (std::vector<Duration>{0ms, 400ms, 1400ms}));
    EXPECT_FALSE(watcher->isSettling());
    const auto messages = logs.messages("display");
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "Display settling ended with outcome cancelled and 0 snapshots"),
        messages.end());
}

// Neither the executor nor the clock runs after the signal, so the result must be published inside
// the emit call itself.
TEST_F(DisplayChangeWatcherTest, AVisibleFrameChangeAloneIsPublishedAtOnce) {
    settleAtStart();
    screens[0].visibleFrame = Rect(0, 0, 1440, 876);
    changed.emit();
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], (DisplaySettleResult{screens, Outcome::ready, {}}));
    EXPECT_EQ(unsettled, 0);
}

TEST_F(DisplayChangeWatcherTest, AnUnidentifiableDisplayTimesOut) {
    settleAtStart();
    screens.push_back(screen("7", "Unknown Display", 7));
    changed.emit();
    advance(10s);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], (DisplaySettleResult{screens, Outcome::timedOut, {}}));
    EXPECT_EQ(watcher->publishedSnapshots(), std::nullopt);
    // One reading on the notice, then one every 500 ms from 1 s through 5 s, ten in all. The clock
    // goes on to 10 s, which shows that reading stops at the timeout.
    std::vector<Duration> expected = {0ms};
    for (Duration at = 1s; at <= 5s; at += 500ms) {
        expected.push_back(at);
    }
    EXPECT_EQ(readTimes, expected);
}

TEST_F(DisplayChangeWatcherTest, NoScreenAtAllTimesOutEmpty) {
    screens.clear();
    watcher->beginSettling(0s);
    advance(10s);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (DisplaySettleResult{{}, Outcome::timedOut, {}}));
    // With no delay the readings fall at 0, 500 ms and so on through 5 s, which makes eleven.
    EXPECT_EQ(readTimes.size(), 11u);
}

TEST_F(DisplayChangeWatcherTest, ANewDisplayThatStaysIsConfirmedAfterThreeSeconds) {
    unsaved = {screen("uuid:A", "Built-in", 1)};
    settleAtStart();
    // The wait runs from the publish at 0, so this stops just short of three seconds and the next
    // 100 ms reach them exactly.
    advance(2900ms);
    EXPECT_EQ(results.size(), 1u);
    advance(100ms);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], (DisplaySettleResult{screens, Outcome::confirmation, {"uuid:A:1"}}));
    advance(10s);
    EXPECT_EQ(results.size(), 2u) << "the stored display is no candidate any more";
}

TEST_F(DisplayChangeWatcherTest, ADisplayUnpluggedBeforeConfirmationIsDropped) {
    settleAtStart();
    const DisplaySnapshot fresh = screen("uuid:B", "Studio", 2);
    screens.push_back(fresh);
    unsaved = {fresh};
    changed.emit();
    advance(1s);
    ASSERT_EQ(results.size(), 2u);
    screens.pop_back();
    unsaved.clear();
    changed.emit();
    advance(10s);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].outcome, Outcome::ready);
    EXPECT_TRUE(results[2].confirmedSnapshotIDs.empty());
}

// The rename at 2 s is published at 3 s, just when the first wait would have ended, and the new
// wait ends at 6 s. The snapshot ID stays uuid:A:1, so comparing IDs alone would miss the change
// and confirm too early.
TEST_F(DisplayChangeWatcherTest, ARenamedCandidateStartsItsWaitAgain) {
    unsaved = {screens[0]};
    settleAtStart();
    advance(2s);
    screens[0].identity.name = "Renamed";
    unsaved = {screens[0]};
    screens[0].visibleFrame = Rect(0, 0, 1440, 876);
    changed.emit();
    changed.emit();
    executor.runUntilIdle();
    advance(1s);
    EXPECT_EQ(results.back().outcome, Outcome::ready);
    advance(2900ms);
    EXPECT_EQ(results.back().outcome, Outcome::ready) << "the renamed display waits from its new publish";
    advance(100ms);
    EXPECT_EQ(results.back(), (DisplaySettleResult{screens, Outcome::confirmation, {"uuid:A:1"}}));
}

TEST_F(DisplayChangeWatcherTest, OnceTheStoredDisplaysAreGoneNoDisplayIsConfirmed) {
    unsaved = {screens[0]};
    // The unsaved list still holds the display, so ten seconds without a confirmation show that
    // the watcher does not keep the candidates object alive.
    candidates.reset();
    settleAtStart();
    advance(10s);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().outcome, Outcome::ready);
}

TEST_F(DisplayChangeWatcherTest, ADisplayWhoseRecordIsNotStoredIsConfirmedAgainAfterAnInterval) {
    unsaved = {screens[0]};
    // This callback leaves the confirmed display in the unsaved list, as if storing it had failed.
    // It is confirmed at 3 s and again at 6 s, not over and over at once.
    settling =
        watcher->screensSettled().connect([this](const DisplaySettleResult& result) { results.push_back(result); });
    settleAtStart();
    advance(3s);
    ASSERT_EQ(results.size(), 2u);
    executor.runUntilIdle();
    EXPECT_EQ(results.size(), 2u);
    advance(3s);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].confirmedSnapshotIDs, std::set<std::string>{"uuid:A:1"});
}

TEST_F(DisplayChangeWatcherTest, ASettleStartedByTheCallbackCollectsNoCandidates) {
    unsaved = {screens[0]};
    bool restart = true;
    settling = watcher->screensSettled().connect([&](const DisplaySettleResult& result) {
        results.push_back(result);
        if (std::exchange(restart, false)) {
            watcher->beginSettling(1s);
        }
    });
    watcher->beginSettling(0s);
    executor.runUntilIdle();
    advance(1s);
    ASSERT_EQ(results.size(), 2u);
    // The clock stands at 3500 ms after this. A wait counted from the first result would have
    // ended at 3000 ms; one counted from the second, at 1000 ms, ends at 4000 ms.
    advance(2500ms);
    EXPECT_EQ(results.size(), 2u) << "the candidate was collected a second later";
    advance(500ms);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].outcome, Outcome::confirmation);
}

// The first display is due at 3 s, but the change at 2 s starts a settle that ends at that same
// moment. The settle's own result then carries the confirmation, and the cancelled wait does not
// count as abandoned.
TEST_F(DisplayChangeWatcherTest, AConfirmationPassCancelledByANewSettleDoesNothing) {
    unsaved = {screens[0]};
    settleAtStart();
    advance(2s);
    screens.push_back(screen("uuid:B", "Studio", 2));
    changed.emit();
    advance(900ms);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(abandoned, 0);
    advance(100ms);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].outcome, Outcome::ready);
    EXPECT_EQ(results[1].confirmedSnapshotIDs, std::set<std::string>{"uuid:A:1"}) << "its deadline passed meanwhile";
}

TEST_F(DisplayChangeWatcherTest, AFailingSettleWaitStillReportsTheScreens) {
    // Replaced before the settle begins, so its wait already fails. The screens are still
    // reported, but they do not count as published.
    watcher->sleep = brokenSleep;
    watcher->beginSettling(0s);
    executor.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (DisplaySettleResult{screens, Outcome::failed, {}}));
    EXPECT_EQ(watcher->publishedSnapshots(), std::nullopt);
    EXPECT_EQ(logs.messages("display"),
              (std::vector<std::string>{"Display settling wait failed: the clock broke",
                                        "Display settling ended with outcome failed and 1 snapshots"}));
}

TEST_F(DisplayChangeWatcherTest, AFailingConfirmationWaitForgetsTheCandidates) {
    // Only the confirmation wait is broken, so the settle itself still publishes and the failure
    // comes afterwards. Restoring a working wait later brings no confirmation for the forgotten
    // candidate.
    watcher->confirmationSleep = brokenSleep;
    unsaved = {screens[0]};
    settleAtStart();
    EXPECT_EQ(abandoned, 1);
    EXPECT_EQ(logs.messages("display").back(), "Display persistence confirmation wait failed: the clock broke");
    watcher->confirmationSleep = watcher->sleep;
    unsaved.clear();
    advance(10s);
    EXPECT_EQ(results.size(), 1u);
}

} // namespace
} // namespace zelmar
