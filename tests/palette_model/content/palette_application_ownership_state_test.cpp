/*
 * Drives the state that decides which process of an application belongs to which pinned item, with
 * a clock and an executor moved by hand. Configuration, resolved items and running processes are
 * fed in, in that order in most tests, and the results are read from the snapshot, the policy and
 * a revision counter. When an application relaunches before its process is live, the new instance
 * is reserved for the former item until a deadline. A task sleeps until then, releases what has
 * expired and tells the observers. Other tests count passes and revisions to pin down which input
 * counts as a change.
 */
#include "palette_model/content/palette_application_ownership_state.h"

#include <gtest/gtest.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using test_support::pinnedItem;
using test_support::resolvedItem;
using test_support::runningApplication;
using test_support::uuidNumber;

constexpr const char* kNotes = "com.example.notes";

// Items 1 and 2 both stand for Notes, so they compete for its processes. That makes it visible
// whether a reservation keeps a process away from the other item.
class OwnershipState : public ::testing::Test {
protected:
    OwnershipState() {
        // This identifier reappears in the log line expected when the sleep fails.
        configuration.id = uuidNumber(0xFA);
        pin(1);
        pin(2);
    }

    // Reads sleepFailure once, so a test has to set it before the call. The failing variant still
    // takes its time from the manual clock, and only the sleep is replaced.
    std::shared_ptr<PaletteApplicationOwnershipState> makeState() {
        if (!sleepFailure) {
            return PaletteApplicationOwnershipState::create(executor, clock);
        }
        return PaletteApplicationOwnershipState::create(
            executor, [this] { return clock.continuousNow().time_since_epoch(); },
            [](MonotonicInstant) { return failingSleep(); });
    }

    static Task<void> failingSleep() {
        throw std::runtime_error("the clock went away");
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the call itself instead of being passed on through the task to whoever awaits it.
        co_return;
    }

    void pin(int number) { configuration.items.push_back(pinnedItem(number, PaletteItemKind::app, "Notes")); }

    // Built from the configuration as it is at the moment of the call, so the items inside match
    // its current version. Tests that edit an item call it again to get findings for the new
    // version.
    std::vector<ResolvedItem> resolutions() const {
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : configuration.items) {
            resolved.push_back(resolvedItem(item, kNotes));
        }
        return resolved;
    }

    // The process must be in the list, because the result of the search is dereferenced unchecked.
    // The reference points into the vector, so a later push_back can invalidate it.
    RunningApplicationDescriptor& process(std::int32_t pid) {
        return *std::find_if(running.begin(), running.end(),
                             [&](const auto& app) { return app.id.processIdentifier == pid; });
    }

    // An item without a holder gives no value, which lets a test tell "nobody holds it" from a
    // wrong process.
    std::optional<std::int32_t> holder(const PaletteApplicationOwnershipSnapshot& snapshot, int number) const {
        const auto found = snapshot.applicationItemHolders.find(uuidNumber(number));
        return found == snapshot.applicationItemHolders.end() ? std::nullopt
                                                              : std::optional(found->second.identity.processIdentifier);
    }

    // Notes runs in item 1, goes to the background and relaunches without a live process yet: its
    // new instance is reserved for item 1 for 5 s.
    void reserveARelaunch(PaletteApplicationOwnershipState& state) {
        state.applyConfiguration(configuration);
        state.recordResolvedItems(configuration, resolutions());
        running = {runningApplication(kNotes, 10, 1, "Notes")};
        state.updateRunningApplications(running);
        // The first instance stays in the list but moves to the background before the second one
        // appears. The update in between lets the state see that step on its own.
        process(10).isRunningInBackground = true;
        state.updateRunningApplications(running);
        running.push_back(runningApplication(kNotes, 20, 2, "Notes"));
        running.back().hasLiveProcess = false;
        state.updateRunningApplications(running);
    }

    ManualExecutor executor;
    ManualClock clock;
    bool sleepFailure = false;
    PaletteConfiguration configuration;
    std::vector<RunningApplicationDescriptor> running;
};

TEST_F(OwnershipState, WithoutConfigurationTheSnapshotIsEmptyAndNothingCounts) {
    const auto state = makeState();
    EXPECT_EQ(state->snapshot(), PaletteApplicationOwnershipSnapshot{});
    EXPECT_EQ(state->revision(), 0u);
    EXPECT_EQ(state->scheduledReplacementDeadline(), std::nullopt);
}

