// Stopping an application that runs in the background, through the program's running-application
// operations: the permission window asks first, one stop runs at a time.

#include "support/app/app_core_fixture.h"
#include "support/app/permission_windows.h"
#include "support/foundation/run_for.h"

#include "dock/mask/dock_mask.h"
#include "dock/permission/stop/dock_background_stop_failure.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/dock/world_dock_elements.h"
#include "platform/sim/dock/world_dock_menus.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using Result = Expected<void, Error>;

// Runs stops of background applications in a simulated world and follows each one from request to
// outcome. spawn() starts the operation, this coroutine stores its result, and an optional that is
// still empty means the stop is waiting for the menu or the user. DockMenuStopTest drives stops
// through the Dock's menu, moving the clock by hand; the base fixture serves the permission
// question that comes before. The parameters are taken by value because the coroutine can be
// suspended after its caller has returned, and the shared pointer keeps the result alive for both
// sides.
Task<void> collect(Task<Result> task, std::shared_ptr<std::optional<Result>> into) {
    *into = co_await std::move(task);
}

class BackgroundStopCompositionTest : public AppCoreTest {
protected:
    // The descriptor is made by hand and names no process. That is enough for stops that end at
    // the permission question or are refused before it, where the name is what matters.
    std::shared_ptr<std::optional<Result>> stop(std::string name) {
        RunningApplicationDescriptor descriptor;
        descriptor.localizedName = std::move(name);
        descriptor.isRunningInBackground = true;
        auto result = std::make_shared<std::optional<Result>>();
        spawn(executor,
              collect(components().running.runningApplicationOperations->stopRunningInBackground(descriptor), result));
        // Runs what is ready and returns, even if the stop is still waiting; the caller tells the
        // two apart by has_value().
        executor.runUntilIdle();
        return result;
    }
};

// Music runs in the background; the Dock shows its menus as `menu` says.
class DockMenuStopTest : public BackgroundStopCompositionTest {
protected:
    enum class DockHiding { shown, autoHidden };

    // The order matters: the Dock's hiding is set before the program launches, and the monitor is
    // started once launch() has provided the components.
    void startWith(platform::sim::ScenarioDockMenu menu, DockHiding hiding = DockHiding::shown) {
        platform::sim::Scenario scenario = platform::sim::defaultScenario();
        scenario.background = {"com.example.Music"};
        scenario.dock.menu = menu;
        createWorld(scenario);
        if (hiding == DockHiding::autoHidden) {
            // The Dock keeps the domain the first World of the test's root wrote, whatever the
            // scenario says: the setting goes through the Dock, as the user's change would.
            world->dock().setAutoHide(true);
        }
        launch();
        // As a palette that shows running applications would have it.
        RunningApplicationMonitor& monitor = *components().running.runningApplicationMonitor;
        monitor.setPrefersPrivateLaunchServicesApplicationMonitoring(true);
        monitor.startMonitoring();
        // The monitor reports Music some time after it starts. Without this wait music() could be
        // empty and a test would have nothing to stop.
        test_support::runUntil(executor, [this] { return music().has_value(); });
    }

