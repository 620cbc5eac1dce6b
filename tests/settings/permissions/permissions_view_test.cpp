/*
 * Exercises the permissions row and its details sheet as real Qt widgets on top of a real model
 * whose operations wait for answers given by the test. Clicks and changes of the shared shown flag
 * go in, settle() lets coroutines and Qt events run, and the test then reads labels, hidden flags
 * and disabled reasons. Because answers and clock time move only when a test says so, the states
 * in between, such as a running request or a late spinner, can be held still and inspected.
 */
#include "settings/permissions/permissions_view.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observed.h"

#include "support/qt/qt_application.h"
#include "support/settings/pending_answers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

using Permission = ZelmarVekPermission;
using Status = ZelmarVekPermissionStatus;

// Owns the model, executor, clock and pending answers that the widgets use. A test's row is a
// local variable, so it is destroyed before TearDown ends the waiting operations.
class PermissionsViewTest : public ::testing::Test {
protected:
    // Whatever the test left waiting ends here, so no continuation is dropped.
    void TearDown() override {
        statuses.answerRest({});
        answers.answerRest(Status::notGranted);
        main.runUntilIdle();
    }
    PermissionsViewTest() {
        ZelmarVekPermissionsModel::Operations operations;
        operations.readStatuses = [this](bool launch) {
            reads.push_back(launch);
            // The read stays suspended until a test answers it, which keeps the model refreshing
            // for as long as the test needs.
            return statuses.wait();
        };
        operations.requestAutomationPermission = [this](Permission) { return answers.wait(); };
        operations.requestScreenRecordingPermission = [this] { return answers.wait(); };
        operations.openURL = [](const std::string&) { return true; };
        model = ZelmarVekPermissionsModel::create(std::move(operations));
    }
    PermissionsViewServices services() {
        // The last callback reads room at the time of the call, so a test can change the available
        // height between two openings of the sheet. An empty value sets no limit.
        return {model,
                &main,
                &clock,
                {26, 6, 0},
                [](std::string_view) {},
                [this](QWidget&) -> std::optional<double> { return room; }};
    }
    // The sheet's presentation is bound to shown in both directions: the row can set it when the
    // button is clicked, and a test can set it to open the sheet without a click.
    std::unique_ptr<PermissionsRowView> makeRow() {
        auto row = std::make_unique<PermissionsRowView>(
            services(),
            PermissionsRowView::Presentation{[this] { return shown.get(); }, [this](bool on) { shown.set(on); }},
            [this] { ++dismissals; });
        row->show();
        settle();
        return row;
    }
    // Coroutines may change widgets, and Qt events may start coroutines, so both are drained in
    // turn several times.
    void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            main.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    // Answers the newest read: with two reads begun, index 1. At least one must have begun, since
    // count() - 1 would wrap around at zero.
    void answerRead(ZelmarVekPermissionStatuses value) {
        statuses.answer(statuses.count() - 1, std::move(value));
        settle();
    }

    QApplication& application = test_support::qtApplication();
    ManualExecutor main;
    ManualClock clock;
    test_support::PendingAnswers<ZelmarVekPermissionStatuses> statuses;
    test_support::PendingAnswers<Status> answers;
    std::vector<bool> reads;
    std::shared_ptr<ZelmarVekPermissionsModel> model;
    Observed<bool> shown{false};
    int dismissals = 0;
    std::optional<double> room;
};

