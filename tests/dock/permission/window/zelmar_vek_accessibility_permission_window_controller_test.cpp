// The permission window's controller as other windows see it: its level and which window is its.

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "dock/permission/window/registered_permission_window_content.h"

#include "platform/windows/registered_window.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

// One row of the level table: the Dock's level and the level the permission window must take
// because of it. The name becomes part of the test's name.
struct LevelCase {
    const char* name;
    std::int32_t dockWindowLevel;
    std::int32_t permissionLevel;
};

class PermissionWindowLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PermissionWindowLevelTest, IsAboveTheDockButNeverBelowModalPanels) {
    // The result is one above the Dock, but at least 8. A Dock at 20 gives 21; at 6 it would give
    // 7, which is lifted to 8; at 8 it gives 9, and at -20 it is 8 again.
    EXPECT_EQ(accessibilityPermissionWindowLevel(GetParam().dockWindowLevel), GetParam().permissionLevel);
}

INSTANTIATE_TEST_SUITE_P(DockLevels, PermissionWindowLevelTest,
                         ::testing::Values(LevelCase{"MacDock", 20, 21}, LevelCase{"JustBelowModal", 6, 8},
                                           LevelCase{"OneBelowModal", 7, 8}, LevelCase{"AtModal", 8, 9},
                                           LevelCase{"Normal", 0, 8}, LevelCase{"BelowNormal", -20, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

class PermissionWindowControllerTest : public platform::sim::SimWorldTest {
protected:
    using Controller = ZelmarVekAccessibilityPermissionWindowController;
    using Phase = ZelmarVekAccessibilityPermissionModel::Phase;

    // Builds a controller whose outside effects all land in the fixture's fields. The lambdas
    // capture the fixture, so the controller must not outlive it.
    std::shared_ptr<Controller> make() {
        ZelmarVekAccessibilityPermissionModel::Environment model;
        model.mainExecutor = &executor;
        // Read again at each poll, so a test grants the permission by setting the field and
        // advancing the clock.
        model.isTrusted = [this] { return trusted; };
        model.openSettings = []() -> Expected<void, Error> { return {}; };
        model.sleep = [this](Duration duration) { return sleepFor(clock, duration); };
        Controller::Environment environment;
        environment.mainExecutor = &executor;
        environment.application = host.application.get();
        // An empty value means that the modal state has ended.
        environment.setModalWindow = [this](std::optional<platform::WindowNumber> window) { modal = window; };
        environment.setDockIconRequired = [this](bool required) { dockIcon.push_back(required); };
        // Keeps the controller's event handlers in the fixture, so a test can play what the window
        // system would report. Each new controller replaces the handlers of the one before.
        environment.makeContent = [this](std::shared_ptr<ZelmarVekAccessibilityPermissionModel>,
                                         Controller::Events made) {
            events = std::move(made);
            return std::make_unique<RegisteredPermissionWindowContent>(*host.windowRegistry, host.screens.get());
        };
        return Controller::create(
            ZelmarVekAccessibilityPermissionModel::create(ZelmarVekAccessibilityPermissionPurpose{}, std::move(model)),
            std::move(environment));
    }

    // The controller and the answer are held by shared pointers in the coroutine, so both last
    // until the request has ended, whatever the caller does meanwhile.
    static Task<void> ask(std::shared_ptr<Controller> controller, std::shared_ptr<std::optional<bool>> answer) {
        *answer = co_await Controller::requestPermission(std::move(controller));
    }

    // The answer stays empty while the request is open, which sets it apart from a request that
    // has ended with false.
    std::pair<TaskHandle<void>, std::shared_ptr<std::optional<bool>>> request(std::shared_ptr<Controller> controller) {
        auto answer = std::make_shared<std::optional<bool>>();
        return {spawn(executor, ask(std::move(controller), answer)), answer};
    }

    bool trusted = false;
    std::optional<platform::WindowNumber> modal;
    std::vector<bool> dockIcon;
    Controller::Events events;
};

TEST_F(PermissionWindowControllerTest, ItsWindowStandsAtThePermissionLevelAndIsKnownWhileItLives) {
    EXPECT_EQ(Controller::windowLevel(), 21);
    platform::RegisteredWindow other(*host.windowRegistry, false);
    platform::WindowNumber number = 0;
    {
        // The controller lives in this inner scope while its number is kept outside, so the last
        // check can ask for a window whose controller is gone. The lookup must then give null and
        // not the old pointer.
        const std::shared_ptr<Controller> controller = make();
        number = controller->window().windowNumber();
        EXPECT_EQ(controller->window().level(), 21);
        EXPECT_EQ(Controller::controllerOf(number), controller.get());
        EXPECT_EQ(Controller::controllerOf(other.windowNumber()), nullptr);
    }
    EXPECT_EQ(Controller::controllerOf(number), nullptr);
}

TEST_F(PermissionWindowControllerTest, ContinueWhileTrustedClosesTheModalWindowAndAnswersTrue) {
    const std::shared_ptr<Controller> controller = make();
    auto [task, answer] = request(controller);
    executor.runUntilIdle();
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_EQ(modal, controller->window().windowNumber());
    EXPECT_EQ(dockIcon, (std::vector<bool>{true}));
    EXPECT_EQ(Controller::openControllers(), (std::vector<Controller*>{controller.get()}));

    // The first press finds no permission and opens the settings. The model then polls, and one
    // full interval after trusted is set it reaches the ready phase. The second press, made in
    // that phase, is the one that answers true.
    controller->model().performPrimaryAction();
    executor.runUntilIdle();
    trusted = true;
    clock.advance(ZelmarVekAccessibilityPermissionModel::pollingInterval);
    executor.runUntilIdle();
    ASSERT_EQ(controller->model().phase(), Phase::ready);
    controller->model().performPrimaryAction();
    executor.runUntilIdle();
    EXPECT_EQ(*answer, std::optional(true));
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_EQ(modal, std::nullopt);
    // The Dock icon is asked for once when the window appears and given back once when it closes.
    EXPECT_EQ(dockIcon, (std::vector<bool>{true, false}));
}

TEST_F(PermissionWindowControllerTest, EveryOtherEndAnswersFalse) {
    struct Case {
        const char* name;
        // Ends the request: before the presentation when `early`.
        std::function<void(Controller&, TaskHandle<void>&, Controller::Events&)> end;
        bool early;
    };
    const std::vector<Case> cases = {
        {"Cancel", [](Controller& c, TaskHandle<void>&, Controller::Events&) { c.model().finish(false); }, false},
        {"CloseButton", [](Controller&, TaskHandle<void>&, Controller::Events& e) { e.windowWillClose(); }, false},
        {"CallerCancelledWhileShown", [](Controller&, TaskHandle<void>& t, Controller::Events&) { t.cancel(); }, false},
        {"CallerCancelledBeforeShown", [](Controller&, TaskHandle<void>& t, Controller::Events&) { t.cancel(); }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The record belongs to the fixture and would otherwise carry the calls of the previous
        // case into this one.
        dockIcon.clear();
        const std::shared_ptr<Controller> controller = make();
        auto [task, answer] = request(controller);
        if (test.early) {
            // A single turn starts the request but does not yet present the window, so the
            // cancellation arrives in between.
            executor.runOne();
        } else {
            executor.runUntilIdle();
            ASSERT_TRUE(controller->window().isVisible());
        }
        test.end(*controller, task, events);
        executor.runUntilIdle();
        EXPECT_EQ(*answer, std::optional(false));
        EXPECT_FALSE(controller->window().isVisible());
        EXPECT_EQ(modal, std::nullopt);
        EXPECT_EQ(controller->model().phase(), Phase::finished);
        // A request cancelled before its window appeared must not have touched the Dock icon at
        // all. In the other cases the request for it is matched by a release.
        EXPECT_EQ(dockIcon, test.early ? std::vector<bool>{} : (std::vector<bool>{true, false}));
    }
}

TEST_F(PermissionWindowControllerTest, ALoweredLevelIsRaisedBackOnlyWhileModal) {
    const std::shared_ptr<Controller> controller = make();
    auto [task, answer] = request(controller);
    executor.runUntilIdle();
    controller->window().setLevel(3);
    // The test reports the change itself through the stored handler. While the request is open the
    // controller answers by putting its own level back.
    events.levelChanged();
    EXPECT_EQ(controller->window().level(), Controller::windowLevel());
    controller->model().finish(false);
    executor.runUntilIdle();
    // The same change after the request has ended: the handler still runs, but the level stays at
    // 3.
    controller->window().setLevel(3);
    events.levelChanged();
    EXPECT_EQ(controller->window().level(), 3);
}

} // namespace
} // namespace zelmar
