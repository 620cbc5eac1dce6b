/*
 * Checks three things: the index that gives running application objects stable identifiers, the
 * observation that runs a cancellation once, and the launch record whose timeout ends with its
 * last reference. The index stores one entry per object address, yet equal objects share an
 * identifier, so the tests compare both entry counts and identifiers. Reading through
 * identifierOfApplication stores nothing, while identifierForApplication adds the missing entry.
 * The observation and launch tests use a manually run executor and clock, so queued work and time
 * move only when a test says so.
 */
#include "running/monitor/identity/application_identity_index.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::RunningApplication;
using platform::RunningApplicationRef;

// Two calls with the same arguments give separate objects with equal contents, which lets the
// tests tell equality from identity. Passing nullopt would leave the launch date unset.
RunningApplicationRef application(platform::Pid pid, std::optional<double> launchedAt = 100.0) {
    RunningApplication made;
    made.processIdentifier = pid;
    if (launchedAt) {
        made.launchDate =
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(*launchedAt)));
    }
    return std::make_shared<const RunningApplication>(made);
}

TEST(ApplicationIdentityIndex, BuildingGivesAnObjectListedTwiceOneEntry) {
    const RunningApplicationRef mail = application(40);
    const RunningApplicationRef notes = application(41);
    // The repeated element is the same pointer, so three list elements end up as two entries.
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build({mail, notes, mail});
    EXPECT_EQ(index.size(), 2u);
    EXPECT_NE(index.identifierOfApplication(*mail), index.identifierOfApplication(*notes));
}

TEST(ApplicationIdentityIndex, BuildingGivesEqualObjectsOneIdentifier) {
    const RunningApplicationRef first = application(40);
    const RunningApplicationRef copy = application(40);
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build({first, copy});
    // The copy has its own address and therefore its own entry, even though both entries hold one
    // identifier.
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.identifierOfApplication(*first), index.identifierOfApplication(*copy));
}

TEST(ApplicationIdentityIndex, AnEqualNewObjectTakesTheIndexedIdentifierAndGetsItsOwnEntry) {
    const RunningApplicationRef indexed = application(40);
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build({indexed});
    const RunningApplicationRef sameProcess = application(40);
    ASSERT_FALSE(index.contains(sameProcess.get()));

    EXPECT_EQ(index.identifierOfApplication(*sameProcess), index.identifierOfApplication(*indexed));
    EXPECT_FALSE(index.contains(sameProcess.get())) << "reading stores nothing";
    // Unlike the two reads above, this call stores an entry, which raises the size from 1 to 2.
    EXPECT_EQ(index.identifierForApplication(sameProcess), *index.identifierOfApplication(*indexed));
    EXPECT_TRUE(index.contains(sameProcess.get()));
    EXPECT_EQ(index.size(), 2u);
}

TEST(ApplicationIdentityIndex, UnequalObjectsGetNewIdentifiersThatStay) {
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build({application(40)});
    const std::vector<RunningApplicationRef> unequal = {
        application(41),        // another process
        application(40, 200.0), // the process identifier reused by a later launch
        application(-1),        // no process yet: equal only to itself
        application(-1),
    };
    std::vector<Uuid> given;
    for (const RunningApplicationRef& object : unequal) {
        // Read before anything is stored for this object. For the second object with process
        // identifier -1 this also shows that the first one, already indexed, does not match it.
        EXPECT_FALSE(index.identifierOfApplication(*object));
        const Uuid identifier = index.identifierForApplication(object);
        EXPECT_EQ(index.identifierForApplication(object), identifier);
        for (const Uuid& earlier : given) {
            EXPECT_NE(identifier, earlier);
        }
        given.push_back(identifier);
    }
    // One entry from building plus four from the loop.
    EXPECT_EQ(index.size(), 5u);
}

TEST(ApplicationIdentityIndex, RetainingKeepsOnlyTheListedObjects) {
    const RunningApplicationRef mail = application(40);
    const RunningApplicationRef notes = application(41);
    ApplicationIdentityIndex index = ApplicationIdentityIndex::build({mail, notes});
    const Uuid mailIdentifier = *index.identifierOfApplication(*mail);

    index.retainApplications({mail.get()});
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.identifierForApplication(mail), mailIdentifier);
    EXPECT_FALSE(index.identifierOfApplication(*notes));

    // An empty set means that nothing is kept, not that the call is skipped.
    index.retainApplications({});
    EXPECT_EQ(index.size(), 0u);
}

TEST(ApplicationObservation, CancellationRunsOnceWhetherCancelledOrReleased) {
    ManualExecutor main;
    int runs = 0;
    auto observation = ApplicationObservation::make([&runs] { ++runs; }, main);
    observation->cancel();
    observation->cancel();
    // The executor has not been run, so the cancellation must have happened inside the first
    // cancel() call.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(observation->isActive());
    observation.reset();
    EXPECT_EQ(runs, 1);

    auto released = ApplicationObservation::make([&runs] { ++runs; }, main);
    auto secondReference = released;
    released.reset();
    EXPECT_EQ(runs, 1) << "another reference keeps it alive";
    secondReference.reset();
    EXPECT_EQ(runs, 2);
}

TEST(ApplicationObservation, AReleaseOffTheMainThreadCancelsOnTheMainThread) {
    ManualExecutor main;
    std::optional<bool> ranOnMain;
    auto observation = ApplicationObservation::make([&ranOnMain] { ranOnMain = onMainThread(); }, main);
    // The reference is moved, not copied, into the thread. A copy left behind here would keep the
    // observation alive, and the release would not happen off the main thread.
    std::thread([held = std::move(observation)]() mutable { held.reset(); }).join();
    // Tests for an empty optional: the cancellation has not run yet. It is not a check that it ran
    // on another thread.
    EXPECT_FALSE(ranOnMain);
    main.runUntilIdle();
    EXPECT_EQ(ranOnMain, true);
}

// Holds plain pointers across the suspension, so the clock and the flag must outlive the task.
Task<void> waitForever(Clock* clock, bool* finished) {
    co_await sleepFor(*clock, 30s);
    *finished = true;
}

TEST(ApplicationLaunch, ReleasingTheLastReferenceCancelsTheTimeout) {
    ManualExecutor main;
    ManualClock clock;
    bool finished = false;
    auto launch = std::make_shared<ApplicationLaunch>();
    launch->timeoutTask = spawn(main, waitForever(&clock, &finished));
    // Copied out first because the launch object that holds the task is released below.
    const TaskHandle<void> handle = *launch->timeoutTask;
    // Lets the task reach its sleep, so the release meets a waiting task and not one that has yet
    // to start.
    main.runUntilIdle();

    launch.reset();
    EXPECT_TRUE(handle.isCancelled());
    main.runUntilIdle();
    // One second past the 30 second sleep: a task that was still waiting would now set the flag.
    clock.advance(31s, main);
    EXPECT_FALSE(finished);
}

} // namespace
} // namespace zelmar
