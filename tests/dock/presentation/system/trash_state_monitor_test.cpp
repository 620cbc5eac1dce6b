/*
 * Checks how the shown Trash state and the Finder's record are kept in step. The first fixture
 * replaces the record and the folder observation with members the test controls, but keeps the
 * real delayed verification on a manual clock. There the shown state may run ahead of the record:
 * a drop shows full and emptying shows empty, until a folder change, a failed drop or the
 * verification brings in a reading. The second fixture reads the record of a simulated Mac through
 * the real operations and checks which stored values count as a state.
 */
#include "dock/presentation/system/trash_state_monitor.h"
#include "dock/presentation/system/trash_state_operations.h"

#include "support/foundation/log_contains.h"
#include "support/foundation/run_for.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/files/world_finder.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// The Finder's record as a test sets it, and the folder observation as a handler it calls.
class TrashStateMonitorTest : public ::testing::Test {
protected:
    TrashStateMonitorTest() {
        TrashStateMonitor::Operations operations;
        // The record is read at the time of the call, so a test changes the next reading by
        // assigning the member. An empty optional stands for a record that cannot be read.
        operations.stateProvider = [this] { return record; };
        operations.observationURLProvider = [] { return std::filesystem::path("/Users/alex/Library/Preferences"); };
        operations.makeObservation = [this](const std::filesystem::path&, std::function<void()> handler) {
            // The handler is empty until the monitor asks for an observation, and calling an empty
            // std::function throws. Tests therefore start monitoring before they use changeFolder.
            folderChanged = std::move(handler);
            return std::unique_ptr<TrashStateObservation>();
        };
        // The real verification, on the manual clock and executor.
        operations.makeVerification =
            makeTrashStateOperations(nullptr, std::nullopt, nullptr, executor, clock).makeVerification;
        monitor = TrashStateMonitor::create(std::move(operations));
        stateChanges = monitor->stateChanged().connect([this](TrashState state) { published.push_back(state); });
    }
    void changeFolder(std::optional<TrashState> now) {
        record = now;
        folderChanged();
    }
    void wait(Duration duration) { test_support::runFor(executor, clock, duration); }

    // The executor and clock are declared before the monitor, so they are destroyed after it; the
    // verification is built on both.
    ManualExecutor executor;
    ManualClock clock;
    std::optional<TrashState> record;
    std::function<void()> folderChanged;
    std::shared_ptr<TrashStateMonitor> monitor;
    Connection stateChanges;
    std::vector<TrashState> published;
    LogCapture logs;
};

using enum TrashState;

TEST_F(TrashStateMonitorTest, StartPublishesOnceEvenWithoutARecordAndSchedulesNoRetry) {
    monitor->startMonitoring();
    // An unreadable record at the start is published as empty, so listeners get a first state in
    // any case.
    EXPECT_EQ(published, std::vector<TrashState>{empty});
    EXPECT_FALSE(monitor->hasPendingVerification());
    EXPECT_TRUE(test_support::logContains(logs, "Could not read the Finder's Trash state"));
}

TEST_F(TrashStateMonitorTest, ADropShowsFullAtOnceAndOverlappingDropsHoldItUntilTheVerification) {
    record = empty;
    monitor->startMonitoring();
    const Uuid first = monitor->beginDrop();
    const Uuid second = monitor->beginDrop();
    EXPECT_EQ(monitor->state(), full);
    // The record does not show the drop yet. An empty reading must not replace full while a drop
    // is open.
    changeFolder(empty);
    EXPECT_EQ(monitor->state(), full);
    // The first drop ends but the second is still open, so the next empty reading is held back
    // too.
    monitor->finishDrop(first, false);
    changeFolder(empty);
    EXPECT_EQ(monitor->state(), full);
    monitor->finishDrop(second, false);
    // The verification is due two seconds after the last drop ends. At 1900 ms an empty reading is
    // still ignored; the further 200 ms make 2100 ms and pass the deadline.
    wait(1900ms);
    changeFolder(empty);
    EXPECT_EQ(monitor->state(), full) << "held full until the verification";
    wait(200ms);
    EXPECT_EQ(monitor->state(), empty) << "the record still says empty two seconds later";
    // One entry each comes from the start, the first drop and the verification. The second drop
    // and the ignored readings publish nothing.
    EXPECT_EQ(published, (std::vector<TrashState>{empty, full, empty}));
}

TEST_F(TrashStateMonitorTest, AFailedDropReadsTheRecordAtOnce) {
    record = empty;
    monitor->startMonitoring();
    const Uuid drop = monitor->beginDrop();
    // The second argument says that the drop failed, so there is no new item to wait for and the
    // record is believed at once.
    monitor->finishDrop(drop, true);
    EXPECT_EQ(monitor->state(), empty);
    EXPECT_FALSE(monitor->hasPendingVerification());
}

TEST_F(TrashStateMonitorTest, EmptyingShowsEmptyAtOnceAndALaterFullRecordShowsFullAgain) {
    record = full;
    monitor->startMonitoring();
    monitor->noteTrashEmptied();
    EXPECT_EQ(monitor->state(), empty);
    // The record was full all along, and emptying alone does not change it. A full reading after a
    // folder change is accepted without a wait, unlike an empty one after a drop.
    changeFolder(full);
    EXPECT_EQ(monitor->state(), full);
    EXPECT_FALSE(monitor->hasPendingVerification());
}

