// The permission coordinator's chain of requests and the model behind one permission window, on the
// manual executor and clock.

#include "dock/permission/window/zelmar_vek_accessibility_permission_model.h"
#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "support/dock/answered_permission_windows.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Purpose = ZelmarVekAccessibilityPermissionPurpose;
using Phase = ZelmarVekAccessibilityPermissionModel::Phase;
using Result = Expected<void, Error>;

// The slot is shared, so the task can still write to it if the test's own pointer has gone. It
// stays empty until the awaited task ends, which tells an unfinished request from one that
// succeeded or failed.
Task<void> collect(Task<Result> task, std::shared_ptr<std::optional<Result>> into) {
    *into = co_await std::move(task);
}

class PermissionCoordinatorTest : public test_support::AnsweredPermissionTest {
protected:
    // The request advances when the test runs the executor, so a caller can be cancelled through
    // the handle before its first turn.
    std::pair<TaskHandle<void>, std::shared_ptr<std::optional<Result>>> authorize(Purpose purpose) {
        auto result = std::make_shared<std::optional<Result>>();
        auto handle = spawn(
            executor,
            collect(ZelmarVekAccessibilityPermissionCoordinator::authorize(coordinator, std::move(purpose)), result));
        return {handle, result};
    }

    // The order of the checks matters: an empty slot must not be dereferenced, and error() may be
    // read only on a failed result. Unfinished and successful requests therefore both count as not
    // cancelled.
    static bool cancelled(const std::optional<Result>& result) {
        return result && !*result && isCancellation(result->error());
    }

    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const Purpose& purpose : windows->shown) {
            titles.push_back(purpose.title());
        }
        return titles;
    }
};

TEST_F(PermissionCoordinatorTest, ATrustedProcessIsAuthorizedWithoutAWindowButACancelledCallerFailsFirst) {
    trusted = true;
    auto [granted, result] = authorize(Purpose::unminimizeAllWindows("Mail"));
    executor.runUntilIdle();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(result->value().has_value());
    EXPECT_FALSE(coordinator->hasPendingRequest());

    // Trust is still granted here, so the request would succeed if trust were read before
    // cancellation. Cancelling before the executor runs shows which of the two wins.
    auto [refused, cancelledResult] = authorize(Purpose::unminimizeAllWindows("Mail"));
    refused.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(cancelled(*cancelledResult));
    EXPECT_TRUE(windows->shown.empty());
}

TEST_F(PermissionCoordinatorTest, RequestsShowOneWindowAfterTheOtherAndAGrantEndsTheQueuedOneWithoutAWindow) {
    auto [first, firstResult] = authorize(Purpose::stopRunningInBackground("Mail"));
    auto [second, secondResult] = authorize(Purpose::unminimizeAllWindows("Notes"));
    executor.runUntilIdle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Stop Running in Background"}));
    EXPECT_TRUE(coordinator->hasPendingRequest());

    // Trust must be set before the answer. The first request reads it after Continue, and the
    // second reads it when its turn comes and ends without a window, which leaves the shown count
    // at 1.
    trusted = true;
    windows->answer(true);
    executor.runUntilIdle();
    EXPECT_TRUE(firstResult->has_value() && firstResult->value().has_value());
    EXPECT_TRUE(secondResult->has_value() && secondResult->value().has_value());
    EXPECT_EQ(windows->shown.size(), 1U);
    EXPECT_FALSE(coordinator->hasPendingRequest());
}