    // Returns a copy, which a test may keep after the monitor has dropped or replaced the entry.
    // Nullopt means that the monitor does not list Music.
    std::optional<RunningApplicationDescriptor> music() {
        for (const RunningApplicationDescriptor& descriptor :
             components().running.runningApplicationMonitor->applications()) {
            if (descriptor.id.bundleIdentifier == "com.example.Music") {
                return descriptor;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<std::optional<Result>> stopMusic() {
        const std::optional<RunningApplicationDescriptor> descriptor = music();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The `if` below keeps an empty descriptor from being read, and
        // the result then stays empty.
        EXPECT_TRUE(descriptor && descriptor->isRunningInBackground);
        auto result = std::make_shared<std::optional<Result>>();
        if (descriptor) {
            spawn(executor,
                  collect(components().running.runningApplicationOperations->stopRunningInBackground(*descriptor),
                          result));
        }
        executor.runUntilIdle();
        return result;
    }

    // The second step lets tasks woken by the clock run to their next wait. An advance of zero
    // just runs what is ready.
    void advance(Duration by) {
        clock.advance(by, executor);
        executor.runUntilIdle();
    }

    // Asks the world and not the monitor, so it tells whether the process really runs, not whether
    // the program has noticed.
    bool musicRunsInBackground() const { return world->apps().backgroundProcess("com.example.Music") != nullptr; }

    // Our windows on screen that cover an auto-hidden Dock and its menu: the menu mask and the
    // hidden-Dock mask, each a source and a receiver panel.
    int concealmentPanelsOnScreen() {
        const std::int32_t dock = host.windowServer->dockWindowLevel();
        // The Dock mask's two levels are computed from the host's current Dock level, so they
        // follow it. Full concealment counts 4 panels, and none may remain after a stop.
        const std::set<std::int32_t> levels{100, 102, ZelmarVekDockMask::sourceLevel(dock),
                                            ZelmarVekDockMask::receiverLevel(dock)};
        int count = 0;
        for (const auto& window : world->windows().list()) {
            // The condition is a bool and adds 1 or 0. The owner check leaves out windows of other
            // applications at the same levels.
            count += window.owner == world->windows().ownPid() && window.onScreen && levels.contains(window.level);
        }
        return count;
    }
    // Refers to the environment's own value, so each call sees the present state: a frame while a
    // mask is up, nullopt otherwise.
    const std::optional<Rect>& temporaryMaskFrame() {
        return components().dockObservation.reservationEnvironment->temporaryMaskFrame();
    }
};

TEST_F(DockMenuStopTest, TheHelperShownMenuIsPressedAndTheApplicationStopsRunningInTheBackground) {
    // With a latency of 0.3 s the result must still be empty after the request, and 300 ms of
    // clock time is enough for the menu, the press and the stop together.
    startWith({.latency = 0.3, .opens = true, .helper = true});
    ASSERT_TRUE(musicRunsInBackground());
    const auto result = stopMusic();
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(world->dockMenus().requests(), 1);
    advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(result->has_value());
    // The streamed message is evaluated on failure alone, so error() is not called on a result
    // that holds success.
    EXPECT_TRUE(result->value().has_value()) << result->value().error().debugDescription();
    EXPECT_FALSE(musicRunsInBackground());
    EXPECT_FALSE(world->dockMenus().openMenu().has_value());
    EXPECT_FALSE(world->dock().menuOpen());
    EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
    // The monitor has to drop Music as well, not just the world.
    EXPECT_FALSE(music().has_value());
}

TEST_F(DockMenuStopTest, AFailedStopIsReportedAndClosesTheMenuItAskedFor) {
    namespace Failure = DockBackgroundStopFailure;
    using platform::sim::ScenarioDockStopItem;
    struct Case {
        const char* name;
        platform::sim::ScenarioDockMenu menu;
        // Zero for menus that fail as soon as they are read. The menu that never opens needs the
        // clock moved until the stop gives up, which it does within 10 seconds.
        Duration wait;
        Failure::Code failure;
    };
    const Case cases[] = {
        {"no stop item", {.stopItem = ScenarioDockStopItem::missing}, {}, Failure::stopUnavailable},
        {"a disabled stop item", {.stopItem = ScenarioDockStopItem::disabled}, {}, Failure::stopUnavailable},
        {"two stop items", {.helper = true, .stopItem = ScenarioDockStopItem::twice}, {}, Failure::stopUnavailable},
        {"a menu that never opens", {.opens = false}, std::chrono::seconds(10), Failure::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.menu);
        // Created after the program has started, so that the capture covers the stop and not the
        // launch.
        const LogCapture capture;
        const auto result = stopMusic();
        advance(c.wait);
        ASSERT_TRUE(result->has_value());
        ASSERT_FALSE(result->value().has_value());
        EXPECT_TRUE(result->value().error().is(Failure::domain, c.failure))
            << result->value().error().debugDescription();
        EXPECT_EQ(world->dockMenus().requests(), 1);
        // The stop asked for this menu, so it also has to close it when it fails. Compare the
        // refused stop further down, which leaves a menu opened by someone else alone.
        EXPECT_FALSE(world->dockMenus().openMenu().has_value());
        EXPECT_FALSE(world->dock().menuOpen());
        EXPECT_TRUE(musicRunsInBackground());
        const std::vector<std::string> lines = capture.messages("items");
        // Just the start of the line is compared, because the identity after it varies with the
        // process.
        EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
            return line.starts_with("Dock background stop failed for Music, identity ");
        }));
        EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
        // The application lets go of the delegate before it is destroyed, so it is not left
        // pointing at a dead object. The remaining tasks then run out before the next pass creates
        // its world.
        application().setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
    }
}

