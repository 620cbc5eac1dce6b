/*
 * Follows a shortcut command from a palette cell to the shortcut service and back to the failure
 * callbacks. Each command builds a fresh action context for its cell, whose service and URL opener
 * record into the fixture. A started run keeps its identifier among the running ones until the
 * manual clock has moved one second, so a test calls run to start it and finishRuns to let it end.
 * Failures arrive through showFailure, and some of them through markUnavailable as well.
 */
#include "central/actions/shortcut_actions.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/foundation/log_contains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Command = ShortcutContextMenuCommand;

// A run that takes one second on the test's clock, then ends with `outcome`.
Task<Expected<void, Error>> runFor(Clock* clock, std::optional<Error> outcome) {
    co_await sleepFor(*clock, std::chrono::seconds(1));
    if (outcome) {
        co_return unexpected(*outcome);
    }
    co_return Expected<void, Error>();
}

Task<Expected<Url, Error>> editURLOf(std::string identifier) {
    co_return Url::parse("shortcuts://open-shortcut?id=" + identifier).value();
}

// Has the code of a user cancellation in a different domain, so a check of the code alone would
// take it for one.
Error otherDomainMinus128() {
    Error error;
    error.domain = "co.example.OtherDomain";
    error.code = kUserCanceledErr;
    error.description = "Something else";
    return error;
}

class ShortcutActionsTest : public ::testing::Test {
protected:
    ShortcutActionsTest() {
        ShortcutActions::Environment environment;
        environment.mainExecutor = &main;
        environment.makeContext = [this](const PalettePresentationItem& cell) {
            ItemActionContext context{cell, ShortcutService{}, SecurityScopedResourceAccess{}, FileOperations{}, {}};
            context.shortcutService.run = [this](std::string identifier) {
                runs.push_back(identifier);
                // runError is copied into the coroutine here, so changing it later affects only
                // later runs.
                return runFor(&clock, runError);
            };
            context.shortcutService.editURL = editURLOf;
            context.openURL = [this](const Url&) {
                ++edits;
                return true;
            };
            return context;
        };
        environment.showFailure = [this](const Uuid& palette, const std::optional<Uuid>&,
                                         ShortcutActionFailure failure) {
            // Checked inside the callback, so each failure in each test has to name the palette
            // the command came from.
            EXPECT_EQ(palette, paletteID);
            failures.push_back(failure);
        };
        environment.markUnavailable = [this](const std::string& id) { unavailable.push_back(id); };
        actions = ShortcutActions::create(std::move(environment));
    }

    // makeShortcut requires a reference, so a dummy one is passed and then removed. The result is
    // still a Shortcut item, only without a reference.
    PalettePresentationItem shortcutCell(std::optional<ShortcutReference> reference) const {
        PaletteItem item = PaletteItem::makeShortcut(itemID, reference.value_or(ShortcutReference{"x", "x"}));
        if (!reference) {
            item.shortcut.reset();
        }
        return PalettePresentationItem{PalettePresentationItem::Shortcut{item}};
    }

    // Returns with the run started but still waiting on the clock. Draining the executor does not
    // move time, so the run stays in progress until finishRuns.
    void run(Command command = Command::run) {
        actions->performShortcutAction(command, shortcutCell(reference), paletteID, std::nullopt);
        main.runUntilIdle();
    }
    void finishRuns() { clock.advance(std::chrono::seconds(1), main); }

    ManualExecutor main;
    ManualClock clock;
    LogCapture log;
    Uuid itemID = Uuid::random();
    Uuid paletteID = Uuid::random();
    ShortcutReference reference{"shortcut-1", "Morning"};
    std::optional<Error> runError;
    std::vector<std::string> runs;
    int edits = 0;
    std::vector<ShortcutActionFailure> failures;
    std::vector<std::string> unavailable;
    // Declared last and so released first, before the executor, the clock and the vectors that its
    // callbacks refer to.
    std::shared_ptr<ShortcutActions> actions;
};

