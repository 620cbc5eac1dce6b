/*
 * Drives the picker view with hand-run time and a hand-run executor, so that a save can be stopped
 * halfway and looked at. Inputs are pushed in as a whole through setInputs, and the view answers
 * through three callbacks: refresh, select and loadIcon. Choosing a shortcut starts the select
 * task; a true answer accepts the dialog and a false one keeps it open with a failure line. The
 * fixture records what each callback was asked for and decides the answers.
 */
#include "editor/sheets/shortcut_picker_view.h"

#include "editor/widgets/menu_picker.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/foundation/log_contains.h"
#include "support/qt/qt_application.h"
#include "ui/views/disabled_reasons.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

constexpr Duration kDelay = std::chrono::seconds(1);

// Records the choice before it sleeps, so a save still under way already counts as asked for. The
// shortcut is taken by value because a coroutine keeps its own copy of such a parameter across the
// suspension.
Task<bool> saveLater(Clock* clock, std::vector<std::string>* chosen, ShortcutReference shortcut, bool answer) {
    chosen->push_back(shortcut.id);
    co_await sleepFor(*clock, kDelay);
    co_return answer;
}

// Answers without waiting for the clock, so running the executor is enough to finish a load.
Task<std::optional<Bytes>> artworkNow(std::vector<std::string>* asked, std::string shortcutID,
                                      std::optional<Bytes> answer) {
    asked->push_back(std::move(shortcutID));
    co_return answer;
}

class ShortcutPickerViewTest : public ::testing::Test {
protected:
    void SetUp() override { (void)test_support::qtApplication(); }

    std::unique_ptr<ShortcutPickerView> make(bool isReplacing = false) {
        ShortcutPickerActions actions;
        actions.refresh = [this] { ++refreshes; };
        actions.select = [this](ShortcutReference shortcut) {
            // The answer is read when a save starts, so a test has to set saveAnswer before it
            // confirms a choice.
            return saveLater(&clock, &chosen, std::move(shortcut), saveAnswer);
        };
        actions.loadIcon = [this](std::string shortcutID) {
            return artworkNow(&artworkAsked, std::move(shortcutID), artworkAnswer);
        };
        return std::make_unique<ShortcutPickerView>(isReplacing, std::move(actions), main);
    }
    // The order matters: the first run takes the save as far as its sleep, the advance then ends
    // that sleep, and the second run delivers the answer. Were the clock moved first, the sleep
    // would begin afterwards and still be waiting at the end.
    void pass() {
        main.runUntilIdle();
        clock.advance(kDelay);
        main.runUntilIdle();
    }
    static ShortcutPickerInputs library(bool isLoading = false) {
        return {{{"S1", "Café Order", "Food"}, {"S2", "Morning", std::nullopt}}, isLoading, std::nullopt, 0};
    }

    ManualExecutor main;
    ManualClock clock;
    LogCapture logs;
    bool saveAnswer = true;
    std::optional<Bytes> artworkAnswer;
    std::vector<std::string> chosen;
    std::vector<std::string> artworkAsked;
    int refreshes = 0;
};

TEST_F(ShortcutPickerViewTest, TitlesFollowTheRequestsForm) {
    EXPECT_EQ(make(false)->title()->text(), "Add Shortcut");
    const std::unique_ptr<ShortcutPickerView> replacing = make(true);
    EXPECT_EQ(replacing->title()->text(), "Choose Another Shortcut");
    EXPECT_EQ(replacing->confirmButton()->text(), "Choose Shortcut");
}