// The auto-hidden Dock would come out with its menu, so the stop runs behind masks; a stop that
// fails takes them away as one that succeeds does, once the menu and the Dock are gone again.
TEST_F(DockMenuStopTest, AStopThatFailsWhileTheDockIsHiddenTakesItsConcealmentAwayAndSaysSo) {
    namespace Failure = DockBackgroundStopFailure;
    startWith({.latency = 0.3, .stopItem = platform::sim::ScenarioDockStopItem::missing}, DockHiding::autoHidden);
    const LogCapture capture;
    const auto result = stopMusic();

    ASSERT_FALSE(result->has_value());
    // Two panels for the menu and two for the Dock, already up while the menu is still on its way.
    EXPECT_EQ(concealmentPanelsOnScreen(), 4) << "the Dock and its menu are not covered";
    EXPECT_TRUE(temporaryMaskFrame().has_value());
    advance(std::chrono::milliseconds(300));
    // The menu arrives after the 300 ms and the stop fails on it. The further second gives the
    // menu and the Dock time to go away, since the masks must stay until then.
    advance(std::chrono::seconds(1));
    ASSERT_TRUE(result->has_value());
    ASSERT_FALSE(result->value().has_value());
    EXPECT_TRUE(result->value().error().is(Failure::domain, Failure::stopUnavailable))
        << result->value().error().debugDescription();
    EXPECT_FALSE(world->dock().menuOpen());
    EXPECT_EQ(concealmentPanelsOnScreen(), 0) << "the concealment stays on screen";
    EXPECT_FALSE(temporaryMaskFrame().has_value());
    const std::vector<std::string> lines = capture.messages("dock");
    // The concealed operation reports the failure in the "dock" category exactly once, and the
    // line must carry the stop's own error domain so that the cause can be found.
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::string& line) {
                                        return line.starts_with("Concealed Dock menu operation failed: ") &&
                                               line.find(Failure::domain) != std::string::npos;
                                    }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
}

TEST_F(DockMenuStopTest, AStopIsRefusedBeforeTheDockIsAskedWhenAMenuIsOpenOrTheApplicationChanged) {
    namespace Failure = DockBackgroundStopFailure;
    startWith({});
    const std::optional<RunningApplicationDescriptor> descriptor = music();
    ASSERT_TRUE(descriptor.has_value());
    // Another application's menu is open before the stop begins, so the refusal comes without a
    // request to the Dock.
    ASSERT_TRUE(world->dockMenus().open("com.example.Browser"));
    auto result = stopMusic();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(result->value().error().is(Failure::domain, Failure::menuAlreadyOpen));
    EXPECT_EQ(world->dockMenus().requests(), 0);
    // A refused stop must not close a menu that it did not ask for.
    EXPECT_TRUE(world->dockMenus().openMenu().has_value());
    // With this menu left open, the second half would be refused for the same reason and would not
    // reach the check for a stale application.
    world->dockMenus().close();

    // The descriptor the user acted on outlives the background process it names.
    world->apps().stopRunningInBackground(descriptor->id.processIdentifier);
    // The stop is started by hand with the descriptor kept from before, since stopMusic() would
    // look Music up again and might find nothing.
    result = std::make_shared<std::optional<Result>>();
    spawn(executor,
          collect(components().running.runningApplicationOperations->stopRunningInBackground(*descriptor), result));
    executor.runUntilIdle();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(result->value().error().is(Failure::domain, Failure::staleApplication));
    EXPECT_EQ(world->dockMenus().requests(), 0);
}

