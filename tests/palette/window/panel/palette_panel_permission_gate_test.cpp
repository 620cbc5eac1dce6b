// While the Accessibility permission window is the application's modal window, palettes pass no
// event on and bring that window forward when pressed; otherwise they behave as always.

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "dock/permission/window/registered_permission_window_content.h"

#include "support/palette/window/palette_window_controller_fixture.h"

#include "platform/sim/apps/sim_application.h"
#include "platform/windows/registered_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelmar::testing {
namespace {

// A point on the palette's background, inside its interaction frame.
constexpr Point kOnPalette{700, 40};

// Puts counters on each way an event can have an effect in a palette, next to a permission window
// that is on screen but not yet modal. A test makes it modal with runPermissionModally, clicks or
// moves on the palette, and reads the counters: zeros mean that the panel swallowed the event
// before its own code or its content saw it.
class PalettePanelPermissionGateTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        // Has to be set before show, because the factory copies the handler into the services when
        // it runs.
        restoreMoveWindows = [this] { ++moveWindowRestorations; };
        show(plainPalette(), [this](std::shared_ptr<PaletteModel> model, DisplaySnapshot screen) {
            PaletteWindowControllerServices withRestore = services();
            withRestore.restoreMoveWindows = restoreMoveWindows;
            return makePaletteWindowControllerFactory(withRestore)(std::move(model), std::move(screen));
        });
        PalettePanel& panel = controller->panel();
        // This handler and the plain click handler are replaced outright, unlike the two wrapped
        // below.
        panel.onMouseDown = [this] { ++mouseDowns; };
        controller->onPlainClick = [this] {
            ++plainClicks;
            // Answering true means that the window takes the click.
            return true;
        };
        // The capture copies the earlier handler before the assignment replaces it, so the wrapper
        // counts the event and then passes it to the real content. Reading panel.sendToContent
        // inside the body would call the wrapper itself without end.
        panel.sendToContent = [this, content = panel.sendToContent](const platform::InputEvent& event) {
            ++eventsToContent;
            content(event);
        };
        PaletteHostingView& view = controller->hostingView();
        // Wrapped in the same way, so the view's own handling of the pointer still runs.
        view.onPointerInsideChanged = [this, inside = view.onPointerInsideChanged](bool isInside) {
            ++pointerInsideChanges;
            inside(isInside);
        };
        permission = makePermissionWindow();
        // The frame spans y 400 to 600, well away from kOnPalette at y 40, so a click on the
        // palette cannot land on the permission window by accident.
        permission->window().setFrame(Rect(500, 400, 460, 200));
        permission->window().orderFront();
    }

    // Builds a real controller and model over simulated surroundings. The permission reads as not
    // granted, and opening the settings succeeds without doing anything.
    std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController> makePermissionWindow() {
        using Controller = ZelmarVekAccessibilityPermissionWindowController;
        ZelmarVekAccessibilityPermissionModel::Environment model;
        model.mainExecutor = &main_;
        model.isTrusted = [] { return false; };
        model.openSettings = []() -> Expected<void, Error> { return {}; };
        Controller::Environment environment;
        environment.mainExecutor = &main_;
        environment.application = host.application.get();
        // The controller's own requests for modality go nowhere, so the application's modal window
        // changes just when a test sets it.
        environment.setModalWindow = [](std::optional<platform::WindowNumber>) {};
        environment.setDockIconRequired = [](bool) {};
        // The content ignores the model and the events. It supplies a window registered with the
        // host, which gives it a number that the simulated window server and application can refer
        // to.
        environment.makeContent = [this](std::shared_ptr<ZelmarVekAccessibilityPermissionModel>, Controller::Events) {
            return std::make_unique<RegisteredPermissionWindowContent>(*host.windowRegistry, host.screens.get());
        };
        return Controller::create(
            ZelmarVekAccessibilityPermissionModel::create(ZelmarVekAccessibilityPermissionPurpose{}, std::move(model)),
            std::move(environment));
    }

    // Ends modality before the base fixture takes the palette down, so that no teardown step runs
    // against a modal window left by the test.
    void TearDown() override {
        application().setModalWindow(std::nullopt);
        PaletteWindowControllerTest::TearDown();
    }

    platform::sim::SimApplication& application() {
        // The cast is unchecked, so the host must have been built with the simulated application.
        return static_cast<platform::sim::SimApplication&>(*host.application);
    }
    void runPermissionModally() { application().setModalWindow(permission->window().windowNumber()); }
    void click(Point point, int button = platform::MouseButton::left) {
        world->input().click(point, button);
        // Work that the click posted to the main executor has to run before the counters are read.
        main_.runUntilIdle();
    }

    std::function<void()> restoreMoveWindows;
    std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController> permission;
    int mouseDowns = 0;
    int plainClicks = 0;
    int moveWindowRestorations = 0;
    int eventsToContent = 0;
    int pointerInsideChanges = 0;
};

