// The screenshot monitor's inputs: the shortcut tap, an application's Accessibility observer and
// the registration series of its notifications.

#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_application_observer.h"
#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_ax_subscriptions.h"
#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_input.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_accessibility.h"
#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using platform::ModifierFlags;
using Event = ZelmarVekScreenshotMonitor::ApplicationEvent;

TEST(ScreenshotInputShortcuts, CommandShiftWithTheKeysTwoToFiveByPosition) {
    constexpr std::uint64_t command = ModifierFlags::command;
    constexpr std::uint64_t shift = ModifierFlags::shift;
    struct Case {
        std::uint64_t flags;
        std::int64_t keyCode;
        bool reports;
    };
    // The accepted key codes have a gap: 22 lies between 21 and 23 but is refused, so a plain
    // range check would be wrong. Further modifiers are allowed beside command and shift, while
    // either of the two alone is not enough.
    const Case cases[] = {
        {command | shift, 20, true},
        {command | shift, 21, true},
        {command | shift, 23, true},
        {command | shift, 19, true},
        {command | shift | ModifierFlags::control, 21, true},
        {command | shift | ModifierFlags::option, 20, true},
        {shift, 20, false},
        {command, 20, false},
        {command | shift, 18, false},
        {command | shift, 22, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZelmarVekScreenshotInput::isShortcut({c.flags}, c.keyCode), c.reports)
            << "flags " << c.flags << " key " << c.keyCode;
    }
}

class ScreenshotInputsTest : public platform::sim::SimWorldTest {};

TEST_F(ScreenshotInputsTest, TheTapReportsEveryShortcutPressUntilItIsInvalidated) {
    int reports = 0;
    const auto input = ZelmarVekScreenshotInput::create(host.eventTaps, [&] { ++reports; });
    ASSERT_TRUE(input->isInstalled());
    world->input().setModifiers({ModifierFlags::command | ModifierFlags::shift});
    world->input().key(21);
    world->input().key(21);
    world->input().key(18);
    executor.runUntilIdle();
    // Two presses of key 21 count separately, and key 18 is ignored even though the modifiers are
    // held.
    EXPECT_EQ(reports, 2);
    input->invalidate();
    world->input().key(21);
    executor.runUntilIdle();
    EXPECT_EQ(reports, 2);
    // Invalidating twice is allowed.
    input->invalidate();
}

TEST_F(ScreenshotInputsTest, AMissingTapLeavesAnInertInputThatSaysSoOnce) {
    const LogCapture log;
    // Without an event tap source the result is still an object, not null, so callers can ask
    // isInstalled and invalidate it as usual.
    const auto input = ZelmarVekScreenshotInput::create(nullptr, [] {});
    EXPECT_FALSE(input->isInstalled());
    EXPECT_TRUE(test_support::logContains(log, "Cannot install passive screenshot shortcut observation."));
    input->invalidate();
}

TEST_F(ScreenshotInputsTest, AnApplicationsNotificationsReachTheObserverAsEvents) {
    const platform::Pid mail = world->apps().process("com.example.Mail")->processIdentifier;
    std::vector<Event> events;
    // The scheduler passed here drops its action and returns an empty cancel function. No retry
    // can run, so the registrations checked below must have succeeded in the first pass.
    const auto observer = ZelmarVekScreenshotApplicationObserver::create(
        mail, host.accessibility, host.runningApplications, executor,
        [](Duration, std::function<void()>) { return [] {}; }, [&](Event event) { events.push_back(event); });
    ASSERT_TRUE(observer->isObserving());
    EXPECT_TRUE(observer->subscriptions()->pending().empty());
    EXPECT_EQ(observer->subscriptions()->teardownNotifications().size(), 6u);

    const platform::AXElement element = host.accessibility->applicationElement(mail);
    for (const char* notification : {"AXMenuClosed", "AXWindowCreated", "AXMenuOpened"}) {
        world->accessibility().emit(element, notification);
    }
    executor.runUntilIdle();
    // Menu closing and window creation have events of their own, while the opening of a menu
    // arrives as other. The order of emission is kept.
    EXPECT_EQ(events, (std::vector<Event>{Event::menuClosed, Event::windowCreated, Event::other}));
    observer->invalidate();
    world->accessibility().emit(element, "AXMenuClosed");
    executor.runUntilIdle();
    // The count stays at the three events from before, since nothing is delivered after
    // invalidate.
    EXPECT_EQ(events.size(), 3u);
}

