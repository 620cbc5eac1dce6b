/*
 * Tests the permissions model without widgets, together with the functions that turn statuses and
 * system versions into summaries, texts and URLs. The model's operations record their arguments
 * and then wait, so a test decides in which order overlapping refreshes and requests finish. That
 * order is the main subject: which result is stored, which is dropped, and when the refreshing and
 * requesting states end. The helpers drain the executor after each step, so the expectations see a
 * settled model.
 */
#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include "support/settings/pending_answers.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

using Permission = ZelmarVekPermission;
using Status = ZelmarVekPermissionStatus;
using Summary = ZelmarVekPermissionSummary;

// Gives a complete map, with an entry for each known permission. Tests change or erase single
// entries to get the mixed cases.
ZelmarVekPermissionStatuses allAre(Status status) {
    ZelmarVekPermissionStatuses made;
    for (const Permission permission : kAllPermissions) {
        made[permission] = status;
    }
    return made;
}

// Holds the waiting operations and the records of what the model asked for. Reads and requests are
// answered by index, counted separately in the order in which they began.
class PermissionsModelTest : public ::testing::Test {
protected:
    PermissionsModelTest() {
        ZelmarVekPermissionsModel::Operations operations;
        operations.readStatuses = [this](bool launch) {
            reads.push_back(launch);
            return statuses.wait();
        };
        operations.requestAutomationPermission = [this](Permission permission) {
            requested.push_back(permission);
            return answers.wait();
        };
        operations.requestScreenRecordingPermission = [this] {
            requested.push_back(Permission::screenRecording);
            return answers.wait();
        };
        operations.openURL = [this](const std::string& url) {
            opened.push_back(url);
            // A test sets opens to false to make the model take its path for settings that could
            // not be opened.
            return opens;
        };
        model = ZelmarVekPermissionsModel::create(std::move(operations));
        // Counts the callback so that tests can tell changes the model announces from those its
        // owner already knows about.
        model->onAuthorizationChanged = [this] { ++authorizationChanges; };
    }
    // Answers whatever is still waiting and drains the executor, so the suspended coroutines
    // finish while the model and the records still exist.
    void TearDown() override {
        statuses.answerRest(allAre(Status::notGranted));
        answers.answerRest(Status::notGranted);
        main.runUntilIdle();
    }
    // Returns with the refresh either finished or suspended in its read. Dropping the returned
    // handle does not cancel the work: tests ignore it and still receive the result.
    TaskHandle<void> refresh(bool launch) {
        TaskHandle<void> handle = spawn(main, model->refresh(launch));
        main.runUntilIdle();
        return handle;
    }
    // The handle matters to a test that cancels; otherwise the request runs on without it.
    TaskHandle<void> request(Permission permission) {
        TaskHandle<void> handle = spawn(main, model->request(permission));
        main.runUntilIdle();
        return handle;
    }
    void answerRead(std::size_t index, ZelmarVekPermissionStatuses value) {
        statuses.answer(index, std::move(value));
        main.runUntilIdle();
    }
    void answerRequest(std::size_t index, Status value) {
        answers.answer(index, value);
        main.runUntilIdle();
    }

    ManualExecutor main;
    LogCapture log;
    test_support::PendingAnswers<ZelmarVekPermissionStatuses> statuses;
    test_support::PendingAnswers<Status> answers;
    std::vector<bool> reads;
    std::vector<Permission> requested;
    std::vector<std::string> opened;
    bool opens = true;
    int authorizationChanges = 0;
    std::shared_ptr<ZelmarVekPermissionsModel> model;
};