TEST_F(TrashStateMonitorTest, AnUnreadableRecordAfterAFailedDropIsRetriedOnceThenTheLastReadingStands) {
    record = empty;
    monitor->startMonitoring();
    // The reading of empty made at the start is the last good one, and the retry below falls back
    // to it.
    record.reset();
    const Uuid drop = monitor->beginDrop();
    monitor->finishDrop(drop, true);
    EXPECT_EQ(monitor->state(), full) << "an unreadable record proves nothing yet";
    EXPECT_TRUE(monitor->hasPendingVerification());
    // The retry comes after two seconds, so 2100 ms is enough for it to run and fail.
    wait(2100ms);
    EXPECT_EQ(monitor->state(), empty) << "the retry is as unreadable: the last reading stands";
    EXPECT_FALSE(monitor->hasPendingVerification());
    // Counting the message shows that the failed retry did not schedule another one, which would
    // otherwise go on for as long as the record is unreadable.
    const std::vector<std::string> messages = logs.messages("items");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Scheduling one delayed retry of the Finder's Trash state"),
              1);
}

TEST_F(TrashStateMonitorTest, FinishingAnUntrackedDropChangesNothing) {
    record = empty;
    monitor->startMonitoring();
    // This identifier was never handed out by beginDrop, so the monitor has no drop to end and
    // must neither show full nor schedule a verification.
    const Uuid stranger = Uuid::random();
    monitor->finishDrop(stranger, false);
    EXPECT_TRUE(test_support::logContains(logs, "Cannot finish an untracked Trash drop: " + stranger.uuidString()));
    EXPECT_EQ(monitor->state(), empty);
    EXPECT_FALSE(monitor->hasPendingVerification());
}

TEST_F(TrashStateMonitorTest, StoppingCancelsTheVerificationAndStartingAgainPublishesAnEqualState) {
    record = empty;
    monitor->startMonitoring();
    const Uuid drop = monitor->beginDrop();
    monitor->finishDrop(drop, false);
    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->hasPendingVerification());
    // Three seconds pass the time at which the verification was due. Had it survived the stop, it
    // would have read the empty record and changed the state.
    wait(3s);
    EXPECT_EQ(monitor->state(), full);
    record = full;
    // The shown state and the new record are both full, so a monitor that published differences
    // alone would stay quiet here.
    const std::size_t before = published.size();
    monitor->startMonitoring();
    EXPECT_EQ(published.size(), before + 1);
    EXPECT_EQ(published.back(), full);
}

// The Finder's record on the simulated Mac, read through the monitor's own operations.
class TrashRecordTest : public platform::sim::SimWorldTest {
protected:
    std::optional<TrashState> read() {
        // New operations are built for each call, so a reading depends on the stored preference
        // and not on an earlier reading.
        return makeTrashStateOperations(host.preferences->domain(kFinderPreferenceDomain), std::nullopt, nullptr,
                                        executor, clock)
            .stateProvider();
    }
};

TEST_F(TrashRecordTest, TheFindersRecordFollowsTheTrashFolderAndAWrongTypeIsUnreadable) {
    EXPECT_EQ(read(), TrashState::empty);
    const std::filesystem::path file = world->homeDirectory() / "Documents" / "old.txt";
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before it is moved.
    std::ofstream(file) << "old";
    ASSERT_TRUE(world->finder().moveToTrash(file.string()));
    EXPECT_EQ(read(), TrashState::full);

    // The simulated Finder stops keeping the record itself, so the values written by hand below
    // stay in place.
    world->finder().setRecordsTrashState(false);
    world->prefs().setExternal(kFinderPreferenceDomain, kLastTrashStateKey, PlistValue(PlistArray{}));
    EXPECT_EQ(read(), std::nullopt);
    // Taking the key away gives the same answer as a wrong type: no reading, rather than empty.
    world->prefs().setExternal(kFinderPreferenceDomain, kLastTrashStateKey, std::nullopt);
    EXPECT_EQ(read(), std::nullopt);
}

// The Finder's record read the way the system reads a Boolean preference: Booleans, numbers and
// their words stand; a record of any other type (or a word that is none) is unreadable, not empty.
TEST_F(TrashRecordTest, ARecordOfAnyOtherTypeIsUnreadable) {
    world->finder().setRecordsTrashState(false);
    struct Case {
        const char* name;
        PlistValue record;
        std::optional<TrashState> state;
    };
    // Numbers go by zero or not, so 0 is empty and 2.5 is full. The word YES stands for a Boolean,
    // while the word full does not, although it names a state. An array is not opened to look at
    // the value inside.
    const Case cases[] = {
        {"true", PlistValue(true), TrashState::full},
        {"zero", PlistValue(std::int64_t{0}), TrashState::empty},
        {"a real", PlistValue(2.5), TrashState::full},
        {"a word", PlistValue(std::string("YES")), TrashState::full},
        {"another word", PlistValue(std::string("full")), std::nullopt},
        {"empty text", PlistValue(std::string()), std::nullopt},
        {"a dictionary", PlistValue(PlistDictionary{}), std::nullopt},
        {"data", PlistValue(Bytes{1}), std::nullopt},
        {"an array of true", PlistValue(PlistArray{PlistValue(true)}), std::nullopt},
    };
    for (const Case& c : cases) {
        world->prefs().setExternal(kFinderPreferenceDomain, kLastTrashStateKey, c.record);
        EXPECT_EQ(read(), c.state) << c.name;
    }
}

} // namespace
} // namespace zelmar
