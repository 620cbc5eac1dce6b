/*
 * Drives the permission checks against a scripted platform and two hand-run executors, so that no
 * real system prompt or thread is involved. A test scripts the platform's answers, runs a check
 * through run(), and then compares the returned status with what the fake recorded and what the
 * log captured. The log and the recorded queries build up over a whole test, so counts and
 * positions in later expectations include what earlier calls in the same test left behind.
 */
#include "settings/permissions/permission_checks.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar::settings {
namespace {

using Status = ZelmarVekPermissionStatus;

// Plays the platform side: getters and requests answer from public fields that a test can change
// between calls, and automation queries, opened panes and screen capture requests are recorded for
// later comparison.
class ScriptedPermissions final : public platform::Permissions {
public:
    bool isAccessibilityTrusted() const override { return accessibility; }
    bool preflightScreenCapture() const override { return screenCapture; }
    bool preflightListenEvent() const override { return true; }
    bool requestAccessibility() override { return accessibility; }
    // Reports success while screenCapture stays as it was. The two answers can therefore disagree,
    // which lets a test tell whether a check believed the request or the preflight.
    bool requestScreenCapture() override {
        ++screenCaptureRequests;
        return true;
    }
    bool requestListenEvent() override { return true; }
    OSStatus determinePermissionToAutomate(std::string_view bundleIdentifier, bool askUserIfNeeded) override {
        queries.emplace_back(std::string(bundleIdentifier), askUserIfNeeded);
        // An identifier that was never scripted is inserted with the value 0, and 0 maps to
        // granted. A test therefore scripts just the targets that should answer something else.
        return automation[std::string(bundleIdentifier)];
    }
    bool openPane(platform::PrivacyPane pane) override {
        panes.push_back(pane);
        return true;
    }

    bool accessibility = true;
    bool screenCapture = false;
    int screenCaptureRequests = 0;
    std::map<std::string, OSStatus> automation;
    std::vector<std::pair<std::string, bool>> queries;
    std::vector<platform::PrivacyPane> panes;
};

class PermissionChecksTest : public ::testing::Test {
protected:
    // Runs a task to its end and hands back its value, or an empty optional if it is still
    // suspended after the last turn, so a stuck task fails an expectation instead of blocking the
    // test.
    template <typename T> std::optional<T> run(Task<T> task) {
        TaskHandle<T> handle = spawn(main, std::move(task));
        std::optional<T> result;
        spawn(main, collect(handle, &result));
        // Work can hop from one executor to the other and back, and draining one may post to the
        // other. Repeated turns let several such hops finish.
        for (int turn = 0; turn < 10; ++turn) {
            main.runUntilIdle();
            queue.runUntilIdle();
        }
        return result;
    }
    template <typename T> static Task<void> collect(TaskHandle<T> handle, std::optional<T>* out) {
        *out = co_await handle;
    }
    // The queue passed here is the one that run() drains next to main; work posted to it moves on
    // only during that loop.
    PermissionChecks checks() { return {permissions, nullptr, nullptr, &queue}; }

    ManualExecutor main;
    ManualExecutor queue;
    LogCapture log;
    std::shared_ptr<ScriptedPermissions> permissions = std::make_shared<ScriptedPermissions>();
};

TEST_F(PermissionChecksTest, AutomationAnswersMapToStatusesAndOnlyUnknownOnesLogAnError) {
    const struct {
        platform::Permissions::OSStatus answer;
        Status status;
        std::size_t lines;
    } cases[] = {{0, Status::granted, 0},
                 {-1743, Status::notGranted, 1},
                 {-1744, Status::notGranted, 1},
                 {-600, Status::unavailable, 2}};
    for (const auto& c : cases) {
        // Without this the line counts would add up over the cases: the third would see 2 lines
        // instead of 1.
        log.clear();
        permissions->automation["com.apple.finder"] = c.answer;
        EXPECT_EQ(automationStatus(*permissions, "com.apple.finder", false), c.status) << c.answer;
        EXPECT_EQ(log.messages("app").size(), c.lines) << c.answer;
    }
    // The log was last cleared at the start of the -600 case, so its newest line belongs to that
    // answer.
    EXPECT_EQ(log.messages("app").back(),
              "Could not determine Automation permission for com.apple.finder: OSStatus -600");
}

TEST_F(PermissionChecksTest, AStatusReadAsksEveryPermissionOnTheQueueWithoutPrompting) {
    // Finder is left unscripted and so answers 0, while this target answers -1744. With the fake's
    // defaults for the other two, the read yields two granted and two not granted.
    permissions->automation["com.apple.shortcuts.events"] = -1744;
    const std::optional<ZelmarVekPermissionStatuses> read = run(readPermissionStatuses(checks(), false));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (ZelmarVekPermissionStatuses{{ZelmarVekPermission::accessibility, Status::granted},
                                                  {ZelmarVekPermission::finderAutomation, Status::granted},
                                                  {ZelmarVekPermission::shortcutsAutomation, Status::notGranted},
                                                  {ZelmarVekPermission::screenRecording, Status::notGranted}}));
    EXPECT_EQ(permissions->queries, (std::vector<std::pair<std::string, bool>>{{"com.apple.finder", false},
                                                                               {"com.apple.shortcuts.events", false}}));

    // Launching the targets: neither can be found here, and each is logged and skipped.
    EXPECT_TRUE(run(readPermissionStatuses(checks(), true)).has_value());
    // The first read left one line, for the -1744 answer. The second adds one for each of the two
    // targets it cannot locate and one more for -1744, which makes four; index 1 is therefore the
    // first line of the second read.
    EXPECT_EQ(log.messages("app").size(), 4u);
    EXPECT_EQ(log.messages("app")[1], "Could not locate Automation target com.apple.finder for a permission check");
}

TEST_F(PermissionChecksTest, RequestsPromptForAutomationAndJudgeScreenRecordingByAPreflight) {
    // Screen recording has no automation target, so the request ends as unavailable before the
    // platform is queried.
    EXPECT_EQ(run(requestAutomationPermission(checks(), ZelmarVekPermission::screenRecording)), Status::unavailable);
    EXPECT_EQ(log.messages("app").back(), "Missing Automation target for screenRecording");
    EXPECT_TRUE(permissions->queries.empty());

    permissions->automation["com.apple.shortcuts.events"] = 0;
    EXPECT_EQ(run(requestAutomationPermission(checks(), ZelmarVekPermission::shortcutsAutomation)), Status::granted);
    // The second value is true here, unlike in a status read: an explicit request may prompt the
    // user.
    EXPECT_EQ(permissions->queries.back(), (std::pair<std::string, bool>{"com.apple.shortcuts.events", true}));

    // The fake's request returned true, yet the status is notGranted because the preflight still
    // says false.
    EXPECT_EQ(run(requestScreenRecordingPermission(checks())), Status::notGranted);
    EXPECT_EQ(permissions->screenCaptureRequests, 1);
    EXPECT_EQ(log.messages("app").back(), "Screen Recording remains unavailable after an explicit permission request");
    permissions->screenCapture = true;
    EXPECT_EQ(run(requestScreenRecordingPermission(checks())), Status::granted);

    // The settings URL has to be turned back into a pane before the platform can open it, so this
    // covers both directions of that mapping.
    EXPECT_TRUE(
        systemPermissionOperations(checks()).openURL(permissionSettingsURL(ZelmarVekPermission::finderAutomation)));
    EXPECT_EQ(permissions->panes, std::vector<platform::PrivacyPane>{platform::PrivacyPane::automation});
}

} // namespace
} // namespace zelmar::settings