TEST(PermissionSummary, FollowsTheFirstMatchingRule) {
    ZelmarVekPermissionStatuses finderUnavailable = allAre(Status::granted);
    finderUnavailable[Permission::finderAutomation] = Status::unavailable;
    ZelmarVekPermissionStatuses lacking = allAre(Status::granted);
    // A missing entry is not the same as a refused one: with three granted and one absent, the
    // summary is unavailable, just as for an empty map.
    lacking.erase(Permission::shortcutsAutomation);
    ZelmarVekPermissionStatuses onlyAccessibility = allAre(Status::notGranted);
    onlyAccessibility[Permission::accessibility] = Status::granted;
    const struct {
        ZelmarVekPermissionStatuses statuses;
        Summary summary;
        std::string title;
    } cases[] = {
        {allAre(Status::granted), Summary::allGranted, "All permissions have been granted"},
        {finderUnavailable, Summary::unavailable, "Some permissions could not be checked"},
        {{}, Summary::unavailable, "Some permissions could not be checked"},
        {lacking, Summary::unavailable, "Some permissions could not be checked"},
        {onlyAccessibility, Summary::someGranted, "Some permissions have not been granted"},
        {allAre(Status::notGranted), Summary::noneGranted, "No permissions have been granted"},
    };
    // The order of the rules shows in finderUnavailable: three permissions are granted, yet the
    // unavailable one is found first, so the result is not someGranted.
    for (const auto& c : cases) {
        EXPECT_EQ(permissionSummary(c.statuses), c.summary) << c.title;
        EXPECT_EQ(summaryTitle(permissionSummary(c.statuses)), c.title);
    }
}

