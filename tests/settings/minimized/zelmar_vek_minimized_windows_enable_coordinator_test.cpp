/*
 * Checks how requests to show minimized windows move through consent, Screen Recording and
 * Accessibility until a palette is enabled. The fixture replaces each outside operation:
 * permissions are plain fields, permission steps wait for an answer from the test, and saves and
 * enabled palettes are recorded in lists. A coordinator acts only between start() and stop(). Work
 * is queued on the manual executor, so a test changes a permission, answers a step and calls
 * settle() before it looks at the result.
 */
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/settings/pending_answers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmar::settings {
namespace {

using Coordinator = ZelmarVekMinimizedWindowsEnableCoordinator;
using Request = MinimizedWindowsEnableRequest;

// How the Accessibility step ends, as the permission window would end it.
enum class AccessibilityEnd { trusted, abandoned, stillMissing };

class EnableCoordinatorTest : public ::testing::Test {
protected:
    // Whatever the test left waiting ends here, so no continuation is dropped.
    void TearDown() override {
        // The two lists hold different answer types, so each is ended with its own value before
        // the executor runs the resumed steps.
        screenRecordingAnswers.answerRest(false);
        accessibilityAnswers.answerRest(AccessibilityEnd::abandoned);
        main.runUntilIdle();
    }
    // The coordinator is returned without being started, so a test can look at what it read from
    // the stored requests first.
    std::shared_ptr<Coordinator> make(std::vector<Request> stored = {}) {
        Coordinator::Operations operations;
        operations.screenRecordingAccess = [this] { return screenRecording; };
        operations.accessibilityAccess = [this] { return accessibility; };
        // The lambda only passes on the task of a member coroutine. A coroutine written as a
        // capturing lambda would need the lambda object to live until it resumes.
        operations.requestScreenRecording = [this]() -> Task<void> { return screenRecordingAnswer(); };
        operations.requireAccessibility = [this](std::function<void()> proceed) -> Task<void> {
            // Kept so that a test can later go ahead as the user would in the permission window.
            proceeds.push_back(std::move(proceed));
            return accessibilityAnswer();
        };
        operations.saveRequests = [this](const std::vector<Request>& requests) {
            // Recorded even when the save is made to fail, so the last entry is the last attempt
            // and not necessarily what was stored.
            saved.push_back(requests);
            return saves;
        };
        ZelmarVekPermissionsModel::Operations none;
        return Coordinator::create(ZelmarVekPermissionsModel::create(none), std::move(operations), std::move(stored),
                                   main);
    }
    // The answer's value is dropped. The coordinator learns the outcome from
    // screenRecordingAccess, so a test must set that field before it answers.
    Task<void> screenRecordingAnswer() { co_await screenRecordingAnswers.wait(); }
    Task<void> accessibilityAnswer() {
        const AccessibilityEnd end = co_await accessibilityAnswers.wait();
        // Cancellation ends the request, while another exception leaves it pending for a later
        // try.
        if (end == AccessibilityEnd::abandoned) {
            throw CancellationError();
        }
        if (end == AccessibilityEnd::stillMissing) {
            throw std::runtime_error("permission required");
        }
    }
    void start(Coordinator& coordinator) {
        // These two are the palettes known to exist; a stored request for another one is
        // discarded. The signal is passed by address and must stay alive while the coordinator may
        // use it.
        coordinator.start(
            {paletteA, paletteB}, [this](const Uuid& id) { enabled.push_back(id); }, [this] { ++detailsShown; },
            &activated);
    }
    void settle() { main.runUntilIdle(); }

    ManualExecutor main;
    LogCapture log;
    bool screenRecording = false;
    bool accessibility = false;
    bool saves = true;
    test_support::PendingAnswers<bool> screenRecordingAnswers;
    test_support::PendingAnswers<AccessibilityEnd> accessibilityAnswers;
    std::vector<std::function<void()>> proceeds;
    std::vector<std::vector<Request>> saved;
    std::vector<Uuid> enabled;
    int detailsShown = 0;
    Signal<> activated;
    const Uuid paletteA = Uuid::random();
    const Uuid paletteB = Uuid::random();
};

// The return value tells the caller whether to ask the user: a request comes back only when Screen
// Recording is missing.
TEST_F(EnableCoordinatorTest, TurningTheSettingOnFollowsThePermissionsAlreadyGranted) {
    const std::shared_ptr<Coordinator> coordinator = make();
    screenRecording = accessibility = true;
    EXPECT_FALSE(coordinator->requestEnable(paletteA).has_value()) << "before start";
    EXPECT_TRUE(coordinator->requests().empty());
    EXPECT_TRUE(enabled.empty());

    start(*coordinator);
    EXPECT_FALSE(coordinator->requestEnable(paletteA).has_value());
    EXPECT_EQ(enabled, std::vector<Uuid>{paletteA}) << "both there: at once";
    EXPECT_TRUE(coordinator->requests().empty());

    accessibility = false;
    EXPECT_FALSE(coordinator->requestEnable(paletteB).has_value());
    // The Accessibility step starts without consent, which is recorded when the user goes ahead in
    // its window.
    EXPECT_TRUE(coordinator->needsConsent(paletteB));
    settle();
    EXPECT_EQ(accessibilityAnswers.count(), 1u) << "only Accessibility missing: its step starts";

    screenRecording = false;
    const std::optional<Request> asked = coordinator->requestEnable(paletteA);
    ASSERT_TRUE(asked.has_value()) << "Screen Recording missing: the user is asked";
    EXPECT_FALSE(asked->hasConsent);
    EXPECT_FALSE(asked->isImported);
    EXPECT_TRUE(coordinator->permissionsModel().requiresScreenRecording());

    coordinator->stop();
    screenRecording = accessibility = true;
    coordinator->refreshPermissions();
    // The 1 is paletteA from before. Requests are still waiting with both permissions there, but a
    // stopped coordinator does not act on them.
    EXPECT_EQ(enabled.size(), 1u) << "stopped: nothing is enabled";
}

// Covers the whole path, including the pause while the permission details are on display.
TEST_F(EnableCoordinatorTest, AConsentedRequestAsksScreenRecordingThenAccessibilityAndEnablesOnceBothAreThere) {
    const std::shared_ptr<Coordinator> coordinator = make();
    start(*coordinator);
    const Request request = *coordinator->requestEnable(paletteA);
    // Either nothing was saved or an empty list was; both keep an unconfirmed request out of
    // storage.
    EXPECT_TRUE(saved.empty() || saved.back().empty()) << "an unconfirmed request is not kept";
    ASSERT_TRUE(coordinator->recordConsent(request));
    EXPECT_EQ(saved.back().size(), 1u);
    EXPECT_TRUE(saved.back().front().hasConsent);

    coordinator->beginScreenRecordingRequest(request);
    EXPECT_TRUE(coordinator->showsPermissionDetails());
    EXPECT_EQ(detailsShown, 1);
    settle();
    // Set before the answer, because the resumed step reads the permission again.
    screenRecording = true;
    screenRecordingAnswers.answer(0, true);
    settle();
    EXPECT_EQ(accessibilityAnswers.count(), 0u) << "the details show: Accessibility waits for them to close";
    // Closing the details takes both calls: one clears the flag, the other starts the step that
    // was held back.
    coordinator->setShowsPermissionDetails(false);
    coordinator->resumeAfterPermissionDetails();
    settle();
    ASSERT_EQ(accessibilityAnswers.count(), 1u);
    accessibility = true;
    accessibilityAnswers.answer(0, AccessibilityEnd::trusted);
    settle();
    EXPECT_EQ(enabled, std::vector<Uuid>{paletteA});
    EXPECT_FALSE(coordinator->hasPendingRequest(paletteA));
    // The finished request is removed from storage too, or it would be taken up again at the next
    // start.
    EXPECT_TRUE(saved.back().empty());
    EXPECT_FALSE(coordinator->permissionsModel().requiresScreenRecording());
}

// Each request has its own number, by which a step that ends late is known to belong to an older
// one.
TEST_F(EnableCoordinatorTest, ANewRequestReplacesTheOldOneWhoseLateAnswerChangesNothing) {
    screenRecording = true;
    const std::shared_ptr<Coordinator> coordinator = make();
    start(*coordinator);
    (void)coordinator->requestEnable(paletteA);
    settle();
    const Uuid first = coordinator->requests().at(paletteA).id;
    (void)coordinator->requestEnable(paletteA);
    settle();
    EXPECT_NE(coordinator->requests().at(paletteA).id, first);
    // Both steps are still waiting: the first is cancelled but has not yet been answered.
    ASSERT_EQ(accessibilityAnswers.count(), 2u);
    accessibility = true;
    // For the current request this ending would remove it, as the next test shows.
    accessibilityAnswers.answer(0, AccessibilityEnd::abandoned);
    settle();
    EXPECT_TRUE(coordinator->hasPendingRequest(paletteA)) << "the old step was cancelled and is not current";
    accessibilityAnswers.answer(1, AccessibilityEnd::trusted);
    settle();
    EXPECT_EQ(enabled, std::vector<Uuid>{paletteA});
}

TEST_F(EnableCoordinatorTest, AnAbandonedAccessibilityRequestEndsItAndAnotherFailureKeepsIt) {
    screenRecording = true;
    const std::shared_ptr<Coordinator> coordinator = make();
    start(*coordinator);
    for (const AccessibilityEnd end : {AccessibilityEnd::abandoned, AccessibilityEnd::stillMissing}) {
        (void)coordinator->requestEnable(paletteA);
        settle();
        // The step started in this round is the last one in the list.
        accessibilityAnswers.answer(accessibilityAnswers.count() - 1, end);
        settle();
        EXPECT_EQ(coordinator->hasPendingRequest(paletteA), end == AccessibilityEnd::stillMissing);
        EXPECT_FALSE(coordinator->hasRunningTask(paletteA));
    }
    // One message for two rounds, so an abandoned request is not logged as a failure.
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"Minimized-window Accessibility request failed for "
                                                            "palette " +
                                                            paletteA.uuidString() + ": permission required"});
    // Going ahead in the permission window records the consent.
    (void)coordinator->requestEnable(paletteB);
    settle();
    ASSERT_FALSE(proceeds.empty());
    proceeds.back()();
    EXPECT_FALSE(coordinator->needsConsent(paletteB));
}