TEST_F(DockMenuStopTest, AnApplicationThatChangesWhileItsMenuIsOnItsWayIsNotPressedAndTheMenuIsClosed) {
    namespace Failure = DockBackgroundStopFailure;
    struct Case {
        const char* name;
        // Alters the world between the request for the menu and its arrival, the moment at which a
        // descriptor can go out of date unnoticed.
        std::function<void(platform::sim::World&)> change;
        Failure::Code failure;
    };
    const Case cases[] = {
        // The registry's record now names another process of Music, under the same Dock item.
        {"its process is replaced",
         [](platform::sim::World& w) {
             // Adding 1000 gives a process identifier other than the one in the descriptor, while
             // the bundle identifier and the Dock item stay the same. The stop must therefore
             // compare processes and not just names.
             const platform::Pid pid = w.apps().backgroundProcess("com.example.Music")->processIdentifier;
             ASSERT_TRUE(w.apps().replaceBackgroundProcess(pid, pid + 1000));
         },
         Failure::staleApplication},
        // Its Dock item goes with it: the menu can no longer be read.
        {"it stops running in the background",
         [](platform::sim::World& w) {
             w.apps().stopRunningInBackground(w.apps().backgroundProcess("com.example.Music")->processIdentifier);
         },
         Failure::accessibility},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({.latency = 0.3});
        const std::optional<RunningApplicationDescriptor> descriptor = music();
        ASSERT_TRUE(descriptor.has_value());
        const auto result = stopMusic();
        ASSERT_FALSE(result->has_value());
        EXPECT_EQ(world->dockMenus().requests(), 1);
        // The request has been counted and the 300 ms have not passed, so the change falls inside
        // the wait.
        c.change(*world);
        executor.runUntilIdle();
        advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(result->has_value());
        ASSERT_FALSE(result->value().has_value());
        EXPECT_TRUE(result->value().error().is(Failure::domain, c.failure))
            << result->value().error().debugDescription();
        EXPECT_FALSE(world->dockMenus().openMenu().has_value()) << "the menu it asked for stays open";
        EXPECT_FALSE(world->dock().menuOpen());
        // Other actions on the menu are allowed, for it has to be closed; a press among them would
        // have stopped an application the user did not choose.
        for (const platform::sim::Call& call : world->calls().named("Accessibility.performAction")) {
            EXPECT_EQ(std::ranges::count(call.arguments, std::string(platform::kAXPressAction)), 0)
                << "the stop item was pressed";
        }
        EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
        application().setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
    }
}

TEST_F(DockMenuStopTest, AnotherApplicationsLongNameAndBundleIdentifierAreCutInTheFailureLine) {
    startWith({.stopItem = platform::sim::ScenarioDockStopItem::missing});
    std::optional<RunningApplicationDescriptor> descriptor = music();
    ASSERT_TRUE(descriptor.has_value());
    // The changes are made to a local copy. Its process identifier is still that of the real
    // Music, and what the monitor holds is untouched.
    descriptor->localizedName = std::string(10000, 'M');
    descriptor->id.bundleIdentifier = "com.example.Music" + std::string(10000, 'x');
    const LogCapture capture;
    auto result = std::make_shared<std::optional<Result>>();
    spawn(executor,
          collect(components().running.runningApplicationOperations->stopRunningInBackground(*descriptor), result));
    executor.runUntilIdle();
    ASSERT_TRUE(result->has_value());
    ASSERT_FALSE(result->value().has_value());
    const std::vector<std::string> lines = capture.messages("items");
    const auto failed = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("Dock background stop failed for MMM"); });
    ASSERT_NE(failed, lines.end());
    // Uncut, either text alone would exceed 10000 bytes. The fixed start has 32, the cut name 200
    // and the ellipsis 3 in UTF-8, which makes 235 and leaves the rest of the line under 1000 only
    // if the identifier is cut too.
    EXPECT_LT(failed->size(), 1000U);
    EXPECT_TRUE(failed->starts_with("Dock background stop failed for " + std::string(200, 'M') + "…, identity bundle "))
        << failed->substr(0, 300);
}

TEST_F(DockMenuStopTest, ADockThatRelaunchesWhileTheMenuIsOnItsWayFailsTheStopAndStopsNothing) {
    namespace Failure = DockBackgroundStopFailure;
    startWith({.latency = 0.5});
    const auto result = stopMusic();
    const LogCapture capture;
    // The Dock goes away after the menu was requested and before its 0.5 s are over, so the stop
    // is left holding elements of the old Dock.
    world->dock().relaunch();
    executor.runUntilIdle();
    advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(result->has_value());
    ASSERT_FALSE(result->value().has_value());
    const Error& failure = result->value().error();
    EXPECT_TRUE(failure.is(Failure::domain, Failure::accessibility)) << failure.debugDescription();
    // The description names the step that failed: reading the children of an element, before there
    // was any item to press.
    EXPECT_EQ(failure.description, "Read AXChildren");
    // The old Dock's elements no longer answer.
    EXPECT_TRUE(Failure::axErrorOf(failure) == platform::kAXErrorInvalidUIElement ||
                Failure::axErrorOf(failure) == platform::kAXErrorCannotComplete)
        << Failure::axErrorOf(failure);
    EXPECT_FALSE(world->dockMenus().openMenu().has_value());
    EXPECT_TRUE(musicRunsInBackground());
    EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
}