TEST(PermissionTexts, TheAccessibilityPaneFollowsTheSystemsVersion) {
    // 27.2 and 27.3 sit on either side of a change of name, so the minor version has to be
    // compared too. 28.0 has a smaller minor number than 27.3 but still gets the newer text, which
    // a comparison of minor versions alone would miss.
    const struct {
        platform::OSVersion system;
        std::string title;
        std::string instructionsStart;
    } cases[] = {
        {{26, 6, 0}, "Accessibility", "Go to System Settings → Privacy & Security → Accessibility, and turn on Zelmar"},
        {{27, 2, 0},
         "Device Control and Data Access",
         "Go to System Settings → Privacy & Security → Device Control and Data Access, and turn on Zelmar Vek."},
        {{27, 3, 0},
         "System & App Protection Override",
         "Go to System Settings → Privacy & Security → System & App Protection Override, then click"},
        {{28, 0, 0}, "System & App Protection Override", "Go to System Settings → Privacy & Security → System & App"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permissionTitle(Permission::accessibility, c.system), c.title);
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // ignores the rest of the instructions.
        EXPECT_EQ(permissionInstructions(Permission::accessibility, c.system).rfind(c.instructionsStart, 0), 0u)
            << permissionInstructions(Permission::accessibility, c.system);
    }
    EXPECT_EQ(permissionSettingsURL(Permission::screenRecording),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
    EXPECT_EQ(permissionFromRawValue("shortcutsAutomation"), Permission::shortcutsAutomation);
    // Raw values are matched with their case: the capital A makes this a title, not a stored name.
    EXPECT_FALSE(permissionFromRawValue("Accessibility").has_value());
}

TEST_F(PermissionsModelTest, AStaleRefreshIsDroppedAndOnlyTheNewestEndsTheRefreshing) {
    EXPECT_FALSE(model->summary().has_value());
    // With no statuses stored yet, known values are ignored; storing two of them would make a
    // partial map look like a finished read.
    model->updateKnownStatuses(true, true);
    EXPECT_FALSE(model->statuses().has_value()) << "the first refresh fills the statuses";

    refresh(false);
    refresh(false);
    ASSERT_EQ(statuses.count(), 2u);
    // The older read is answered first, while the newer one still waits. Its result must neither
    // be stored nor end the refreshing state, which now belongs to the second read.
    answerRead(0, allAre(Status::notGranted));
    EXPECT_FALSE(model->statuses().has_value()) << "superseded";
    EXPECT_TRUE(model->isRefreshing());
    answerRead(1, allAre(Status::granted));
    EXPECT_EQ(model->summary(), Summary::allGranted);
    EXPECT_FALSE(model->isRefreshing());
    // The superseded refresh announced nothing, so the count is 1 and not 2.
    EXPECT_EQ(authorizationChanges, 1);

    // Everything was granted a moment ago, so the changed screen recording status comes from this
    // call, and it is stored without invoking the callback.
    model->updateKnownStatuses(false, true);
    EXPECT_EQ(model->status(Permission::screenRecording), Status::notGranted);
    EXPECT_EQ(authorizationChanges, 1) << "the owner's own reads call no one";
}

TEST_F(PermissionsModelTest, APlainRefreshNeverReplacesALaunchingOne) {
    refresh(true);
    refresh(false);
    EXPECT_EQ(reads, std::vector<bool>{true}) << "the plain one returned at once";
    // A second launching refresh does replace the first, unlike the plain one before it. It
    // becomes read 1, and answering it ends the refreshing although read 0 is still waiting.
    refresh(true);
    EXPECT_EQ(reads, (std::vector<bool>{true, true}));
    answerRead(1, allAre(Status::granted));
    EXPECT_FALSE(model->isRefreshing());
    refresh(false);
    EXPECT_EQ(reads, (std::vector<bool>{true, true, false})) << "idle again: a plain refresh runs";
}

TEST_F(PermissionsModelTest, ARequestRunsAloneDropsTheRefreshInFlightAndOpensThePaneWhenRefused) {
    refresh(false);
    // Starting a request invalidates the refresh that is in flight, whose read itself goes on
    // waiting and is answered further down.
    request(Permission::screenRecording);
    EXPECT_EQ(model->requestingPermission(), Permission::screenRecording);
    EXPECT_FALSE(model->isRefreshing()) << "a request ends the refreshing at once";
    // Neither this request nor the launching refresh after it reaches an operation, since one
    // request is already running.
    request(Permission::finderAutomation);
    refresh(true);
    EXPECT_EQ(requested, std::vector<Permission>{Permission::screenRecording}) << "one at a time, no refresh";
    EXPECT_EQ(reads.size(), 1u);

    answerRead(0, allAre(Status::granted));
    EXPECT_FALSE(model->statuses().has_value()) << "the refresh's result is dropped";
    answerRequest(0, Status::notGranted);
    // The refresh result was dropped, so the map holds just the one permission that was requested,
    // not four entries.
    EXPECT_EQ(model->statuses(), (ZelmarVekPermissionStatuses{{Permission::screenRecording, Status::notGranted}}));
    EXPECT_EQ(authorizationChanges, 1);
    // The refusal leads the user to the pane where the permission can be turned on by hand.
    EXPECT_EQ(opened, std::vector<std::string>{permissionSettingsURL(Permission::screenRecording)});
    EXPECT_FALSE(model->requestingPermission().has_value());
}

TEST_F(PermissionsModelTest, AccessibilityOnlyOpensItsPaneAndAGrantedAutomationIsLeftAlone) {
    refresh(false);
    ZelmarVekPermissionStatuses some = allAre(Status::notGranted);
    some[Permission::finderAutomation] = Status::granted;
    answerRead(0, some);
    // Accessibility has no request operation here: the model opens its pane and is finished at
    // once, with nothing left in progress.
    request(Permission::accessibility);
    EXPECT_EQ(opened, std::vector<std::string>{permissionSettingsURL(Permission::accessibility)});
    EXPECT_FALSE(model->requestingPermission().has_value());
    // Finder automation is already granted, so the request returns without asking. The list
    // checked next stays empty for both calls.
    request(Permission::finderAutomation);
    EXPECT_TRUE(requested.empty());

    opens = false;
    // A pane that does not open gives the user a message and puts the permission and its URL in
    // the log.
    request(Permission::accessibility);
    EXPECT_EQ(model->errorMessage(), "System Settings could not be opened. Open it manually and choose Privacy & "
                                     "Security.");
    EXPECT_EQ(log.messages("app").back(), "Could not open permission settings for accessibility at "
                                          "x-apple.systempreferences:com.apple.preference.security?"
                                          "Privacy_Accessibility");
    opens = true;
    // This permission is not granted, so a request really begins, and it clears the old message
    // before its answer arrives. TearDown answers it.
    request(Permission::shortcutsAutomation);
    EXPECT_FALSE(model->errorMessage().has_value()) << "cleared when a request starts";
}

TEST_F(PermissionsModelTest, ACancelledRequestStoresNothingAndStillEnds) {
    TaskHandle<void> handle = request(Permission::shortcutsAutomation);
    // The cancellation comes before the answer. The granted status that arrives afterwards is not
    // stored or announced, but requestingPermission is still reset; otherwise later requests would
    // stay blocked.
    handle.cancel();
    answerRequest(0, Status::granted);
    EXPECT_FALSE(model->statuses().has_value());
    EXPECT_FALSE(model->requestingPermission().has_value());
    EXPECT_EQ(authorizationChanges, 0);
}

} // namespace
} // namespace zelmar::settings
