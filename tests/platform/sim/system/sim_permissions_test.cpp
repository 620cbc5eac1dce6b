/*
 * Checks the permission calls an application makes against a model in which the test plays the
 * user. A test sets states or scripts prompt answers on model(), calls permissions(), and moves
 * the simulated clock where an answer is delayed. Such calls block, so answeredAfter() runs them
 * on a second thread while the test thread advances the time. Later tests cover automation per
 * target, opening settings panes, and event taps that depend on the same states.
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/world_shortcuts.h"
#include "platform/status_codes.h"
#include "platform/system/apple_events.h"
#include "platform/system/shortcuts.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zelmar::platform::sim {
namespace {

using namespace std::chrono_literals;

class SimPermissionsTest : public SimWorldTest {
protected:
    // The application's view of the state that model() below changes from the user's side.
    Permissions& permissions() { return *host.permissions; }
    WorldPermissions& model() { return world->permissions(); }

    // Runs `request` on a thread of its own, as callers must, and lets the clock reach the prompt's
    // answer.
    template <typename Request> auto answeredAfter(Duration delay, Request request) {
        // The launch policy matters: a deferred call would start only at get(), and with a delay
        // the loop below would then wait for ever.
        auto answer = std::async(std::launch::async, request);
        // Without a delay the request does not wait on the clock, so looking for a waiter would
        // not end.
        if (delay > Duration::zero()) {
            // Time may move only once the request is waiting. Advancing earlier could pass before
            // its wait began, and the answer would then come later than the test allows.
            while (world->clockWaits().waiting() == 0) {
                std::this_thread::yield();
            }
            // Stops just short of the answer: for 2s the clock moves 1.999s and the request must
            // still be pending, then the last millisecond releases it. This pins the delay from
            // both sides.
            clock.advance(delay - 1ms);
            EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
            clock.advance(1ms);
        }
        // Blocks until the request's thread has returned, and rethrows anything it threw.
        return answer.get();
    }
};

TEST_F(SimPermissionsTest, EveryPermissionStartsGrantedAndPreflightsNeverPrompt) {
    EXPECT_TRUE(permissions().isAccessibilityTrusted());
    EXPECT_TRUE(permissions().preflightScreenCapture());
    EXPECT_TRUE(permissions().preflightListenEvent());
    model().set(Permission::screenRecording, PermissionState::notDetermined);
    // An undecided permission reads as not granted, and merely looking at it leaves the list of
    // prompts empty.
    EXPECT_FALSE(permissions().preflightScreenCapture());
    EXPECT_TRUE(model().prompts().empty());
}

TEST_F(SimPermissionsTest, ARequestPromptsOnceAndTakesTheScriptedAnswerAfterItsDelay) {
    model().set(Permission::screenRecording, PermissionState::notDetermined);
    // The script has to be in place before the request, which takes its answer from it.
    model().scriptPrompt(Permission::screenRecording, PermissionState::granted, 2s);
    EXPECT_TRUE(answeredAfter(2s, [this] { return permissions().requestScreenCapture(); }));
    EXPECT_TRUE(permissions().preflightScreenCapture());
    // Decided: asking again shows no prompt.
    EXPECT_TRUE(permissions().requestScreenCapture());
    // One entry for two requests; the empty text is the target, which is used for automation.
    EXPECT_EQ(model().prompts(),
              (std::vector<WorldPermissions::Prompt>{{Permission::screenRecording, "", PermissionState::granted}}));

    // Without a scripted answer the user declines at once.
    model().set(Permission::listenEvent, PermissionState::notDetermined);
    // Called directly on the test thread, which is possible because this answer needs no movement
    // of the clock.
    EXPECT_FALSE(permissions().requestListenEvent());
    EXPECT_FALSE(permissions().preflightListenEvent());
}

TEST_F(SimPermissionsTest, AChangeInSystemSettingsShowsAtTheNextRead) {
    model().set(Permission::accessibility, PermissionState::denied);
    // The change is due in five seconds of simulated time, so the read below still sees the denied
    // state until the clock is advanced.
    model().userChanges(Permission::accessibility, PermissionState::granted, 5s);
    EXPECT_FALSE(permissions().isAccessibilityTrusted());
    clock.advance(5s);
    EXPECT_TRUE(permissions().isAccessibilityTrusted());
}

TEST_F(SimPermissionsTest, AutomationAnswersItsStatusPerTarget) {
    const std::string finder = "com.apple.finder";
    EXPECT_EQ(permissions().determinePermissionToAutomate(finder, false), 0);
    model().set(Permission::automation, PermissionState::notDetermined, finder);
    // With false as the second argument an undecided target yields a status code instead of a
    // prompt; true, further down, allows the prompt.
    EXPECT_EQ(permissions().determinePermissionToAutomate(finder, false), errAEEventWouldRequireUserConsent);
    model().scriptPrompt(Permission::automation, PermissionState::denied, 1s);
    EXPECT_EQ(answeredAfter(1s, [&] { return permissions().determinePermissionToAutomate(finder, true); }),
              errAEEventNotPermitted);
    EXPECT_EQ(model().prompts().back().target, finder);
    // Another target keeps its own state; one that does not run cannot be asked.
    EXPECT_EQ(permissions().determinePermissionToAutomate("com.example.Mail", false), 0);
    // A target that does not run gives procNotFound, although no state was set for it and the
    // default is granted.
    EXPECT_EQ(permissions().determinePermissionToAutomate("com.example.Notes", false), procNotFound);
}

// The system starts Shortcuts Events for whatever addresses it, so its Automation check answers
// while it is installed, running or not, as the events sent to it do.
TEST_F(SimPermissionsTest, ShortcutsEventsAnswersItsAutomationCheckWithoutRunning) {
    const std::string events(kShortcutsEventsBundleIdentifier);
    // A precondition: if the process were running, the checks below would prove nothing about
    // answering without it.
    ASSERT_FALSE(world->apps().process(events)) << "the fixture starts with Shortcuts Events running";
    EXPECT_EQ(permissions().determinePermissionToAutomate(events, false), 0);
    model().set(Permission::automation, PermissionState::denied, events);
    EXPECT_EQ(permissions().determinePermissionToAutomate(events, false), errAEEventNotPermitted);
    // The denied state from above is still set, so procNotFound shows that being installed is
    // checked before the permission.
    world->shortcuts().setInstalled(false);
    EXPECT_EQ(permissions().determinePermissionToAutomate(events, false), procNotFound);
}

TEST_F(SimPermissionsTest, PanesOpenedAreRecordedAndMayFail) {
    // Applies to one call: the first pane fails and is left out of openedPanes(), and the second
    // opens and is the sole entry.
    model().failOpenPane();
    EXPECT_FALSE(permissions().openPane(PrivacyPane::accessibility));
    EXPECT_TRUE(permissions().openPane(PrivacyPane::screenCapture));
    EXPECT_EQ(
        model().openedPanes(),
        std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"});
}

TEST_F(SimPermissionsTest, TapsNeedTheirPermission) {
    const auto listener = [](std::uint32_t, TapEvent&) { return TapVerdict::pass; };
    // The two option sets differ in one field, so a different result can come only from listening
    // against filtering.
    const TapOptions listening{TapLocation::session, 0, TapPlacement::head, TapOption::listenOnly,
                               eventMask(EventType::keyDown)};
    TapOptions filtering = listening;
    filtering.option = TapOption::activeFilter;
    // Filtering needs accessibility while listening does not, so one tap is refused and the other
    // created. Taking away listenEvent then stops the listening tap too.
    model().setGranted(Permission::accessibility, false);
    EXPECT_FALSE(host.eventTaps->createTap(filtering, listener));
    EXPECT_TRUE(host.eventTaps->createTap(listening, listener));
    model().setGranted(Permission::listenEvent, false);
    EXPECT_FALSE(host.eventTaps->createTap(listening, listener));
}

} // namespace
} // namespace zelmar::platform::sim