// The baseline for the tests below: with the same click and no modal window, each counter moves.
// Without it, the zeros expected later could come from counters that were never connected.
TEST_F(PalettePanelPermissionGateTest, WithoutAModalPermissionWindowAClickReachesThePalette) {
    EXPECT_FALSE(controller->panel().worksWhenModal());
    click(kOnPalette);
    EXPECT_EQ(mouseDowns, 1);
    EXPECT_EQ(plainClicks, 1);
    EXPECT_EQ(moveWindowRestorations, 1);
    // A click is at least a press and a release; a lower bound leaves room for pointer motion sent
    // along with them.
    EXPECT_GE(eventsToContent, 2);
}

// The gate depends on which window is modal, not on there being one. Another window's number
// leaves worksWhenModal false and the panel handles the click as usual.
TEST_F(PalettePanelPermissionGateTest, AnotherModalWindowLeavesThePaletteAlone) {
    platform::RegisteredWindow alert(*host.windowRegistry, false);
    application().setModalWindow(alert.windowNumber());
    EXPECT_FALSE(controller->panel().worksWhenModal());
    click(kOnPalette);
    EXPECT_EQ(mouseDowns, 1);
    EXPECT_EQ(plainClicks, 1);
}

TEST_F(PalettePanelPermissionGateTest, AClickWhileThePermissionWindowIsModalReachesNoPaletteCode) {
    runPermissionModally();
    // The panel has to work during modality to get the press at all, since that press is what
    // raises the permission window. Swallowing it afterwards is the panel's own job.
    EXPECT_TRUE(controller->panel().worksWhenModal());
    click(kOnPalette);
    EXPECT_EQ(mouseDowns, 0);
    EXPECT_EQ(plainClicks, 0);
    EXPECT_EQ(moveWindowRestorations, 0);
    EXPECT_EQ(eventsToContent, 0);
}

TEST_F(PalettePanelPermissionGateTest, PointerMotionOverThePaletteIsSwallowedWhileThePermissionWindowIsModal) {
    runPermissionModally();
    moveTo(Point(650, 30));
    moveTo(kOnPalette);
    EXPECT_EQ(eventsToContent, 0);
    EXPECT_EQ(pointerInsideChanges, 0);
    // Moving to the same point again after modality ends shows that the gate held the events back,
    // not the position. The pointer entering also counts as a change now, because the swallowed
    // motion left the inside state untouched.
    application().setModalWindow(std::nullopt);
    moveTo(Point(650, 30));
    EXPECT_GE(eventsToContent, 1);
    EXPECT_GE(pointerInsideChanges, 1);
}

// Left, right and other buttons alike.
class PermissionRaiseTest : public PalettePanelPermissionGateTest, public ::testing::WithParamInterface<int> {};

// Starts from the worst position, lowered and covered, and expects one press to restore level,
// order, key window and active application together, while the palette's own click handling stays
// silent.
TEST_P(PermissionRaiseTest, APressOnAPaletteBringsThePermissionWindowForwardAtItsLevel) {
    platform::OwnWindow& window = permission->window();
    // Something lowered the permission window and another application came in front of it.
    window.setLevel(0);
    const platform::WindowNumber other = openForeignWindow(Rect(500, 400, 460, 200));
    // Confirms that the foreign window really covers the permission window at this point;
    // otherwise the same query after the click would prove nothing.
    ASSERT_EQ(host.windowServer->windowNumberAt(Point(700, 500)), other);
    runPermissionModally();
    // Drops calls recorded during setup, so that the count of activations below covers the click
    // alone.
    world->calls().clear();
    click(kOnPalette, GetParam());
    EXPECT_EQ(window.level(), ZelmarVekAccessibilityPermissionWindowController::windowLevel());
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(700, 500)), window.windowNumber());
    EXPECT_EQ(world->input().keyWindow(), window.windowNumber());
    EXPECT_TRUE(host.application->isActive());
    const auto activations = world->calls().named("Application.activate");
    ASSERT_EQ(activations.size(), 1U);
    EXPECT_EQ(activations.front().arguments, std::vector<std::string>{"ignoringOtherApps"});
    EXPECT_EQ(mouseDowns, 0);
    EXPECT_EQ(plainClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PermissionRaiseTest,
                         ::testing::Values(platform::MouseButton::left, platform::MouseButton::right,
                                           platform::MouseButton::middle));

} // namespace
} // namespace zelmar::testing
