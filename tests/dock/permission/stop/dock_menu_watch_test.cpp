// What wakes a background stop while it waits for the Dock's menu, on the simulated Mac: the
// coalescing signal stream, the Dock's menu helper processes and their one retry.

#include "dock/permission/stop/dock_menu_watch.h"
#include "dock/permission/stop/zelmar_vek_dock_background_stopper.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/dock/world_dock_menus.h"
#include "platform/sim/windows/world_accessibility.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using platform::AXElement;
using platform::Pid;

// Adds true when a signal ended the wait and false when the stream was closed. Both arguments are
// shared because the wait may still be suspended after the function that spawned it has returned.
Task<void> collectNext(std::shared_ptr<DockMenuEvents> events, std::shared_ptr<std::vector<bool>> into) {
    into->push_back(co_await DockMenuEvents::next(events));
}

class DockMenuWatchTest : public platform::sim::SimWorldTest {
protected:
    Expected<std::shared_ptr<DockMenuWatch>, Error> begin() {
        // The environment holds plain pointers into the fixture, so a watch must not be used after
        // the fixture is gone.
        const DockMenuWatchEnvironment environment{host.accessibility.get(), host.runningApplications.get(), &executor,
                                                   &clock};
        const DockMenuWatch::TimeoutSetter setTimeout = [this](const AXElement& element) -> Expected<void, Error> {
            host.accessibility->setMessagingTimeout(element, 1.0);
            return {};
        };
        // The deadline is ten seconds ahead on the continuous clock. The longest test here
        // advances by little more than one second, so it does not come into play.
        return DockMenuWatch::begin(environment, world->dock().pid(), clock.continuousNow() + std::chrono::seconds(10),
                                    setTimeout);
    }

    // Whether the watch's stream has a signal pending (taken by the look).
    bool takesSignal(const std::shared_ptr<DockMenuWatch>& watch) {
        auto woken = std::make_shared<std::vector<bool>>();
        // A pending signal completes this wait within the run below. Without one the coroutine
        // stays suspended and the vector stays empty.
        spawn(executor, collectNext(watch->events(), woken));
        executor.runUntilIdle();
        if (woken->empty()) {
            // Answers the wait this look left open.
            watch->events()->signal();
            // Lets the abandoned wait finish now. If it stayed open, it would swallow the next
            // real signal and a later look would miss it.
            executor.runUntilIdle();
            return false;
        }
        return true;
    }
};

TEST_F(DockMenuWatchTest, SignalsBetweenTwoWaitsWakeOnceAndAClosedStreamEndsTheWait) {
    auto events = std::make_shared<DockMenuEvents>();
    auto woken = std::make_shared<std::vector<bool>>();
    // Three signals with nobody waiting are kept as one. The first wait takes it and yields true;
    // the second finds nothing and stays open, so the size remains 1.
    events->signal();
    events->signal();
    events->signal();
    spawn(executor, collectNext(events, woken));
    executor.runUntilIdle();
    EXPECT_EQ(*woken, std::vector<bool>{true});
    spawn(executor, collectNext(events, woken));
    executor.runUntilIdle();
    EXPECT_EQ(woken->size(), 1U);
    // Closing ends the open wait with false, which tells the waiter that no signal came.
    events->close();
    executor.runUntilIdle();
    EXPECT_EQ(*woken, (std::vector<bool>{true, false}));
    // A signal after the close is not kept: the next wait ends at once, and with false again.
    events->signal();
    spawn(executor, collectNext(events, woken));
    executor.runUntilIdle();
    EXPECT_EQ(*woken, (std::vector<bool>{true, false, false}));
}

TEST_F(DockMenuWatchTest, AHelperThatCannotBeObservedIsLoggedOnceAndRetriedOnceAfterATenthOfASecond) {
    const Pid helper = world->dockMenus().launchHelper();
    // Makes observing this helper fail, which is the condition that leads to the retry.
    world->accessibility().unsupported(helper, "AXMenuOpened");
    executor.runUntilIdle();
    // Set up before begin, because the first failure is logged while the watch is starting.
    const LogCapture capture;
    Expected<std::shared_ptr<DockMenuWatch>, Error> watch = begin();
    ASSERT_TRUE(watch.has_value()) << watch.error().debugDescription();
    const std::shared_ptr<DockMenuWatch> live = *watch;
    // One helper that cannot be observed does not make begin fail. It is put down for a retry
    // instead.
    EXPECT_EQ(live->retryScheduledHelpers(), std::set<Pid>{helper});
    EXPECT_TRUE(live->observedHelpers().empty());
    EXPECT_FALSE(takesSignal(live));
    // After 99 milliseconds there is no signal, and one more millisecond completes the 100 and
    // brings it. The looks in between leave nothing pending, so the signal found afterwards is the
    // one from the retry timer.
    clock.advance(std::chrono::milliseconds(99), executor);
    executor.runUntilIdle();
    EXPECT_FALSE(takesSignal(live));
    clock.advance(std::chrono::milliseconds(1), executor);
    executor.runUntilIdle();
    EXPECT_TRUE(takesSignal(live));
    // The signal merely wakes the stop; the second attempt is made by this call. It fails too and
    // is logged with the other wording, yet the call itself succeeds.
    ASSERT_TRUE(live->observeMenuHelpers().has_value());
    const std::string pid = std::to_string(helper);
    const std::vector<std::string> lines = capture.lines();
    // Counts the lines that contain the text anywhere. The colon after the PID matters: without
    // it, a search for PID 12 would also count a line about PID 123.
    const auto count = [&](const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(prefix) != std::string::npos; });
    };
    EXPECT_EQ(count("Could not observe Dock menu helper PID " + pid + ": "), 1);
    EXPECT_EQ(count("Still could not observe Dock menu helper PID " + pid + ": "), 1);
    // The single retry of this stop is spent.
    clock.advance(std::chrono::seconds(1), executor);
    executor.runUntilIdle();
    // One second is ten times the retry delay, so a further retry would have signalled by now.
    EXPECT_FALSE(takesSignal(live));
    live->end();
}

