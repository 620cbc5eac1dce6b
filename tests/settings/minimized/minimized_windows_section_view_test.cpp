/*
 * Drives the minimized windows section through its widgets with a real coordinator behind it. The
 * fixture holds the palette, the two permissions and the outcome of saving; the coordinator reads
 * these through callbacks and writes the palette when it enables the setting, and the view shows
 * the result. Permission requests wait in pending until they are answered. After each action
 * settle() must run, because the effects arrive through the manual executor and the Qt event
 * queue.
 */
#include "settings/minimized/minimized_windows_section_view.h"

#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observed.h"

#include "support/qt/qt_application.h"
#include "support/settings/pending_answers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

class MinimizedWindowsSectionTest : public ::testing::Test {
protected:
    // Whatever the test left waiting ends here, so no continuation is dropped.
    void TearDown() override {
        pending.answerRest(false);
        main.runUntilIdle();
    }
    // The callbacks read the fixture's fields when called, so a test can change a permission or
    // the save result after the view exists.
    MinimizedWindowsSectionTest() {
        PaletteConfiguration made = PaletteConfiguration::makeNew("Palette", Uuid::random());
        made.showsMinimizedWindows = false;
        configuration.set(made);
        ZelmarVekMinimizedWindowsEnableCoordinator::Operations operations;
        operations.screenRecordingAccess = [this] { return screenRecording; };
        operations.accessibilityAccess = [this] { return accessibility; };
        operations.requestScreenRecording = [this] { return wait(); };
        // Drops the callback for going ahead, since these tests give consent through the
        // explanation sheet.
        operations.requireAccessibility = [this](std::function<void()>) { return wait(); };
        operations.saveRequests = [this](const std::vector<MinimizedWindowsEnableRequest>&) { return saves; };
        coordinator = ZelmarVekMinimizedWindowsEnableCoordinator::create(ZelmarVekPermissionsModel::create({}),
                                                                         std::move(operations), {}, main);
        coordinator->start(
            {made.id},
            [this](const Uuid&) {
                // Edits a copy and sets it back, so that the change goes through Observed and
                // reaches the view.
                PaletteConfiguration enabled = configuration.get();
                enabled.showsMinimizedWindows = true;
                configuration.set(enabled);
            },
            [this] { ++detailsShown; }, nullptr);
        view = std::make_unique<MinimizedWindowsSectionView>(
            MinimizedWindowsSectionPalette{[this]() -> const PaletteConfiguration& { return configuration.get(); },
                                           [this](const std::function<void(PaletteConfiguration&)>& change) {
                                               PaletteConfiguration edited = configuration.get();
                                               change(edited);
                                               configuration.set(edited);
                                           }},
            coordinator, [] { return MinimizedWindowAnimation::scale; }, [](std::string_view) {});
        view->show();
        settle();
    }
    // Both permission steps wait on the same list of answers, which is enough here as neither is
    // answered before the end of a test.
    Task<void> wait() { co_await pending.wait(); }
    void settle() {
        // Continuations can post Qt events and events can queue continuations, so one pass over
        // both may leave work behind. The fixed number of turns also keeps this from looping
        // forever.
        for (int turn = 0; turn < 4; ++turn) {
            main.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    Uuid id() const { return configuration.get().id; }

    QApplication& application = test_support::qtApplication();
    ManualExecutor main;
    Observed<PaletteConfiguration> configuration;
    bool screenRecording = false;
    bool accessibility = false;
    bool saves = true;
    int detailsShown = 0;
    test_support::PendingAnswers<bool> pending;
    std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> coordinator;
    // Declared last, so it is destroyed before the coordinator and the configuration that its
    // callbacks read.
    std::unique_ptr<MinimizedWindowsSectionView> view;
};

// Follows one request through refusal to save, a retry, the running permission step and its
// cancellation.
TEST_F(MinimizedWindowsSectionTest, TurningOnExplainsScreenRecordingAndAFailedSaveKeepsTheSheetOpen) {
    view->showToggle()->click();
    settle();
    ASSERT_NE(view->explanation(), nullptr);
    // The click is only a request. The toggle follows the palette, which has not changed yet.
    EXPECT_FALSE(view->showToggle()->isChecked()) << "the section never turns it on itself";
    EXPECT_EQ(view->statusText()->text(), "Minimized windows will be enabled after Screen Recording and "
                                          "Accessibility access are confirmed.");
    EXPECT_EQ(view->firstStatusButton()->text(), "Continue…");

    // The coordinator must not go on with consent that was not stored, so no permission step
    // starts and the sheet stays for another try.
    saves = false;
    view->explanation()->continueButton()->click();
    settle();
    ASSERT_NE(view->explanation(), nullptr) << "kept open";
    EXPECT_EQ(view->explanation()->errorLine()->text(), "The permission request could not be saved. Try again.");
    EXPECT_FALSE(view->errorLine()->isHidden());
    saves = true;
    view->explanation()->continueButton()->click();
    settle();
    EXPECT_EQ(view->explanation(), nullptr);
    EXPECT_TRUE(coordinator->hasRunningTask(id())) << "continued once the sheet closed";
    EXPECT_EQ(detailsShown, 1);
    // The button changes its meaning with the consent: first it leads to the explanation, then to
    // the details.
    EXPECT_EQ(view->firstStatusButton()->text(), "Permission Details…");

    view->cancelButton()->click();
    settle();
    EXPECT_FALSE(coordinator->hasPendingRequest(id()));
    EXPECT_TRUE(view->statusText()->isHidden());
}

TEST_F(MinimizedWindowsSectionTest, WithBothPermissionsTheToggleEnablesAtOnceAndThePickersFollowThePalette) {
    screenRecording = accessibility = true;
    EXPECT_EQ(view->animationPicker()->currentText(), "Scale Effect") << "the Dock's effect by default";
    view->showToggle()->click();
    settle();
    EXPECT_EQ(view->explanation(), nullptr);
    EXPECT_TRUE(view->showToggle()->isChecked());
    EXPECT_FALSE(view->animateToggle()->isHidden());
    // The row is hidden by its parent, so the picker itself is not what to check.
    EXPECT_TRUE(view->sectionPicker()->parentWidget()->isHidden()) << "one section only";

    // Choosing the entry that is already shown must still write it, or the palette would go on
    // following the Dock's effect.
    ASSERT_TRUE(view->animationPicker()->choose(static_cast<int>(MinimizedWindowAnimation::scale)));
    EXPECT_EQ(configuration.get().minimizedWindowAnimation, MinimizedWindowAnimation::scale) << "stored explicitly";

    PaletteConfiguration divided = configuration.get();
    // One divider makes two sections. The stored 7 lies past them and is shown as the second.
    divided.items.push_back(PaletteItem::makeDivider(Uuid::random()));
    divided.minimizedWindowSection = 7;
    configuration.set(divided);
    settle();
    EXPECT_FALSE(view->sectionPicker()->parentWidget()->isHidden());
    EXPECT_EQ(view->sectionPicker()->listedTitles(), (QStringList{"Section 1", "Section 2"}));
    EXPECT_EQ(view->sectionPicker()->currentText(), "Section 2") << "a stored number past the end shows the last";

    accessibility = false;
    // Changing the field tells nobody; the coordinator reads the permissions again here.
    coordinator->refreshPermissions();
    settle();
    EXPECT_EQ(view->statusText()->text(),
              "Minimized windows are suspended until Screen Recording and Accessibility access are restored.");
    // Turning the setting off needs no permission, so it works while the windows are suspended.
    view->showToggle()->click();
    settle();
    EXPECT_FALSE(configuration.get().showsMinimizedWindows);
}

} // namespace
} // namespace zelmar::settings
