/*
 * Follows an application's windows through simulated Accessibility notices and checks what the
 * observer subscribes to and when it wants to read the windows again. The fixture grants the
 * permission, builds an access object for a process and hands it to the observer, whose change
 * callback raises one shared counter. Subscriptions appear only with refreshWindows, so the tests
 * that expect them refresh first. Emitted notices are delivered when the executor runs, and stop
 * ends the observer for good.
 */
#include "dock/presentation/presentation/zelmar_vek_native_presentation_ax_access.h"
#include "dock/presentation/presentation/zelmar_vek_presentation_window_observer.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_windows.h"

namespace zelmar {
namespace {

using platform::sim::SimWorldTest;

class PresentationWindowObserverTest : public SimWorldTest {
protected:
    // The base set-up has to come first, since the permissions and the process list are reached
    // through world.
    void SetUp() override {
        SimWorldTest::SetUp();
        world->permissions().setGranted(platform::sim::Permission::accessibility, true);
        mail = world->apps().process("com.example.Mail")->processIdentifier;
    }

    // Yields null when no access can be created for the process. The callback captures the
    // fixture, so an observer must not report after the test object is gone.
    std::shared_ptr<ZelmarVekPresentationWindowObserver> observe(platform::Pid pid) {
        auto access =
            ZelmarVekNativePresentationAXAccess::create(pid, *host.accessibility, *host.runningApplications, uptime);
        if (!access) {
            return nullptr;
        }
        return ZelmarVekPresentationWindowObserver::create(
            std::move(access), [this] { ++changes; }, uptime);
    }
    std::vector<platform::WindowNumber> windowsOf(platform::Pid pid) const {
        std::vector<platform::WindowNumber> numbers;
        for (const platform::sim::SimWindow& window : world->windows().list()) {
            if (window.owner == pid) {
                numbers.push_back(window.number);
            }
        }
        return numbers;
    }

    // Gives the simulated clock as seconds in a double, so time in the observer moves only with
    // the test's clock.
    std::function<double()> uptime = [this] {
        return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    };
    platform::Pid mail = 0;
    int changes = 0;
};

TEST_F(PresentationWindowObserverTest, WithoutTrustThereIsNoAccess) {
    // Takes back the permission granted in SetUp before the access is requested.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    EXPECT_FALSE(observe(mail));
}

TEST_F(PresentationWindowObserverTest, ARefreshFollowsTheApplicationAndEachOfItsWindows) {
    const auto observer = observe(mail);
    ASSERT_TRUE(observer);
    // Creation alone subscribes to nothing; the first refresh does.
    EXPECT_FALSE(observer->tracksWindowChanges());
    observer->refreshWindows();
    EXPECT_TRUE(observer->tracksWindowChanges());
    EXPECT_FALSE(observer->needsWindowRefresh());
    EXPECT_EQ(observer->applicationSubscription().names.size(), 3U);
    const std::vector<platform::WindowNumber> windows = windowsOf(mail);
    ASSERT_EQ(observer->windowSubscriptions().size(), windows.size());
    for (const auto& subscription : observer->windowSubscriptions()) {
        EXPECT_EQ(subscription.names.size(), 5U);
    }
}

TEST_F(PresentationWindowObserverTest, AnApplicationWithoutWindowsIsNotTracked) {
    const platform::Pid notes = *world->apps().launch("com.example.Notes");
    executor.runUntilIdle();
    const auto observer = observe(notes);
    ASSERT_TRUE(observer);
    observer->refreshWindows();
    // Tracking needs at least one window, so a refresh that finds none leaves it off even though
    // the observer itself exists.
    EXPECT_FALSE(observer->tracksWindowChanges());
}

TEST_F(PresentationWindowObserverTest, MovesOnlyAskForAnEvaluationWhileStructuralNoticesReadTheWindowsAgain) {
    const auto observer = observe(mail);
    ASSERT_TRUE(observer);
    observer->refreshWindows();
    const platform::WindowNumber window = windowsOf(mail).front();
    const platform::AXElement element{mail, window};
    struct Case {
        std::string_view notification;
        bool readsWindowsAgain;
    };
    const Case cases[] = {{platform::kAXMovedNotification, false},
                          {platform::kAXResizedNotification, false},
                          {platform::kAXWindowMiniaturizedNotification, true},
                          {platform::kAXUIElementDestroyedNotification, true}};
    for (const Case& c : cases) {
        // The counter runs on through the cases, so each one compares with its own starting value:
        // one notice must add exactly one change, whatever its kind.
        const int before = changes;
        world->accessibility().emit(element, c.notification);
        executor.runUntilIdle();
        EXPECT_EQ(changes, before + 1) << c.notification;
        EXPECT_EQ(observer->needsWindowRefresh(), c.readsWindowsAgain) << c.notification;
        // Clears the request left by a structural notice. Without this, the destroyed case would
        // find the flag already set by the miniaturized one and prove nothing.
        observer->refreshWindows();
    }
}

TEST_F(PresentationWindowObserverTest, AClosedWindowIsUnsubscribed) {
    const auto observer = observe(mail);
    ASSERT_TRUE(observer);
    observer->refreshWindows();
    const std::size_t before = observer->windowSubscriptions().size();
    ASSERT_TRUE(world->windows().close(windowsOf(mail).front()));
    executor.runUntilIdle();
    // Asks for the reading explicitly, so the result does not depend on which notice the closing
    // sent.
    observer->setNeedsWindowRefresh();
    observer->refreshWindows();
    EXPECT_EQ(observer->windowSubscriptions().size(), before - 1);
    // If the closed window was the only one, the count goes from 1 to 0 and tracking ends; with
    // two or more it continues.
    EXPECT_EQ(observer->tracksWindowChanges(), before > 1);
}

TEST_F(PresentationWindowObserverTest, StopIsFinalAndSilencesNotices) {
    const auto observer = observe(mail);
    ASSERT_TRUE(observer);
    observer->refreshWindows();
    observer->stop();
    EXPECT_TRUE(observer->stopped());
    EXPECT_FALSE(observer->tracksWindowChanges());
    EXPECT_TRUE(observer->windowSubscriptions().empty());
    EXPECT_TRUE(observer->applicationSubscription().names.empty());
    // A second stop must be harmless to the state already checked above.
    observer->stop();
    world->accessibility().emit({mail, windowsOf(mail).front()}, platform::kAXMovedNotification);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
    // Even an explicit request followed by a refresh must not subscribe again after stop.
    observer->setNeedsWindowRefresh();
    observer->refreshWindows();
    EXPECT_TRUE(observer->windowSubscriptions().empty());
}

} // namespace
} // namespace zelmar