TEST_F(OwnershipState, AnExpiredReservationReleasesTheRelaunchToAnotherItemAndTellsTheObservers) {
    const auto state = makeState();
    reserveARelaunch(*state);
    // The deadline is 5 s after the reservation, and the clock has not moved since, so it can be
    // computed from the present reading.
    const MonotonicInstant deadline = clock.continuousNow().time_since_epoch() + 5s;
    EXPECT_EQ(state->scheduledReplacementDeadline(), deadline);
    // Process 20 is running, yet item 2 must not get it while the reservation for item 1 lasts.
    EXPECT_EQ(holder(state->snapshot(), 2), std::nullopt);

    // One object serves as the observer's identity and as the call counter. The callbacks hold a
    // plain pointer, so they do not keep the observer alive, and the pointer stays valid because
    // the test owns the object.
    auto observer = std::make_shared<int>(0);
    state->addReplacementExpiryObserver(observer, [observer = observer.get()] { ++*observer; });
    state->addReplacementExpiryObserver(observer, [observer = observer.get()] { ++*observer; });
    const std::uint64_t revision = state->revision();

    // Stops 1 s short of the 5 s deadline, which shows that nothing is released early. The next
    // step reaches the deadline exactly.
    clock.advance(4s, executor);
    EXPECT_EQ(*observer, 0);
    clock.advance(1s, executor);
    EXPECT_EQ(*observer, 1) << "one entry per observer object";
    // Releasing the reservation and handing process 20 to item 2 together count as a single
    // change.
    EXPECT_EQ(state->revision(), revision + 1);
    EXPECT_EQ(holder(state->policy().snapshot, 2), 20);
    EXPECT_EQ(state->scheduledReplacementDeadline(), std::nullopt);
}

TEST_F(OwnershipState, ASleepThatFailsLogsOnceAndStillReleasesExpiredReservations) {
    LogCapture logs;
    sleepFailure = true;
    const auto state = makeState();
    reserveARelaunch(*state);
    // Only the clock moves here, and the executor runs afterwards. The reservation has therefore
    // run out by the time the queued work handles the failed sleep and releases it.
    clock.advance(5s);
    executor.runUntilIdle();
    const auto lines = logs.messages("app");
    ASSERT_EQ(lines.size(), 1u);
    // The text between the two checked ends is the deadline, which is left out of the comparison.
    EXPECT_TRUE(lines[0].starts_with("Failed to wait for application replacement metadata in palette "
                                     "00000000-0000-0000-0000-0000000000FA until "));
    EXPECT_TRUE(lines[0].ends_with(": the clock went away. Releasing expired reservations"));
    EXPECT_EQ(holder(state->policy().snapshot, 2), 20);
}

TEST_F(OwnershipState, AStateDestroyedWhileItsDeadlineTaskSleepsEndsTheTaskQuietly) {
    auto state = makeState();
    reserveARelaunch(*state);
    // Lets the task get as far as its sleep. Otherwise the state would be destroyed before there
    // was a timer to cancel.
    executor.runUntilIdle();
    ASSERT_EQ(clock.pendingTimerCount(), 1u) << "the deadline task sleeps";
    state.reset();
    executor.runUntilIdle();
    EXPECT_EQ(clock.pendingTimerCount(), 0u) << "the task was woken and ended with the state";
    // Goes well past the 5 s deadline to show that no work is left behind for a state that is
    // gone.
    clock.advance(10s, executor);
    EXPECT_EQ(executor.runUntilIdle(), 0u);
}

TEST_F(OwnershipState, AnEarlierReservationReplacesTheWaitingTaskAndTheLastOneEndsIt) {
    const auto state = makeState();
    reserveARelaunch(*state);
    const auto first = state->scheduledReplacementDeadline();
    // The second reservation is made 1 s after the first and would end at 6 s, while the first
    // ends at 5 s. The task has to keep waiting for the earlier one.
    clock.advance(1s, executor);
    running.push_back(runningApplication(kNotes, 30, 3, "Notes"));
    running.back().hasLiveProcess = false;
    state->updateRunningApplications(running);
    EXPECT_EQ(state->scheduledReplacementDeadline(), first) << "a later deadline does not replace the earlier";

    const std::uint64_t revision = state->revision();
    // Each assignment settles one waiting process and counts as one change. After the second no
    // reservation is left, so the deadline disappears without the clock having moved.
    state->assignApplicationToItem(process(20), uuidNumber(1));
    state->assignApplicationToItem(process(30), uuidNumber(2));
    EXPECT_EQ(state->revision(), revision + 2);
    EXPECT_EQ(state->scheduledReplacementDeadline(), std::nullopt);
}

