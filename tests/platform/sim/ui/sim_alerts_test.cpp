/*
 * Runs alerts against a simulated user whose answers are given beforehand as button indexes. Modal
 * alerts return their response at once, while sheets hand it to a callback when the main executor
 * runs. Every alert shown is also recorded with its response and sheet parent.
 */
#include "platform/sim/ui/world_user_interface.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

using SimAlertsTest = SimWorldTest;

Alert threeButtons() {
    return Alert{AlertStyle::warning,
                 "Reserve space?",
                 "The Dock becomes inaccessible.",
                 {"Reserve", "Cancel", "Help"},
                 std::nullopt};
}

TEST_F(SimAlertsTest, TheModalResponseIsAThousandPlusTheButtonsIndex) {
    struct Case {
        std::optional<std::size_t> answer;
        ModalResponse expected;
    };
    // Index 1 gives 1000 + 1 = 1001. No scripted answer counts as the first button, and index 3
    // lies past the three buttons, 0 to 2, so the response is an abort.
    const Case cases[] = {
        {std::nullopt, 1000}, {0, 1000}, {1, 1001}, {2, 1002}, {3, kModalResponseAbort},
    };
    for (const Case& c : cases) {
        if (c.answer) {
            world->ui().answerAlert(*c.answer);
        }
        EXPECT_EQ(host.alerts->runModal(threeButtons()), c.expected) << c.answer.value_or(99);
    }
    ASSERT_EQ(world->ui().shownAlerts().size(), std::size(cases));
    EXPECT_EQ(world->ui().shownAlerts()[2].alert.buttons, threeButtons().buttons);
    // The record at 2 belongs to the third case, the one answered with button 1.
    EXPECT_EQ(world->ui().shownAlerts()[2].response, 1001);
    EXPECT_FALSE(world->ui().shownAlerts()[2].sheetParent.has_value());
}

TEST_F(SimAlertsTest, AnAlertWithoutButtonsHasOK) {
    Alert alert;
    alert.messageText = "Done";
    EXPECT_EQ(alert.shownButtons(), std::vector<std::string>{"OK"});
    // Index 1 is out of range when OK is the sole button, hence the abort. That answer is then
    // used up, and the second run falls back to the first button.
    world->ui().answerAlert(1);
    EXPECT_EQ(host.alerts->runModal(alert), kModalResponseAbort);
    EXPECT_EQ(host.alerts->runModal(alert), kAlertFirstButtonReturn);
}

TEST_F(SimAlertsTest, ASheetAnswersAtTheNextTurn) {
    std::vector<ModalResponse> responses;
    world->ui().answerAlert(2);
    // The callback refers to the local list, so the executor has to be drained before the test
    // returns.
    host.alerts->beginSheet(threeButtons(), 412, [&](ModalResponse response) { responses.push_back(response); });
    EXPECT_TRUE(responses.empty());
    executor.runUntilIdle();
    EXPECT_EQ(responses, std::vector<ModalResponse>{1002});
    EXPECT_EQ(world->ui().shownAlerts().back().sheetParent, 412u);
}

} // namespace
} // namespace zelmar::platform::sim