TEST_F(ShortcutActionsTest, ASecondRunWhileTheFirstIsGoingIsDroppedButAnEditProceeds) {
    run();
    run();
    run(Command::edit);
    // Three commands, one run: the second is dropped because the identifier is in use. The edit
    // passes although it names the same shortcut, so the guard covers runs only.
    EXPECT_EQ(runs, (std::vector<std::string>{"shortcut-1"}));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(actions->runningShortcutIDs(), (std::set<std::string>{"shortcut-1"}));
    finishRuns();
    EXPECT_TRUE(actions->runningShortcutIDs().empty());
    run();
    EXPECT_EQ(runs.size(), 2u) << "once finished, the shortcut runs again";
}

TEST_F(ShortcutActionsTest, FailuresAreShownUnlessTheUserCancelledByDomainAndCode) {
    // Only the missing shortcut is both shown and marked unavailable. A timeout says nothing about
    // whether the shortcut exists, so it is shown without the mark.
    const struct {
        const char* name;
        Error error;
        bool shown;
        bool markedUnavailable;
    } cases[] = {
        {"missing", toError(ShortcutServiceError::missing), true, true},
        {"timed out", toError(ShortcutServiceError::timedOut), true, false},
        {"user cancel", Error::osStatus(kUserCanceledErr), false, false},
        {"-128 of another domain", otherDomainMinus128(), true, false},
        {"task cancelled", Error::cancelled(), false, false},
    };
    for (const auto& testCase : cases) {
        failures.clear();
        unavailable.clear();
        log.clear();
        runError = testCase.error;
        run();
        finishRuns();
        EXPECT_EQ(failures.size(), testCase.shown ? 1u : 0u) << testCase.name;
        EXPECT_EQ(unavailable.size(), testCase.markedUnavailable ? 1u : 0u) << testCase.name;
        // The identifier must be released after a failure or a cancellation too. If it stayed, the
        // next case, which uses the same shortcut, would be dropped as a second run.
        EXPECT_TRUE(actions->runningShortcutIDs().empty()) << testCase.name;
        if (testCase.shown) {
            EXPECT_EQ(failures[0].itemID, itemID);
            EXPECT_EQ(failures[0].message, testCase.error.localizedDescription()) << testCase.name;
        }
    }
    // The log is cleared at the start of each case, so this message can only come from the last
    // one, the cancelled task.
    EXPECT_TRUE(test_support::logContains(log, "Shortcut action cancelled for shortcut-1"));
}

TEST_F(ShortcutActionsTest, ARepeatedFailureIsANewValue) {
    runError = toError(ShortcutServiceError::timedOut);
    run();
    finishRuns();
    run();
    finishRuns();
    ASSERT_EQ(failures.size(), 2u);
    // Both failures have the same palette, item and error, so equality must take in something that
    // differs from one occurrence to the next.
    EXPECT_NE(failures[0], failures[1]);
}

TEST_F(ShortcutActionsTest, AShortcutItemWithoutReferenceShowsTheMissingTextWithoutMarkingIt) {
    actions->performShortcutAction(Command::run, shortcutCell(std::nullopt), paletteID, std::nullopt);
    main.runUntilIdle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, description(ShortcutServiceError::missing));
    // Without a reference there is no identifier that could be marked.
    EXPECT_TRUE(unavailable.empty());
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(test_support::logContains(log, "has no saved reference"));
}

TEST_F(ShortcutActionsTest, ACellWithoutPinnedItemIsRefused) {
    // A running application's cell holds no palette item, so there is nothing to attach a failure
    // to; the refusal goes to the log only.
    PalettePresentationItem cell{PalettePresentationItem::RunningApplication{RunningApplicationDescriptor{}, {}}};
    actions->performShortcutAction(Command::run, cell, paletteID, std::nullopt);
    main.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Cannot perform shortcut action without a persisted item"));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(runs.empty());
}

} // namespace
} // namespace zelmar