TEST_F(ShortcutPickerViewTest, OverlayAndReasonsFollowLoadingErrorsAndMatches) {
    const std::unique_ptr<ShortcutPickerView> view = make();
    // An empty library that is loading shows the overlay, and both buttons give the same reason.
    view->setInputs({{}, true, std::nullopt, 0});
    EXPECT_EQ(view->overlay()->text(), "Loading Shortcuts\u2026");
    EXPECT_EQ(ui::disabledControlReason(*view->refreshButton()), "The shortcut library is loading");
    EXPECT_EQ(ui::disabledControlReason(*view->confirmButton()), "The shortcut library is loading");

    view->setInputs({{}, false, std::string("Shortcuts is not installed."), 0});
    EXPECT_EQ(view->overlay()->text(), "Shortcuts Unavailable\nTry refreshing the library.");
    EXPECT_EQ(view->errorLine()->text(), "Shortcuts is not installed.");
    EXPECT_TRUE(ui::isControlEnabled(*view->refreshButton()));
    view->refreshButton()->click();
    EXPECT_EQ(refreshes, 1);

    view->setInputs(library(true));
    // Asks isHidden and not isVisible, because the view is never shown here and Qt calls a child
    // of an unshown parent invisible regardless of its own state.
    EXPECT_TRUE(view->overlay()->isHidden()) << "a reload keeps the list shown";
    EXPECT_EQ(view->list()->count(), 2);
    view->setInputs(library());
    EXPECT_EQ(ui::disabledControlReason(*view->confirmButton()), "Select a shortcut first");
    view->list()->item(1)->setSelected(true);
    EXPECT_TRUE(ui::isControlEnabled(*view->confirmButton()));
}

TEST_F(ShortcutPickerViewTest, ASaveThatFailsKeepsTheSheetOpenAndIgnoresChoicesMeanwhile) {
    const std::unique_ptr<ShortcutPickerView> view = make();
    view->setInputs(library());
    saveAnswer = false;
    view->list()->item(0)->setSelected(true);
    view->confirmButton()->click();
    // Runs the save up to its sleep; the clock has not moved, so the view stays in the middle of
    // saving for the checks that follow.
    main.runUntilIdle();
    EXPECT_TRUE(view->isSelecting());
    EXPECT_EQ(ui::disabledControlReason(*view->confirmButton()), "The selected shortcut is being saved");
    // Emits the list's signal directly, which leaves the selection on row 0. The same emission
    // after the failed save must therefore take its shortcut from the row in the signal and not
    // from the selection.
    Q_EMIT view->list()->itemDoubleClicked(view->list()->item(1));
    pass();
    EXPECT_EQ(chosen, std::vector<std::string>{"S1"}) << "a double click during a save is ignored";
    EXPECT_TRUE(view->saveFailed());
    EXPECT_FALSE(view->saveFailureLine()->isHidden());
    EXPECT_EQ(view->saveFailureLine()->text(),
              "This palette item is no longer available. Close this sheet and try again.");

    saveAnswer = true;
    // A new attempt is possible after a failure, and this time the true answer closes the dialog.
    Q_EMIT view->list()->itemDoubleClicked(view->list()->item(1));
    pass();
    EXPECT_EQ(chosen, (std::vector<std::string>{"S1", "S2"})) << "a double click takes its own row";
    EXPECT_EQ(view->result(), QDialog::Accepted);
}

TEST_F(ShortcutPickerViewTest, ClosingDuringASaveShowsNothingMoreOfIt) {
    const std::unique_ptr<ShortcutPickerView> view = make();
    view->setInputs(library());
    saveAnswer = false;
    view->choose({"S1", "Café Order", "Food"});
    main.runUntilIdle();
    // The save is asleep when the dialog is rejected, and its false answer arrives only during the
    // pass below; it must no longer mark the view as failed.
    view->reject();
    pass();
    EXPECT_FALSE(view->saveFailed());
}

TEST_F(ShortcutPickerViewTest, ArtworkLoadsAgainOnANewRevisionAndUndecodableArtworkIsLogged) {
    const std::unique_ptr<ShortcutPickerView> view = make();
    view->resize(480, 460);
    // These three bytes do not decode as an image, so the load itself succeeds and the decoding
    // step is what logs the error.
    artworkAnswer = Bytes{1, 2, 3};
    view->setInputs(library());
    main.runUntilIdle();
    EXPECT_EQ(artworkAsked, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_TRUE(test_support::logContains(logs, "Could not decode picker artwork for shortcut S1"));
    ShortcutPickerInputs next = library();
    // Only the revision differs from the earlier inputs, and that alone makes the view ask again
    // for both shortcuts: two requests before and two now make four.
    next.artworkRevision = 1;
    view->setInputs(next);
    main.runUntilIdle();
    EXPECT_EQ(artworkAsked.size(), 4U);
}

} // namespace
} // namespace zelmar::editor