TEST_F(OwnershipState, AConfigurationChangeForgetsOnlyWhatNoLongerHolds) {
    const auto state = makeState();
    state->applyConfiguration(configuration);
    state->recordResolvedItems(configuration, resolutions());
    running = {runningApplication(kNotes, 10, 1, "Notes")};
    EXPECT_EQ(holder(state->updateRunningApplications(running), 1), 10);

    // After the swap item 1 sits at index 1, which is why the bookmark and the removal below
    // address that index.
    std::swap(configuration.items.edit()[0], configuration.items.edit()[1]);
    std::uint64_t revision = state->revision();
    state->applyConfiguration(configuration);
    EXPECT_EQ(state->revision(), revision + 1);
    EXPECT_EQ(holder(state->policy().snapshot, 1), 10) << "moving an item keeps its holder";

    configuration.items.edit()[1].bookmark = Bytes{1, 2, 3};
    state->applyConfiguration(configuration);
    EXPECT_EQ(holder(state->policy().snapshot, 1), 10) << "a new bookmark keeps the holder";

    configuration.items.erase(configuration.items.begin() + 1);
    state->applyConfiguration(configuration);
    EXPECT_EQ(holder(state->policy().snapshot, 1), std::nullopt);
    // Removing the item must clear what was known about it as well as its holder, or the
    // identifier would linger after the item is gone.
    EXPECT_FALSE(state->policy().knownItems.contains(uuidNumber(1)));
}

// A pass reads the clock once, so the clock's readings count the passes.
TEST_F(OwnershipState, OnlyAConfigurationChangeAPassReadsRunsAPass) {
    int passes = 0;
    // Passes the clock and the sleep separately, so that the reading can be counted while the
    // sleep still follows the manual clock.
    const auto state = PaletteApplicationOwnershipState::create(
        executor,
        [&] {
            ++passes;
            return clock.continuousNow().time_since_epoch();
        },
        [this](MonotonicInstant deadline) { return sleepUntil(clock, ContinuousInstant(deadline)); });
    configuration.runningApplicationPositions["com.example.notes"] = 3;
    state->applyConfiguration(configuration);
    state->recordResolvedItems(configuration, resolutions());
    running = {runningApplication(kNotes, 10, 1, "Notes"), runningApplication("com.example.mail", 11, 2, "Mail")};
    EXPECT_EQ(holder(state->updateRunningApplications(running), 1), 10);

    const int settled = passes;
    const std::uint64_t revision = state->revision();
    configuration.name = "Renamed";
    // The folder goes in front, so the items are now 5, 1, 2. The application items keep their
    // relative order, and that order is what a pass depends on.
    configuration.items.insert(configuration.items.begin(), pinnedItem(5, PaletteItemKind::folder, "Documents"));
    state->applyConfiguration(configuration);
    configuration.runningApplicationPositions["com.example.notes"] = 4;
    state->applyConfiguration(configuration);
    EXPECT_EQ(passes, settled) << "a name, a folder and a position are not read by a pass";
    // Both changes still raise the revision although neither ran a pass, so the two counters must
    // not be confused.
    EXPECT_EQ(state->revision(), revision + 2);
    EXPECT_EQ(holder(state->snapshot(), 1), 10);
    EXPECT_EQ(passes, settled);

    // Unlike the new number for Notes before, this adds an application to the positions. A pass is
    // needed to find the process that holds the new claim, here 11.
    configuration.runningApplicationPositions["com.example.mail"] = 2;
    state->applyConfiguration(configuration);
    EXPECT_EQ(passes, settled + 1);
    EXPECT_EQ(state->policy().snapshot.customClaimHolders.at("com.example.mail").identity.processIdentifier, 11);

    // Indexes 1 and 2 are the two Notes items, since the folder occupies index 0.
    std::swap(configuration.items.edit()[1], configuration.items.edit()[2]);
    state->applyConfiguration(configuration);
    EXPECT_EQ(passes, settled + 2) << "the order of the application items is read";

    // Repeats the folder's identifier. From then on even a new name runs a pass: one for the copy
    // and one for the name bring the count from 2 to 4.
    configuration.items.push_back(configuration.items[0]);
    state->applyConfiguration(configuration);
    configuration.name = "Renamed again";
    state->applyConfiguration(configuration);
    EXPECT_EQ(passes, settled + 4) << "with a repeated identifier every change runs a pass";
}

TEST_F(OwnershipState, RecordingResolutionsCountsOnlyRealChanges) {
    const auto state = makeState();
    state->applyConfiguration(configuration);
    const std::uint64_t start = state->revision();
    state->recordResolvedItems(configuration, resolutions());
    EXPECT_EQ(state->revision(), start + 1);
    state->recordResolvedItems(configuration, resolutions());
    EXPECT_EQ(state->revision(), start + 1);

    auto withoutBundle = resolutions();
    // A finding without a bundle identifier does not erase the one already known, so a failed
    // lookup leaves the item usable and the revision as it was.
    withoutBundle[0].applicationBundleIdentifier.reset();
    state->recordResolvedItems(configuration, withoutBundle);
    EXPECT_EQ(state->revision(), start + 1);
    EXPECT_EQ(state->resolvedApplication(configuration.items[0]).applicationBundleIdentifier, kNotes);

    auto stranger = resolvedItem(pinnedItem(9, PaletteItemKind::app, "Mail"), "com.example.mail");
    state->recordResolvedItems(configuration, {stranger});
    EXPECT_EQ(state->revision(), start + 1) << "an item the configuration lacks is ignored";
}

