/*
 * Checks the controller behind the login item switch against a fake system service. A test sets
 * the status, failure or refusal that the fake will give, acts through setEnabled() or refresh(),
 * and then reads the controller, the fake's list of calls and the captured log. The controller
 * shows the status the system reports, not the value that was asked for.
 */
#include "settings/login/login_item_controller.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

#include "support/settings/fake_login_items.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar::settings {
namespace {

using test_support::FakeLoginItems;

class LoginItemControllerTest : public ::testing::Test {
protected:
    // Counts the changes of what the switch and the error line show.
    void observe() {
        // What the first function reads is what gets tracked. The second counts the change and
        // tracks anew, so later changes are counted too.
        tracking = withObservationTracking(
            [&] {
                (void)controller.isEnabled();
                (void)controller.lastErrorDescription();
            },
            [&] {
                ++redraws;
                observe();
            });
    }

    LogCapture log;
    FakeLoginItems system;
    LoginItemController controller{system};
    int redraws = 0;
    // Declared last and so destroyed first, while the controller and the counter used by its
    // callbacks still exist.
    ObservationHandle tracking;
};

TEST_F(LoginItemControllerTest, OnlyTheEnabledStatusCountsAndAnEqualValueRedrawsNothing) {
    EXPECT_FALSE(controller.isEnabled()) << "nothing is read at creation";
    observe();
    for (const auto status : {platform::LoginItemStatus::requiresApproval, platform::LoginItemStatus::notFound,
                              platform::LoginItemStatus::notRegistered}) {
        // The status the fake takes on after a successful registration. Registering can succeed
        // without the item being enabled, for instance when approval is still required.
        system.afterRegistering = status;
        controller.setEnabled(true);
        EXPECT_FALSE(controller.isEnabled()) << static_cast<int>(status);
        EXPECT_EQ(controller.lastErrorDescription(), std::nullopt);
    }
    // Three attempts went from off to off, and the error line stayed empty as well.
    EXPECT_EQ(redraws, 0);
    system.afterRegistering = platform::LoginItemStatus::enabled;
    controller.setEnabled(true);
    EXPECT_TRUE(controller.isEnabled());
    EXPECT_EQ(redraws, 1);
    controller.setEnabled(true);
    // Three calls from the loop and two for the enabled status. Asking again matters because the
    // status may have changed outside the program.
    EXPECT_EQ(system.calls.size(), 5u) << "the system is asked again for the value already shown";
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(log.messages("storage").empty());
}

// A refusal is known before any attempt and is kept apart from the error line, which reports
// attempts that failed.
TEST_F(LoginItemControllerTest, ARefreshReadsWhatWouldRefuseAChangeWithoutTryingOne) {
    EXPECT_EQ(controller.changeRefusal(), std::nullopt);
    system.refusal = "The entry belongs to another program.";
    controller.refresh();
    EXPECT_EQ(controller.changeRefusal(), system.refusal);
    EXPECT_TRUE(system.calls.empty());
    EXPECT_EQ(controller.lastErrorDescription(), std::nullopt) << "nothing failed yet";
    system.refusal.reset();
    controller.setEnabled(true);
    EXPECT_EQ(controller.changeRefusal(), std::nullopt) << "a change reads it again";
}

TEST_F(LoginItemControllerTest, AFailureShowsTheSystemsWordsUntilTheNextAttemptAndTheSwitchFollowsTheStatus) {
    system.failure = Error::posix(EACCES, "The autostart folder is read-only.");
    controller.setEnabled(true);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.lastErrorDescription(), "The autostart folder is read-only.");
    ASSERT_EQ(log.messages("storage").size(), 1u);
    // Finding the text at position 0 with rfind is a test for a prefix; the rest of the message is
    // left open.
    EXPECT_EQ(log.messages("storage").front().rfind("Could not register the login item: ", 0), 0u);

    system.failure.reset();
    controller.setEnabled(true);
    EXPECT_TRUE(controller.isEnabled());
    EXPECT_EQ(controller.lastErrorDescription(), std::nullopt) << "no stale text after a success";

    // A failed attempt to turn the item off leaves it registered, so the switch must go back to
    // on.
    system.failure = Error::posix(EPERM, "Not allowed.");
    controller.setEnabled(false);
    EXPECT_TRUE(controller.isEnabled()) << "still registered";
    EXPECT_EQ(log.messages("storage").back().rfind("Could not unregister the login item: ", 0), 0u);
}

TEST_F(LoginItemControllerTest, ARefreshReadsAChangeMadeInTheSystem) {
    // Set on the fake directly, past the controller, as a change in the system's own settings
    // would be.
    system.current = platform::LoginItemStatus::enabled;
    controller.refresh();
    EXPECT_TRUE(controller.isEnabled());
    EXPECT_TRUE(system.calls.empty());
}

} // namespace
} // namespace zelmar::settings
