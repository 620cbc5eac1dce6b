/*
 * Runs shortcut actions against a fake application on a manual executor and a manual clock, so
 * that waits and time limits move only when a test moves them. The fixture spawns each action
 * inside a coroutine that turns its result or exception into an outcome shared with the test, then
 * drains the executor. An action that still waits for readiness leaves that outcome untouched. The
 * test can then set readiness, advance the clock or cancel the handle, and check the outcome, the
 * fake's state and the log.
 */
#include "app/core/shell/shortcut_actions.h"

#include <gtest/gtest.h>

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observed.h"

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;
using Action = ZelmarVekShortcutAction;

// All three fields keep their defaults while the action is waiting, so an empty count alone does
// not tell a failure from a pending action.
struct Outcome {
    std::optional<int> count;
    bool unavailable = false;
    bool cancelled = false;
};

// The shared pointer keeps the outcome alive for as long as the coroutine is suspended. Exceptions
// other than the two caught here pass on to the spawned task.
Task<void> capture(Task<int> task, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->count = co_await std::move(task);
    } catch (const ZelmarVekShortcutError&) {
        outcome->unavailable = true;
    } catch (const CancellationError&) {
        outcome->cancelled = true;
    }
}

class FakeApplication final : public ZelmarVekShortcutApplication {
public:
    bool isReadyForShortcuts() const override { return ready.get(); }
    void setDockIconShown(bool shown) override { showDockIcon = shown; }
    bool showsDockIcon() const override { return showDockIcon; }
    PalettePresentation& palettePresentation() override { return presentation; }
    // Answers the number of names, so a test can tell that the count came through the action: two
    // names give 2.
    int setPaletteVisibility(PaletteVisibility visibility, const std::vector<std::string>& names) override {
        lastVisibility = visibility;
        return static_cast<int>(names.size());
    }

    // Observed rather than a plain bool, so that setting it wakes a waiting action without the
    // clock moving any further.
    Observed<bool> ready{false};
    bool showDockIcon = true;
    PalettePresentation presentation;
    std::optional<PaletteVisibility> lastVisibility;
};

class ShortcutActionsTest : public ::testing::Test {
protected:
    // The action holds its target weakly, which lets a test pass an empty pointer for an
    // application that is not registered.
    std::shared_ptr<Outcome> run(Action action, std::weak_ptr<ZelmarVekShortcutApplication> target) {
        auto outcome = std::make_shared<Outcome>();
        handle = spawn(main, capture(performShortcutAction(std::move(target), kShortcutReadinessLimit,
                                                           std::move(action), main, clock),
                                     outcome));
        // Takes the action to its end, or to its wait if the application is not ready yet.
        main.runUntilIdle();
        return outcome;
    }
    std::shared_ptr<Outcome> run(Action action) { return run(std::move(action), application); }

    LogCapture logs{LogLevel::info};
    ManualExecutor main;
    ManualClock clock;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    // Kept after run() returns so that a test can cancel the action. Declared last and so
    // destroyed first, while the executor and the clock are still there.
    TaskHandle<void> handle;
};

TEST_F(ShortcutActionsTest, AnActionWaitsForTheControllerAndRunsAsSoonAsItHasStarted) {
    const auto outcome = run({Action::SetPalettePresentation{PalettePresentationMode::hidden}});
    EXPECT_FALSE(outcome->count);
    // Ten of the thirty seconds allowed pass, so the action is still waiting when readiness comes.
    clock.advance(10s, main);
    application->ready.set(true);
    main.runUntilIdle();
    // This action completes with 0, which is not the empty count of an action still waiting.
    EXPECT_EQ(outcome->count, 0);
    EXPECT_EQ(application->presentation.mode(), PalettePresentationMode::hidden);
}

TEST_F(ShortcutActionsTest, HidingWhatIsHiddenMakesNoObservableChange) {
    application->ready.set(true);
    application->presentation.setMode(PalettePresentationMode::hidden);
    int changes = 0;
    // Reading the mode in the first closure is what subscribes to it. The mode is already hidden
    // by then, so the setup itself is not counted.
    auto tracking = withObservationTracking([&] { application->presentation.mode(); }, [&] { ++changes; });
    run({Action::SetPalettePresentation{PalettePresentationMode::hidden}});
    EXPECT_EQ(changes, 0);
}

TEST_F(ShortcutActionsTest, ByNameActionsAnswerTheCountAndToggleTwiceRestoresTheDockIcon) {
    application->ready.set(true);
    EXPECT_EQ(run(zelmarVekShortcutIntents()[4].action({"work", "home"}))->count, 2);
    EXPECT_EQ(application->lastVisibility, PaletteVisibility::autoHide);
    run({Action::ToggleDockIcon{}});
    EXPECT_FALSE(application->showDockIcon);
    run({Action::ToggleDockIcon{}});
    EXPECT_TRUE(application->showDockIcon);
    // The two toggles left the icon shown, so the false below comes from this intent alone.
    run(zelmarVekShortcutIntents()[7].action());
    EXPECT_FALSE(application->showDockIcon);
}

TEST_F(ShortcutActionsTest, WithoutARegisteredApplicationTheActionIsUnavailable) {
    const auto outcome = run({Action::ToggleDockIcon{}}, {});
    EXPECT_TRUE(outcome->unavailable);
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{
                  "Rejected the Shortcuts action toggleDockIcon because the application is not registered"});
}

TEST_F(ShortcutActionsTest, AnApplicationNotReadyWithinThirtySecondsMakesTheActionUnavailable) {
    const auto outcome = run({Action::SetDockIconShown{false}});
    // Reaching the limit exactly already ends the wait. The action asked for false, so an icon
    // still shown proves that it never ran.
    clock.advance(30s, main);
    main.runUntilIdle();
    EXPECT_TRUE(outcome->unavailable);
    EXPECT_TRUE(application->showDockIcon);
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{"Rejected the Shortcuts action setDockIconShown(false) because the application "
                                       "did not become ready within 30 seconds"});
}

TEST_F(ShortcutActionsTest, CancellingDuringTheWaitYieldsCancellationNotUnavailable) {
    const auto outcome = run({Action::SetPaletteVisibility{PaletteVisibility::show, {"Work"}}});
    handle.cancel();
    // Lets the suspended coroutine resume with the cancellation and fill the outcome.
    main.runUntilIdle();
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->unavailable);
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{"Cancelled the Shortcuts action setPaletteVisibility(show, [\"Work\"])"});
}

// The positions are part of what is kept: the by-name test above picks entries 4 and 7 by index.
TEST(ShortcutIntents, TheEightIntentsKeepTheirOrderTitlesAndPhrases) {
    const auto& intents = zelmarVekShortcutIntents();
    ASSERT_EQ(intents.size(), 8U);
    EXPECT_EQ(intents[3].title, "Show Palettes (By Name)");
    EXPECT_EQ(intents[3].parameterSummary, "Show palettes named ${paletteNames}");
    EXPECT_EQ(intents[5].phrase, "Toggle the ${applicationName} Dock icon");
    EXPECT_EQ(intents[2].action(), (Action{Action::SetPalettePresentation{PalettePresentationMode::normal}}));
}

} // namespace
} // namespace zelmar::app