TEST_F(PermissionsViewTest, TheRowSummarizesAndItsDetailsSheetShowsEachPermissionsState) {
    std::unique_ptr<PermissionsRowView> row = makeRow();
    EXPECT_EQ(row->summaryText()->text(), "Checking permissions…");
    EXPECT_EQ(reads, std::vector<bool>{false}) << "the row refreshes without launching when shown";
    answerRead({{Permission::accessibility, Status::granted},
                {Permission::finderAutomation, Status::notGranted},
                {Permission::shortcutsAutomation, Status::unavailable},
                {Permission::screenRecording, Status::granted}});
    // One unavailable permission decides the summary, even though two others are granted and one
    // is refused.
    EXPECT_EQ(row->summaryText()->text(), "Some permissions could not be checked");

    row->detailsButton()->click();
    settle();
    ASSERT_NE(row->sheet(), nullptr);
    EXPECT_TRUE(shown.get());
    EXPECT_EQ(reads, (std::vector<bool>{false, true})) << "opening the sheet refreshes with launching";
    PermissionsSheet& sheet = *row->sheet();
    // Ends the read that opening the sheet began, using the values already held, so the rows below
    // are checked with no refresh in flight.
    answerRead(*model->statuses());
    const struct {
        Permission permission;
        QString status;
        bool instructions;
        bool note;
        bool allow;
    } cases[] = {
        {Permission::accessibility, "Granted", false, false, false},
        {Permission::finderAutomation, "Not granted", true, false, true},
        {Permission::shortcutsAutomation, "Unable to determine", true, true, true},
    };
    // isHidden() reports whether the widget itself was hidden, so the result does not depend on
    // whether its parents are on screen.
    for (const auto& c : cases) {
        PermissionDetailsRow& details = sheet.row(c.permission);
        EXPECT_EQ(details.statusText()->text(), c.status);
        EXPECT_EQ(!details.instructions()->isHidden(), c.instructions) << c.status.toStdString();
        EXPECT_EQ(!details.unavailableNote()->isHidden(), c.note) << c.status.toStdString();
        EXPECT_EQ(!details.allowButton()->isHidden(), c.allow) << c.status.toStdString();
    }

    sheet.row(Permission::finderAutomation).allowButton()->click();
    settle();
    EXPECT_EQ(sheet.row(Permission::finderAutomation).statusText()->text(), "Requesting…");
    // One running request blocks the buttons of the other rows too; once it is answered, their
    // disabled reason goes away.
    EXPECT_EQ(ui::disabledControlReason(*sheet.row(Permission::shortcutsAutomation).allowButton()),
              "A permission request is in progress");
    answers.answer(0, Status::granted);
    settle();
    EXPECT_EQ(sheet.row(Permission::finderAutomation).statusText()->text(), "Granted");
    EXPECT_FALSE(ui::disabledControlReason(*sheet.row(Permission::shortcutsAutomation).allowButton()).has_value());

    sheet.doneButton()->click();
    settle();
    EXPECT_FALSE(shown.get());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(row->sheet(), nullptr);
}

TEST_F(PermissionsViewTest, TheRefreshSpinnerShowsOnlyAfterThreeQuartersOfASecond) {
    std::unique_ptr<PermissionsRowView> row = makeRow();
    answerRead({});
    // Opening the sheet begins a second read, which stays unanswered while the clock moves.
    shown.set(true);
    settle();
    ASSERT_NE(row->sheet(), nullptr);
    PermissionsSheet& sheet = *row->sheet();
    // The button is disabled at once; the delay applies to the spinner alone.
    EXPECT_EQ(ui::disabledControlReason(*sheet.refreshButton()), "Permissions are being checked");
    // 700 ms lies below the 750 ms limit, and the further 100 ms bring the total to 800, just past
    // it.
    clock.advance(std::chrono::milliseconds(700), main);
    settle();
    EXPECT_TRUE(sheet.refreshSpinner()->isHidden());
    clock.advance(std::chrono::milliseconds(100), main);
    settle();
    EXPECT_FALSE(sheet.refreshSpinner()->isHidden());
    answerRead({});
    EXPECT_TRUE(sheet.refreshSpinner()->isHidden()) << "gone as soon as the refresh ends";
    EXPECT_FALSE(ui::disabledControlReason(*sheet.refreshButton()).has_value());
}

TEST_F(PermissionsViewTest, AParentLowOnTheScreenShrinksTheListButNeverTheSheetsFixedPart) {
    std::unique_ptr<PermissionsRowView> row = makeRow();
    answerRead({});
    // The first pass has no limit and gets the natural height. The second offers 40, less than the
    // fixed part, so the list gives up its whole height and the sheet keeps its minimum.
    for (const std::optional<double> available : {std::optional<double>(), std::optional<double>(40.0)}) {
        // The room is set before the sheet opens, so it already holds when the new sheet is sized.
        room = available;
        shown.set(true);
        settle();
        ASSERT_NE(row->sheet(), nullptr);
        PermissionsSheet& sheet = *row->sheet();
        sheet.refreshContent();
        const PermissionSheetSizing sizing = sheet.sizing();
        EXPECT_GT(sizing.minimumHeight, 100) << "title, introduction and buttons";
        const double natural = sizing.minimumHeight + sizing.listHeight;
        // Widget heights are whole pixels and are rounded up, so a computed 412.3 would become 413
        // and cut nothing off.
        EXPECT_EQ(sheet.height(), static_cast<int>(std::ceil(available ? sizing.minimumHeight : natural)));
        // Closes the sheet so that the next pass opens a new one. The reads begun by these
        // openings are left for TearDown to answer.
        sheet.doneButton()->click();
        settle();
    }
}

} // namespace
} // namespace zelmar::settings