// An import carries the setting but not the user's agreement, so it is switched off and kept as a
// pending request instead.
TEST_F(EnableCoordinatorTest, AnImportedConfigurationIsMadeWithoutAndNeverEnabledByItself) {
    const std::shared_ptr<Coordinator> coordinator = make();
    start(*coordinator);
    PaletteConfiguration imported = PaletteConfiguration::makeNew("Imported", Uuid::random());
    imported.id = paletteB;
    imported.showsMinimizedWindows = true;
    const PaletteConfiguration gated = coordinator->gateImportedConfiguration(imported);
    EXPECT_FALSE(gated.showsMinimizedWindows);
    EXPECT_TRUE(coordinator->hasPendingRequest(paletteB));
    EXPECT_TRUE(coordinator->needsConsent(paletteB));
    // Stored without consent, unlike a request made here, so the import can still be explained
    // after a restart.
    EXPECT_TRUE(saved.back().front().isImported);

    screenRecording = accessibility = true;
    // Becoming active makes the coordinator look at the permissions again. With both there a
    // consented request would go through, but this one has no consent.
    activated.emit();
    EXPECT_TRUE(enabled.empty()) << "the user turns it on again";
    EXPECT_TRUE(coordinator->hasPendingRequest(paletteB));
    EXPECT_TRUE(coordinator->gateImportedConfiguration(imported).showsMinimizedWindows) << "both there: unchanged";
}