// A registration series over answers the test gives, with retries on a clock of its own.
class ScreenshotSubscriptionsTest : public ::testing::Test {
protected:
    // Each attempt is filed under the current elapsed time, so all names tried in one pass share a
    // key and the keys give the times of the passes. The scheduler holds one retry at a time, and
    // its cancel function empties that slot.
    std::shared_ptr<ZelmarVekScreenshotAXSubscriptions> make(std::function<std::int32_t(const std::string&)> answer) {
        return ZelmarVekScreenshotAXSubscriptions::create(
            42,
            [this, answer](const std::string& name) {
                passes[elapsed].push_back(name);
                return answer(name);
            },
            [this](Duration delay, std::function<void()> action) {
                scheduled = {elapsed + delay, std::move(action)};
                return [this] { scheduled.reset(); };
            });
    }
    // Runs the scheduled retries, one after the other.
    void runRetries() {
        while (scheduled) {
            auto [at, action] = std::move(*scheduled);
            // The slot is emptied before the action runs, because the action may schedule the next
            // retry; emptying it afterwards would throw that one away.
            scheduled.reset();
            // Time moves first, so that the pass is filed under its due time and the next delay
            // counts from there.
            elapsed = at;
            action();
        }
    }

    Duration elapsed{};
    std::map<Duration, std::vector<std::string>> passes;
    std::optional<std::pair<Duration, std::function<void()>>> scheduled;
};

TEST_F(ScreenshotSubscriptionsTest, ABusyApplicationGetsThreeRetriesThenOneLineUntilARestart) {
    using namespace std::chrono_literals;
    const LogCapture log;
    const auto subscriptions = make([](const std::string&) { return platform::kAXErrorCannotComplete; });
    subscriptions->restart();
    runRetries();
    std::vector<Duration> times;
    for (const auto& [at, names] : passes) {
        times.push_back(at);
    }
    // The delays are 250, 1000 and 2000 ms, each counted from the previous pass: 0 + 250 = 250,
    // then 1250, then 3250.
    EXPECT_EQ(times, (std::vector<Duration>{0ms, 250ms, 1250ms, 3250ms}));
    EXPECT_TRUE(test_support::logContains(
        log, "Screenshot AX registration recovery exhausted, PID=42, pending=AXMenuOpened,AXMenuClosed,AXWindowCreated,"
             "AXFocusedWindowChanged,AXApplicationActivated,AXApplicationDeactivated"));
    // The first name is kept for teardown even though its registration was answered with
    // cannotComplete; the other five are not in the set.
    EXPECT_EQ(subscriptions->teardownNotifications(), std::set<std::string>{"AXMenuOpened"});

    // Elapsed time is not reset, so the second series runs at 3250, 3500, 4500 and 6500 ms.
    // Without clearing, its first pass would merge with the old entry at 3250 and the map would
    // hold seven keys.
    passes.clear();
    subscriptions->restart();
    runRetries();
    EXPECT_EQ(passes.size(), 4u) << "a restart gives three fresh retries";
}

TEST_F(ScreenshotSubscriptionsTest, RefusalsEndThePassOrDropTheirNameAndAnAlreadyRegisteredNameCounts) {
    const auto disabled = make([](const std::string&) { return platform::kAXErrorAPIDisabled; });
    disabled->restart();
    // A disabled API leaves all six names pending but plans no retry, unlike a busy application.
    EXPECT_EQ(disabled->pending().size(), 6u);
    EXPECT_FALSE(disabled->isRetryScheduled());

    // An unsupported name leaves both sets, since there is nothing to retry or to remove. One
    // already registered counts as a success, which gives 6 - 1 = 5 names for teardown.
    const auto mixed = make([](const std::string& name) {
        return name == "AXMenuOpened"   ? platform::kAXErrorNotificationUnsupported
               : name == "AXMenuClosed" ? platform::kAXErrorNotificationAlreadyRegistered
                                        : platform::kAXErrorSuccess;
    });
    mixed->restart();
    EXPECT_TRUE(mixed->pending().empty());
    EXPECT_FALSE(mixed->teardownNotifications().contains("AXMenuOpened"));
    EXPECT_TRUE(mixed->teardownNotifications().contains("AXMenuClosed"));
    EXPECT_EQ(mixed->teardownNotifications().size(), 5u);

    const auto stopped = make([](const std::string&) { return platform::kAXErrorCannotComplete; });
    stopped->restart();
    EXPECT_TRUE(stopped->isRetryScheduled());
    stopped->stop();
    // The slot is empty only because stop called the cancel function it was given by the
    // scheduler.
    EXPECT_FALSE(scheduled) << "stopping cancels the scheduled retry";
}

} // namespace
} // namespace zelmar