TEST_F(PermissionCoordinatorTest, TheEndsOfARequestMapToCancellationOrPermissionRequired) {
    // A refusal ends in a cancellation, Continue without trust in permissionRequired, and Continue
    // with trust still in a cancellation if the caller was cancelled. Where
    // expectPermissionRequired is false, the request must fail with a cancellation and log
    // nothing.
    struct Case {
        const char* name;
        bool proceeded;
        bool trustedAtTheEnd;
        bool cancelCaller;
        bool expectPermissionRequired;
    };
    for (const Case& test :
         {Case{"Cancel", false, false, false, false}, Case{"ContinueButTrustGone", true, false, false, true},
          Case{"ContinueAfterTheCallerWasCancelled", true, true, true, false}}) {
        SCOPED_TRACE(test.name);
        // Trust belongs to the fixture and outlasts a pass. Left at true by an earlier case, it
        // would authorize the request without a window and fail the check for one open window
        // below.
        trusted = false;
        const LogCapture capture;
        auto [task, result] = authorize(Purpose::unminimizeAllWindows("Mail"));
        executor.runUntilIdle();
        ASSERT_EQ(windows->open.size(), 1U);
        if (test.cancelCaller) {
            task.cancel();
        }
        trusted = test.trustedAtTheEnd;
        windows->answer(test.proceeded);
        executor.runUntilIdle();
        ASSERT_TRUE(result->has_value());
        ASSERT_FALSE(result->value().has_value());
        if (test.expectPermissionRequired) {
            EXPECT_EQ(result->value().error().code, AccessibilityPermissionFailure::permissionRequired);
            EXPECT_EQ(capture.messages("items"),
                      (std::vector<std::string>{
                          "Accessibility permission is unavailable after Continue for Unminimize All Windows"}));
        } else {
            EXPECT_TRUE(cancelled(*result));
            EXPECT_TRUE(capture.messages("items").empty());
        }
        EXPECT_FALSE(coordinator->hasPendingRequest());
    }
}

TEST_F(PermissionCoordinatorTest, AQueuedRequestCancelledWhileTheWindowBeforeItIsOpenEndsWithItAndShowsNothing) {
    auto [first, firstResult] = authorize(Purpose::stopRunningInBackground("Mail"));
    auto [second, secondResult] = authorize(Purpose::unminimizeAllWindows("Notes"));
    executor.runUntilIdle();
    second.cancel();
    executor.runUntilIdle();
    // Cancelling a queued request does not end it at once: its slot remains empty until the window
    // ahead is answered. Then its turn comes, and the earlier cancellation ends it before a window
    // is shown.
    EXPECT_FALSE(secondResult->has_value());
    EXPECT_EQ(windows->open.size(), 1U);

    windows->answer(false);
    executor.runUntilIdle();
    EXPECT_TRUE(cancelled(*firstResult));
    EXPECT_TRUE(cancelled(*secondResult));
    EXPECT_EQ(windows->shown.size(), 1U);
    EXPECT_FALSE(coordinator->hasPendingRequest());
}

TEST_F(PermissionCoordinatorTest, AChangedTrustReadingIsAnnouncedInALaterTurn) {
    std::vector<bool> announced;
    // The three readings below are false, true, true. The first announces nothing and the repeated
    // true adds nothing, so one change leaves one entry.
    const Connection connection = coordinator->trustChanged().connect([&](bool now) { announced.push_back(now); });
    (void)coordinator->isTrusted();
    trusted = true;
    (void)coordinator->isTrusted();
    (void)coordinator->isTrusted();
    // isTrusted() does not call listeners itself. The announcement waits for an executor turn, so
    // a listener does not run in the middle of the reading that found the change.
    EXPECT_TRUE(announced.empty());
    executor.runUntilIdle();
    EXPECT_EQ(announced, (std::vector<bool>{true}));
}

TEST(PermissionPurposeTest, TextsNameTheProductAndThePayload) {
    EXPECT_EQ(Purpose::stopRunningInBackground("Mail").explanation(),
              "Zelmar Vek needs Accessibility access to stop \u201CMail\u201D from running in the background.");
    EXPECT_EQ(Purpose::savedPalettes("notification badges").explanation(),
              "Some palettes on your attached displays are configured to use features that require Accessibility "
              "access: notification badges. Enable access for Zelmar Vek so these features can work as expected.");
    EXPECT_EQ(accessibilityPermissionInstruction(false),
              "Go to System Settings \u2192 Privacy & Security \u2192 Accessibility and enable access for Zelmar Vek. "
              "If Zelmar Vek isn\u2019t listed, use the \u201C+\u201D button to add it. Then return here and click "
              "Continue.");
}

class PermissionModelTest : public ::testing::Test {
protected:
    // The environment reads the fixture's fields through this, so a test can change trust or make
    // settings fail under a live model, and a model must not be used after the fixture is gone.
    // Sleeping on the manual clock makes polling depend on advance() instead of real time.
    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> make() {
        ZelmarVekAccessibilityPermissionModel::Environment environment;
        environment.mainExecutor = &executor;
        environment.isTrusted = [this] { return trusted; };
        environment.openSettings = [this]() -> Expected<void, Error> {
            ++opened;
            if (settingsFail) {
                return unexpected(Error::cocoa(CocoaError::featureUnsupported));
            }
            return {};
        };
        environment.onProceed = [this] { ++proceeded; };
        environment.sleep = [this](Duration duration) { return sleepFor(clock, duration); };
        auto model = ZelmarVekAccessibilityPermissionModel::create(Purpose{}, std::move(environment));
        model->setOnFinish([this](bool authorized) { finished.push_back(authorized); });
        return model;
    }