TEST_F(EnableCoordinatorTest, ConsentedAndImportedRequestsSurviveARestartAndAFailedSaveUndoesTheConsent) {
    // The members are the request's number, its palette, the consent and whether it was imported.
    const Request consented{Uuid::random(), paletteA, true, false};
    const Request imported{Uuid::random(), paletteB, false, true};
    const Request gone{Uuid::random(), Uuid::random(), true, false};
    const Request unconfirmed{Uuid::random(), paletteB, false, false};
    // Two of these are for paletteB. The unconfirmed one is dropped on reading, which leaves the
    // imported one in place.
    const std::shared_ptr<Coordinator> restarted = make({unconfirmed, gone, consented, imported});
    EXPECT_EQ(restarted->requests().size(), 3u) << "an unconfirmed request is never read back";
    screenRecording = accessibility = true;
    // The palettes become known only here, so this is where the request for an unknown palette
    // goes and the consented one is carried out.
    start(*restarted);
    EXPECT_EQ(enabled, std::vector<Uuid>{paletteA}) << "the consented one, once started";
    EXPECT_FALSE(restarted->hasPendingRequest(gone.paletteID)) << "its palette is gone";
    EXPECT_TRUE(restarted->hasPendingRequest(paletteB));

    screenRecording = accessibility = false;
    const Request request = *restarted->requestEnable(paletteA);
    saves = false;
    // The consent is taken back when saving fails, so that memory and storage agree and the same
    // request can be confirmed again.
    EXPECT_FALSE(restarted->recordConsent(request));
    EXPECT_TRUE(restarted->needsConsent(paletteA));
    EXPECT_EQ(restarted->errorMessage(), "The permission request could not be saved. Try again.");
    saves = true;
    EXPECT_TRUE(restarted->recordConsent(request));
    EXPECT_FALSE(restarted->errorMessage().has_value());

    // The first set lists the palettes that exist, the second those that already show minimized
    // windows. paletteB is in neither, and paletteA has what it asked for.
    restarted->updatePalettes({paletteA}, {paletteA});
    EXPECT_TRUE(restarted->requests().empty()) << "one gone, one already showing minimized windows";
    // With no request left and no palette showing minimized windows, Screen Recording is no longer
    // needed.
    restarted->updatePalettes({paletteA}, {});
    EXPECT_FALSE(restarted->permissionsModel().requiresScreenRecording());
}

} // namespace
} // namespace zelmar::settings