// A record belongs to the version of the item it was recorded for, across configurations that
// change the item and change it back.
TEST_F(OwnershipState, ARecordStaysWithTheVersionOfTheItemItWasMadeFor) {
    const auto state = makeState();
    state->applyConfiguration(configuration);
    state->recordResolvedItems(configuration, resolutions());
    // Both copies are taken before the edit, because resolutions() would afterwards describe the
    // changed item.
    const PaletteConfiguration original = configuration;
    const std::vector<ResolvedItem> originalResolutions = resolutions();

    configuration.items.edit()[0].savedPosition = 4;
    state->applyConfiguration(configuration);
    const ResolvedItem kept = state->resolvedApplication(configuration.items[0]);
    // The result carries the current version of the item together with the bundle identifier
    // recorded for the earlier one.
    EXPECT_EQ(kept.item, configuration.items[0]);
    EXPECT_EQ(kept.applicationBundleIdentifier, kNotes) << "another version of the item keeps its record";

    state->applyConfiguration(original);
    std::uint64_t revision = state->revision();
    state->recordResolvedItems(original, originalResolutions);
    EXPECT_EQ(state->revision(), revision) << "back at the recorded version, the same findings are no change";

    state->applyConfiguration(configuration);
    // Read again at this point, because applying a configuration can raise the revision by itself
    // and would blur the count for the recording.
    revision = state->revision();
    state->recordResolvedItems(configuration, resolutions());
    EXPECT_EQ(state->revision(), revision + 1) << "the same findings for the new version are recorded anew";
    state->recordResolvedItems(configuration, resolutions());
    EXPECT_EQ(state->revision(), revision + 1);
}

TEST_F(OwnershipState, AnUnresolvedItemTakesItsBundleFromItsIdentityInTheRunningApplicationsCase) {
    // The identity is in lower case while the running application reports capitals. They match
    // regardless of case, and the running application's spelling is returned.
    configuration.items.edit()[0].applicationCustomizationIdentifier =
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.notes");
    const auto state = makeState();
    state->applyConfiguration(configuration);
    state->updateRunningApplications({runningApplication("Com.Example.Notes", 10, 1, "Notes")});
    const ResolvedItem placeholder = state->resolvedApplication(configuration.items[0]);
    // Nothing was recorded for this item, so it gets a placeholder that is missing and pending but
    // still carries the bundle identifier.
    EXPECT_EQ(placeholder.status, ResolvedItem::Status::missing);
    EXPECT_EQ(placeholder.applicationCustomizationOverride, ApplicationCustomizationOverride::pending());
    EXPECT_EQ(placeholder.applicationBundleIdentifier, "Com.Example.Notes");

    // The same completion applies to a list of findings in which the first entry lacks its bundle
    // identifier.
    auto unresolved = resolutions();
    unresolved[0].applicationBundleIdentifier.reset();
    EXPECT_EQ(state->completeResolvedItems(unresolved)[0].applicationBundleIdentifier, "Com.Example.Notes");
}

TEST_F(OwnershipState, PassesOverUnresolvedItemsNeverAskTheFileManagerForANameButAReaderOfTheResolutionGetsIt) {
    const auto state = makeState();
    std::vector<std::string> asked;
    state->setDisplayName([&asked](const std::string& path) {
        asked.push_back(path);
        return std::string("Notes (named)");
    });
    state->applyConfiguration(configuration);
    state->updateRunningApplications({runningApplication(kNotes, 10, 1, "Notes")});
    // Covers a pass with a running application and one with none, so neither kind may ask for a
    // name.
    state->updateRunningApplications({});
    EXPECT_TRUE(asked.empty()) << "a pass reads no names";
    EXPECT_EQ(state->resolvedApplication(configuration.items[0]).displayName, "Notes (named)");
    // One read of the resolution asks exactly once, with the item's own path.
    EXPECT_EQ(asked, std::vector<std::string>{configuration.items[0].path});
}

TEST_F(OwnershipState, AnObserverThatWentAwayIsNeverCalled) {
    const auto state = makeState();
    reserveARelaunch(*state);
    bool called = false;
    {
        // The observer ends with this block, before the deadline. The callback writes to a
        // variable that outlives it, so a wrong call would show up in the check.
        auto observer = std::make_shared<int>(0);
        state->addReplacementExpiryObserver(observer, [&called] { called = true; });
    }
    clock.advance(5s, executor);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace zelmar