TEST_F(DockMenuStopTest, ACancelledStopEndsItsWaitAtOnceWithoutAFailureLine) {
    startWith({.opens = false});
    const std::optional<RunningApplicationDescriptor> descriptor = music();
    ASSERT_TRUE(descriptor.has_value());
    auto result = std::make_shared<std::optional<Result>>();
    // The handle is needed for cancel(), and stopMusic() does not return one, so the stop is
    // started here directly.
    TaskHandle<void> stopping =
        spawn(executor,
              collect(components().running.runningApplicationOperations->stopRunningInBackground(*descriptor), result));
    executor.runUntilIdle();
    EXPECT_EQ(world->dockMenus().requests(), 1);
    const LogCapture capture;
    stopping.cancel();
    // The clock is not moved: the wait has to end by the cancellation and not by its timeout. The
    // cancelled operation still returns, which is how collect() comes to store a result.
    executor.runUntilIdle();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(isCancellation(result->value().error()));
    for (const std::string& line : capture.messages("items")) {
        EXPECT_FALSE(line.starts_with("Dock background stop failed")) << line;
    }
    EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
}

TEST_F(DockMenuStopTest, TheDocksTreeIsWalkedUpToItsLimitOfElements) {
    namespace Failure = DockBackgroundStopFailure;
    // One tree exactly at the limit and one that is a single element over it.
    for (const std::size_t total : {std::size_t{256}, std::size_t{257}}) {
        SCOPED_TRACE(total);
        startWith({});
        // The Dock's application element, its list and the items.
        const std::size_t shown = 2 + world->dockElements().items().size();
        // The sizes are unsigned, so a world with more elements than `total` would make the
        // subtraction below wrap to a huge number. With 10 items, for example, 12 elements are
        // shown and 244 are added to reach 256.
        ASSERT_LT(shown, total);
        world->dockElements().addExtraItems(total - shown);
        const auto result = stopMusic();
        ASSERT_TRUE(result->has_value());
        if (total == 256) {
            EXPECT_TRUE(result->value().has_value()) << result->value().error().debugDescription();
            EXPECT_FALSE(musicRunsInBackground());
        } else {
            // Past the limit the stop gives up before it asks for a menu, and reports the item as
            // ambiguous although Music is in the Dock.
            EXPECT_TRUE(result->value().error().is(Failure::domain, Failure::ambiguousDockItem));
            EXPECT_EQ(world->dockMenus().requests(), 0);
        }
        application().setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
    }
}

TEST_F(BackgroundStopCompositionTest, AStopAsksForAccessibilityNamingTheApplicationAndRefusesASecondMeanwhile) {
    // Withdrawn before launch, so the stop has to ask for the permission first and waits there.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    launch();
    executor.runUntilIdle();
    const auto first = stop("Music");
    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().purpose(), ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"));

    const LogCapture capture;
    // The first stop is still waiting at its window, so this one is refused at once and does not
    // queue behind it.
    const auto second = stop("Photos");
    ASSERT_TRUE(second->has_value());
    EXPECT_EQ(second->value().error().code, AccessibilityPermissionFailure::requestInProgress);
    // The whole list is compared, so the refusal must write this one line and nothing else in the
    // category.
    EXPECT_EQ(
        capture.messages("items"),
        std::vector<std::string>{"Ignored background stop for Photos because another stop request is in progress"});

    // Cancelling the window is what ends the first stop. It comes back as a cancellation and not
    // as a failure, and the coordinator is free for the next request.
    test_support::pressCancel(*window);
    executor.runUntilIdle();
    ASSERT_TRUE(first->has_value());
    EXPECT_TRUE(isCancellation(first->value().error()));
    EXPECT_FALSE(components().running.backgroundStopCoordinator->isBusy());
}

} // namespace
} // namespace zelmar::app
