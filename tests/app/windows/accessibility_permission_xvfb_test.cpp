// The program on a real X server (Xvfb) whose simulated Mac has not granted Accessibility: choosing
// "On This Display" in the editor's Apps tab opens the permission window titled for the scope and
// leaves the scope as it was; "Open System Settings" opens the simulated Accessibility pane, where
// the user's grant turns the button into "Continue" within the window's polling time; choosing it
// with the pointer closes the window and applies the scope. The X server's pointer and keyboard
// act as the user. Skipped on the offscreen platform; ctest runs it under xvfb-run.

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/app/permission_windows.h"

#include "editor/sections/apps/apps_tab.h"
#include "palette_model/palette_model.h"
#include "platform/sim/system/permissions/world_permissions.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class AccessibilityPermissionXvfbTest : public EditorProgramXvfbTest {
protected:
    AccessibilityPermissionXvfbTest() {
        includesRunningApplications = true;
        // Nothing else of it needs Accessibility, so that only the scope asks.
        adjustSeededPalette = [](PaletteConfiguration& palette) {
            palette.showsRunningApplicationNotificationBadges = false;
            palette.showsHandoffActivities = false;
        };
    }

    platform::sim::WorldPermissions& permissions() { return program->appHost()->world().permissions(); }

    // The permission window's primary button on screen.
    static QPushButton* primaryButton(ZelmarVekAccessibilityPermissionWindowController& window) {
        auto* panel = dynamic_cast<platform::qt::Panel*>(&window.window());
        if (panel == nullptr) {
            return nullptr;
        }
        for (QPushButton* button : panel->widget().findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(AccessibilityPermissionXvfbTest, AWindowScopeAsksFirstAndAppliesOnceTheGrantIsContinued) {
    // The user never granted Accessibility; nothing in the saved palette needs it at start.
    permissions().setGranted(platform::sim::Permission::accessibility, false);
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";
    ASSERT_EQ(test_support::frontPermissionWindow(), nullptr)
        << test_support::frontPermissionWindow()->model().purpose().title();

    ASSERT_NO_FATAL_FAILURE(chooseTab("apps"));
    editor::AppsTab* apps = nullptr;
    ASSERT_TRUE(runUntil([&] {
        apps = inEditor<editor::AppsTab>();
        return apps && apps->displayScopePicker()->isVisible() && apps->displayScopePicker()->isEnabled();
    })) << "no display scope to choose";
    ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*apps->displayScopePicker(), "On This Display"));

    ZelmarVekAccessibilityPermissionWindowController* permission = nullptr;
    ASSERT_TRUE(runUntil([&] {
        permission = test_support::frontPermissionWindow();
        return permission && permission->window().state().isVisible;
    })) << "choosing the scope opens no permission window";
    EXPECT_EQ(permission->model().purpose().title(), "Show Apps on This Display");
    EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::openControllers().size(), 1U);
    QPushButton* primary = primaryButton(*permission);
    ASSERT_NE(primary, nullptr);
    ASSERT_TRUE(runUntil([&] { return primary->isVisible(); })) << "the permission window is not on screen";
    EXPECT_EQ(primary->text(), "Open System Settings");
    EXPECT_EQ(model->configuration().runningApplicationDisplayScope, RunningApplicationDisplayScope::all);

    clickWidget(*primary);
    ASSERT_TRUE(runUntil([&] { return !permissions().openedPanes().empty(); })) << "System Settings never opened";
    EXPECT_EQ(permissions().openedPanes().back(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(primary->text(), "Open System Settings") << "nothing is granted yet";

    // The user ticks the box in the simulated pane; the window sees it at its next poll.
    permissions().userChanges(platform::sim::Permission::accessibility, platform::sim::PermissionState::granted,
                              std::chrono::seconds(1));
    ASSERT_TRUE(runUntil([&] { return primary->text() == "Continue"; }, std::chrono::milliseconds(100)))
        << "the grant never turns the button into Continue";
    EXPECT_EQ(model->configuration().runningApplicationDisplayScope, RunningApplicationDisplayScope::all)
        << "the scope waits for Continue";

    clickWidget(*primary);
    ASSERT_TRUE(runUntil([&] { return test_support::frontPermissionWindow() == nullptr; }))
        << "Continue does not close the permission window";
    ASSERT_TRUE(runUntil([&] {
        return model->configuration().runningApplicationDisplayScope == RunningApplicationDisplayScope::onThisDisplay;
    })) << "Continue does not apply the scope";
    EXPECT_TRUE(runUntil([&] {
        return apps->displayScopePicker()->currentValue() ==
               static_cast<int>(RunningApplicationDisplayScope::onThisDisplay);
    })) << "the picker does not show the applied scope";
}

} // namespace
} // namespace zelmar::app