    // The first run lets a task that was just started reach its sleep before time moves; otherwise
    // that sleep would begin after the jump and miss it. The second run carries out what the clock
    // has woken.
    void advance(Duration duration) {
        executor.runUntilIdle();
        clock.advance(duration);
        executor.runUntilIdle();
    }

    ManualExecutor executor;
    ManualClock clock;
    bool trusted = false;
    bool settingsFail = false;
    int opened = 0;
    int proceeded = 0;
    std::vector<bool> finished;
};

TEST_F(PermissionModelTest, AGrantIsNoticedAtTheNextPollAndOnlyContinueFinishes) {
    const auto model = make();
    model->performPrimaryAction();
    executor.runUntilIdle();
    EXPECT_EQ(model->phase(), Phase::waiting);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(proceeded, 1);

    trusted = true;
    // Trust is already there, but after 4 s no poll has seen it and the phase is still waiting.
    // The next second makes 4 + 1 = 5 s, the poll runs and the phase turns to ready.
    advance(4s);
    EXPECT_EQ(model->phase(), Phase::waiting);
    advance(1s);
    EXPECT_EQ(model->phase(), Phase::ready);
    EXPECT_FALSE(model->isPolling());
    EXPECT_TRUE(finished.empty());

    model->performPrimaryAction();
    EXPECT_EQ(model->phase(), Phase::finished);
    // A finish after the end is ignored, so the callback is not called again and the earlier true
    // stands.
    model->finish(false);
    EXPECT_EQ(finished, (std::vector<bool>{true}));
}

TEST_F(PermissionModelTest, ContinueAfterTheTrustWasRevokedOpensSettingsAgainAndWaits) {
    const auto model = make();
    model->performPrimaryAction();
    trusted = true;
    advance(5s);
    ASSERT_EQ(model->phase(), Phase::ready);
    trusted = false;
    // The action reads trust again instead of relying on the ready phase. With trust gone, it
    // opens settings a second time and restarts the polling that the grant had stopped.
    model->performPrimaryAction();
    EXPECT_EQ(model->phase(), Phase::waiting);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(model->isPolling());
    EXPECT_TRUE(finished.empty());
}

TEST_F(PermissionModelTest, SettingsThatCannotOpenShowTheErrorAndStillPollUntilTheGrantClearsIt) {
    settingsFail = true;
    const LogCapture capture;
    const auto model = make();
    // A failed opening still moves on to waiting and starts the poll, since trust can be granted
    // without the settings having been opened from here.
    model->performPrimaryAction();
    EXPECT_EQ(model->errorMessage(), accessibilityPermissionSettingsErrorMessage());
    EXPECT_EQ(model->phase(), Phase::waiting);
    EXPECT_TRUE(model->isPolling());
    ASSERT_EQ(capture.messages("items").size(), 1U);
    EXPECT_TRUE(capture.messages("items")[0].starts_with("Could not open Accessibility settings: "));

    trusted = true;
    advance(5s);
    EXPECT_EQ(model->phase(), Phase::ready);
    EXPECT_FALSE(model->errorMessage().has_value());
}

TEST_F(PermissionModelTest, CancelEndsPollingAndDroppingTheModelEndsItsTask) {
    auto model = make();
    model->performPrimaryAction();
    model->finish(false);
    EXPECT_EQ(model->phase(), Phase::finished);
    EXPECT_FALSE(model->isPolling());
    EXPECT_EQ(finished, (std::vector<bool>{false}));

    // This model goes away while its poll is pending. Ten seconds is twice the poll time, so a
    // surviving task would have had its chance to act; the one entry in finished is still that of
    // the cancelled model.
    auto dropped = make();
    dropped->performPrimaryAction();
    dropped.reset();
    trusted = true;
    advance(10s);
    EXPECT_EQ(finished.size(), 1U);
}

} // namespace
} // namespace zelmar