TEST_F(DockMenuWatchTest, AHelperStillLaunchingIsObservedOnceItsLaunchFinishes) {
    // Passing false leaves the helper in the middle of its launch. The watch then logs that it is
    // waiting and does not yet list the helper as observed.
    const Pid helper = world->dockMenus().launchHelper(false);
    executor.runUntilIdle();
    const LogCapture capture;
    Expected<std::shared_ptr<DockMenuWatch>, Error> watch = begin();
    ASSERT_TRUE(watch.has_value());
    const std::shared_ptr<DockMenuWatch> live = *watch;
    EXPECT_TRUE(live->observedHelpers().empty());
    EXPECT_EQ(capture.messages("items"), std::vector<std::string>{"Waiting for Dock menu helper PID " +
                                                                  std::to_string(helper) + " to finish launching"});
    EXPECT_FALSE(takesSignal(live));
    world->apps().finishLaunching(helper);
    executor.runUntilIdle();
    // This look also uses up the signal from the finished launch, so the one found after the menu
    // event must come from that event.
    EXPECT_TRUE(takesSignal(live));
    ASSERT_TRUE(live->observeMenuHelpers().has_value());
    EXPECT_EQ(live->observedHelpers(), std::set<Pid>{helper});
    // Its opened menu now wakes the stop.
    world->accessibility().emit(AXElement{helper, 0}, "AXMenuOpened");
    executor.runUntilIdle();
    EXPECT_TRUE(takesSignal(live));
    live->end();
    // Ending the watch closes its stream, so a stop that is still waiting is released with false.
    EXPECT_TRUE(live->events()->isClosed());
}

TEST(DockStopMenuItemTest, OnlyOneEnabledItemWithAStopTitleIsTheStopItem) {
    using Item = ZelmarVekDockBackgroundStopper::MenuItem;
    const std::set<std::string> titles{"Stop Running in Background", "Im Hintergrund beenden"};
    const Item options{"AXMenuItem", "Options", true};
    const Item stop{"AXMenuItem", "Stop Running in Background", true};
    const Item german{"AXMenuItem", "Im Hintergrund beenden", true};
    const Item disabled{"AXMenuItem", "Stop Running in Background", false};
    const Item otherRole{"AXButton", "Stop Running in Background", true};
    const Item untitled{"AXMenuItem", std::nullopt, true};
    // Differs from the real title in its capitals alone; titles are compared exactly.
    const Item almost{"AXMenuItem", "Stop running in background", true};
    struct Case {
        // An empty index means that the search must fail with stopUnavailable.
        std::vector<Item> items;
        std::optional<std::size_t> index;
    };
    // The index counts all items, including those passed over: in the third row the button with
    // the same title is ignored and the stop item is found at 2. Two matching titles are refused
    // as ambiguous, even when one of them is disabled, as the row with stop and disabled shows.
    const Case cases[] = {
        {{options, stop}, 1},
        {{german, options}, 0},
        {{options, otherRole, stop, untitled}, 2},
        {{options}, std::nullopt},
        {{options, almost}, std::nullopt},
        {{disabled}, std::nullopt},
        {{stop, german}, std::nullopt},
        {{stop, disabled}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Expected<std::size_t, Error> found = ZelmarVekDockBackgroundStopper::findStopMenuItem(c.items, titles);
        // ASSERT leaves the test on failure, so neither the value nor the error is read from a
        // result that does not hold it.
        if (c.index) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, *c.index);
        } else {
            ASSERT_FALSE(found.has_value());
            EXPECT_TRUE(
                found.error().is(DockBackgroundStopFailure::domain, DockBackgroundStopFailure::stopUnavailable));
        }
    }
}

} // namespace
} // namespace zelmar
