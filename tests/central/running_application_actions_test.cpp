/*
 * Runs the click, reopen, reveal, terminate and background paths of running applications against
 * handlers that record each call instead of touching the system. The fixture fills a set of
 * operations, and makeActions copies them into the environment, so a test replaces handlers or
 * flags before it calls makeActions. Work that has to wait sits on a manual executor and a manual
 * clock, and its effects appear only once the test runs or advances them. Results are read from
 * the fixture's recording vectors and from the captured log.
 */
#include "central/actions/running_application_actions.h"

#include "foundation/async/clocks/manual_clock.h"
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

using Action = RunningApplicationClickAction;
using Termination = RunningApplicationTerminationAction;
using Application = platform::RunningApplicationRef;

// The parameter is taken by value, so the coroutine keeps its own reference to the application
// after the handler that made the task has returned.
Task<Expected<Application, Error>> openAs(Application opened) {
    co_return opened;
}

// Fails only once its task runs, so the call that starts the stop can still succeed and the error
// shows up later, in the log.
Task<Expected<void, Error>> stopRefused(RunningApplicationDescriptor) {
    co_return unexpected(Error::cocoa(CocoaError::featureUnsupported, "Another stop is in progress"));
}

class RunningApplicationActionsTest : public ::testing::Test {
protected:
    // The handlers capture the fixture, not values. Copies made by makeActions therefore still
    // record here, and still see later changes to activationSucceeds and failingHide.
    RunningApplicationActionsTest() {
        record->processIdentifier = 42;
        record->bundleIdentifier = "co.example.mail";
        record->localizedName = "Mail";
        descriptor.id.bundleIdentifier = "co.example.mail";
        descriptor.id.processIdentifier = 42;
        descriptor.localizedName = "Mail";
        descriptor.bundleURL = Url::fileURL("/Applications/Mail.app");

        operations.activateHandler = [this](const Application& application, bool allWindows) {
            activations.push_back({application->processIdentifier, allWindows});
            return activationSucceeds;
        };
        operations.hideHandler = [this](platform::Pid pid) {
            hidden.push_back(pid);
            // The pid is recorded before the result is chosen, so a hide that fails appears in the
            // list as well.
            return pid != failingHide;
        };
        operations.terminateHandler = [this](const Application&) {
            terminations.push_back("quit");
            return true;
        };
        operations.forceTerminateHandler = [this](const Application&) {
            terminations.push_back("forceQuit");
            // Force quit is refused here by default, which lets a test show that escalation does
            // not depend on the request being accepted.
            return false;
        };
        operations.sendSIGKILLHandler = [this](platform::Pid pid) {
            kills.push_back(pid);
            return true;
        };
        operations.frontmostApplicationHandler = [] {
            return std::optional<RunningApplicationOperations::ApplicationReference>({"co.example.notes", 7});
        };
        // Mail is listed twice, as pid 42 and, in capitals, as pid 43. Hiding the others must
        // spare both, so a match by exact spelling or by pid alone would wrongly hide 43.
        operations.regularApplicationsHandler = [] {
            return std::vector<RunningApplicationOperations::ApplicationReference>{
                {"co.example.notes", 7}, {"CO.EXAMPLE.MAIL", 43}, {"co.example.mail", 42}, {"co.example.music", 9}};
        };
    }

    // Takes a snapshot of the operations, but hands over the executor and clock by address and
    // reads the live application through the fixture. After this call, replacing a handler in the
    // fixture has no effect on the returned actions, while changing record or live does.
    std::shared_ptr<RunningApplicationActions> makeActions() {
        RunningApplicationActions::Environment environment;
        environment.operations = operations;
        environment.liveApplication = [this](const RunningApplicationDescriptor&) { return live; };
        environment.mainExecutor = &main;
        environment.clock = &clock;
        environment.revealInFinder = [this](const Url& url) { revealed.push_back(url.path()); };
        auto actions = RunningApplicationActions::create(std::move(environment));
        actions->onAppActivationHandled = [this] { ++activationNotices; };
        return actions;
    }

    ManualExecutor main;
    ManualClock clock;
    LogCapture log;
    std::shared_ptr<platform::RunningApplication> record = std::make_shared<platform::RunningApplication>();
    // Refers to the same object as record, so a test that edits record changes what the actions
    // see. It is declared after record because it is initialised from it.
    Application live = record;
    RunningApplicationDescriptor descriptor;
    RunningApplicationOperations operations;
    bool activationSucceeds = true;
    // Matches none of the listed pids, so hiding succeeds until a test names one of them.
    platform::Pid failingHide = -100;
    std::vector<std::pair<platform::Pid, bool>> activations;
    std::vector<platform::Pid> hidden;
    std::vector<std::string> terminations;
    std::vector<platform::Pid> kills;
    std::vector<std::string> revealed;
    std::vector<std::string> openedPaths;
    int activationNotices = 0;
};

TEST(RunningApplicationClickActionTest, CommandWinsOverShiftAndOptionOrControlChangeNothing) {
    PaletteConfiguration configuration;
    configuration.runningApplicationClickAction = Action::activate;
    configuration.runningApplicationShiftClickAction = Action::hide;
    configuration.runningApplicationCommandClickAction = Action::revealInFinder;
    // The three configured actions differ, so the result shows which modifier decided. Command
    // with Shift gives revealInFinder and not hide; Option or Control alone falls through to the
    // plain click's activate.
    const struct {
        std::uint64_t flags;
        Action expected;
    } cases[] = {
        {0, Action::activate},
        {modifier_flags::shift, Action::hide},
        {modifier_flags::command, Action::revealInFinder},
        {modifier_flags::command | modifier_flags::shift, Action::revealInFinder},
        {modifier_flags::option, Action::activate},
        {0x40000 /* Control */, Action::activate},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(runningApplicationClickActionFor(configuration, testCase.flags), testCase.expected) << testCase.flags;
    }
}

TEST(RunningApplicationDescriptionTest, NamesBundleRecordedPidAndSerialNumber) {
    RunningApplicationDescriptor descriptor;
    descriptor.localizedName = "Mail";
    descriptor.id.processIdentifier = 42;
    // A missing bundle identifier and a missing serial number are spelled out as "unknown" and
    // "none", so the text keeps its four parts. Once set, a serial number of {1, 2} is written
    // 1:2.
    EXPECT_EQ(describeRunningApplication(descriptor), "Mail, bundle unknown, recorded pid 42, ASN none");
    descriptor.id.bundleIdentifier = "co.example.mail";
    descriptor.id.applicationSerialNumber = RunningApplicationSerialNumber{1, 2};
    EXPECT_EQ(describeRunningApplication(descriptor), "Mail, bundle co.example.mail, recorded pid 42, ASN 1:2");
}

TEST_F(RunningApplicationActionsTest, OptionClickWithHideOthersHidesEveryOtherApplicationFirstEvenAfterAFailure) {
    // Pid 7 comes first in the list, so its failure happens while pid 9 is still to be hidden.
    // Stopping at the first failure would leave 9 out.
    failingHide = 7;
    PaletteConfiguration configuration;
    configuration.runningApplicationClickAction = Action::activate;
    configuration.runningApplicationOptionModifierAction = Action::hideOthers;
    auto actions = makeActions();
    actions->handleClick(configuration, descriptor, modifier_flags::option);
    // Of 7, 43, 42 and 9 only two remain: 42 is the clicked process and 43 shares its bundle
    // identifier apart from case.
    EXPECT_EQ(hidden, (std::vector<platform::Pid>{7, 9}));
    EXPECT_TRUE(test_support::logContains(
        log, "Failed to perform hideOthers by hiding running application with pid 7 before clicking "
             "pid 42"));
    ASSERT_EQ(activations.size(), 1u);
    // The click itself still goes ahead after the failed hide, for the clicked pid and without
    // asking for all windows.
    EXPECT_EQ(activations[0], std::make_pair(platform::Pid(42), false));
    // The whole click gives one notice, however many applications were hidden on the way.
    EXPECT_EQ(activationNotices, 1);
}

TEST_F(RunningApplicationActionsTest, ARecordWithoutAProcessIsReopenedThroughItsBundleURL) {
    // The record still exists, but a pid of zero means that it has no process to activate, so the
    // bundle URL is the only way left.
    record->processIdentifier = 0;
    auto reopened = std::make_shared<platform::RunningApplication>();
    reopened->processIdentifier = 77;
    operations.openApplicationHandler = [this, reopened](Url url) {
        openedPaths.push_back(url.path());
        return openAs(reopened);
    };
    auto actions = makeActions();
    // True here means that the reopening was started. Its outcome is known only after the executor
    // has run.
    ASSERT_TRUE(actions->performRunningApplicationAction(Action::activate, live, descriptor));
    main.runUntilIdle();
    EXPECT_EQ(openedPaths, (std::vector<std::string>{"/Applications/Mail.app"}));
    EXPECT_TRUE(activations.empty()) << "reopening without all windows activates nothing more";
    EXPECT_TRUE(test_support::logContains(log, "has no verified live process for Mail"));
}

TEST_F(RunningApplicationActionsTest, ShowAllWindowsWhoseActivationFailsReopensAndActivatesTheReopenedInstance) {
    // Applies to every activation, the one of the reopened instance included. That second failure
    // must not lead to another reopening.
    activationSucceeds = false;
    auto reopened = std::make_shared<platform::RunningApplication>();
    reopened->processIdentifier = 77;
    operations.openApplicationHandler = [reopened](Url) { return openAs(reopened); };
    auto actions = makeActions();
    ASSERT_TRUE(actions->performRunningApplicationAction(Action::showAllWindows, live, descriptor));
    main.runUntilIdle();
    // First the live process 42 is asked for all its windows and refuses, then the application is
    // opened and the instance it yields, 77, is asked the same. The flag stays true across the
    // reopening.
    EXPECT_EQ(activations, (std::vector<std::pair<platform::Pid, bool>>{{42, true}, {77, true}}));
}

TEST_F(RunningApplicationActionsTest, AFailedReopenFallsBackToTheLiveProcess) {
    auto actions = makeActions(); // the default operations refuse to open
    // The result is true although opening is going to fail, since the failure arises inside the
    // started task.
    ASSERT_TRUE(actions->performRunningApplicationAction(Action::reopen, live, descriptor));
    main.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Failed to reopen Mail"));
    // The live process is activated without all windows, as reopen did not ask for them.
    EXPECT_EQ(activations, (std::vector<std::pair<platform::Pid, bool>>{{42, false}}));
}

TEST_F(RunningApplicationActionsTest, RevealWithoutBundleURLIsSilentOnlyForALiveProcess) {
    // The record has no bundle path yet either, so the first two calls have nothing to reveal and
    // differ only in whether a process exists.
    descriptor.bundleURL.reset();
    auto actions = makeActions();
    actions->performRunningApplicationAction(Action::revealInFinder, live, descriptor);
    // Checked between the two calls, so the message found next must come from the call without an
    // application.
    EXPECT_TRUE(log.messages("items").empty());
    actions->performRunningApplicationAction(Action::revealInFinder, nullptr, descriptor);
    EXPECT_TRUE(test_support::logContains(log, "Cannot reveal Mail"));
    EXPECT_TRUE(revealed.empty());

    // With no URL in the descriptor, the bundle path of the live record takes its place.
    record->bundlePath = "/Applications/Mail.app";
    actions->performRunningApplicationAction(Action::revealInFinder, live, descriptor);
    EXPECT_EQ(revealed, (std::vector<std::string>{"/Applications/Mail.app"}));
}

TEST_F(RunningApplicationActionsTest, FinderCompletionRunsAtOnceWithoutTaskAndAfterTheTaskOtherwise) {
    PaletteConfiguration configuration;
    configuration.runningApplicationClickAction = Action::hide;
    // Hiding finishes inside the call, whereas reopening needs a task; the two clicks cover both
    // ways of completing.
    configuration.runningApplicationShiftClickAction = Action::reopen;
    auto actions = makeActions();
    int completions = 0;
    actions->handleClick(configuration, descriptor, 0, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    actions->handleClick(configuration, descriptor, modifier_flags::shift, [&] { ++completions; });
    // Still 1: the second completion waits for the reopening task. No open handler is set, so that
    // task fails to open, and the completion runs all the same.
    EXPECT_EQ(completions, 1);
    main.runUntilIdle();
    EXPECT_EQ(completions, 2);
}

TEST_F(RunningApplicationActionsTest, ForceQuitEscalatesOnlyWhileTheSameProcessStillRuns) {
    enum class Outcome { exits, keepsRunning, replaced };
    for (const Outcome outcome : {Outcome::exits, Outcome::keepsRunning, Outcome::replaced}) {
        kills.clear();
        // The previous round may have left the record terminated or with pid 43, so both fields
        // are put back before the next one.
        record->processIdentifier = 42;
        record->isTerminated = false;
        auto actions = makeActions();
        ASSERT_TRUE(actions->terminateRunningApplication(Termination::forceQuit, descriptor));
        // Lets the task reach its wait before the clock moves. Time advanced earlier would not
        // count towards that wait.
        main.runUntilIdle();
        // Four seconds in, nothing may have been killed. The outcome is set now, inside the
        // waiting time, so the check has to look at the record again when the wait ends at five
        // seconds.
        clock.advance(std::chrono::seconds(4), main);
        if (outcome == Outcome::exits) {
            record->isTerminated = true;
        } else if (outcome == Outcome::replaced) {
            // The record now names another process. Killing the remembered 42 could hit an
            // unrelated process, and 43 was never asked to quit, so neither is killed.
            record->processIdentifier = 43;
        }
        EXPECT_TRUE(kills.empty());
        clock.advance(std::chrono::seconds(1), main);
        main.runUntilIdle();
        // Only the process that is still running as 42 gets the signal, and it gets it once.
        EXPECT_EQ(kills,
                  outcome == Outcome::keepsRunning ? std::vector<platform::Pid>{42} : std::vector<platform::Pid>{})
            << static_cast<int>(outcome);
    }
    EXPECT_TRUE(test_support::logContains(log, "Failed to force terminate running application Mail with pid 42"))
        << "the refused request is logged and still escalated";
}

TEST_F(RunningApplicationActionsTest, ForceQuitOfARecordWithoutProcessIsIgnoredButQuitStillAsks) {
    record->processIdentifier = 0;
    auto actions = makeActions();
    // Refused before the force terminate handler is reached; otherwise "forceQuit" would stand in
    // the recorded terminations below.
    EXPECT_FALSE(actions->terminateRunningApplication(Termination::forceQuit, descriptor));
    EXPECT_TRUE(
        test_support::logContains(log, "Ignoring Force Quit for application Mail because it has no live process"));
    // The handler is called and accepts, yet the result is false, so a caller cannot read false as
    // "nothing was asked".
    EXPECT_FALSE(actions->terminateRunningApplication(Termination::quit, descriptor));
    EXPECT_EQ(terminations, (std::vector<std::string>{"quit"}));
}

TEST_F(RunningApplicationActionsTest, WithoutTerminationSupportQuitAndForceQuitDoNothingSilently) {
    // Has to be set before makeActions, which copies the operations.
    operations.supportsTermination = false;
    auto actions = makeActions();
    EXPECT_FALSE(actions->terminateRunningApplication(Termination::quit, descriptor));
    EXPECT_FALSE(actions->terminateRunningApplication(Termination::forceQuit, descriptor));
    EXPECT_TRUE(terminations.empty());
    EXPECT_TRUE(log.messages("items").empty());
}

TEST_F(RunningApplicationActionsTest, TerminationWithoutARecordIsRefused) {
    // The descriptor still names a bundle and a pid, but these alone are not enough to terminate
    // anything.
    live = nullptr;
    auto actions = makeActions();
    EXPECT_FALSE(actions->terminateRunningApplication(Termination::quit, descriptor));
    EXPECT_TRUE(test_support::logContains(log, "Cannot terminate Mail, bundle co.example.mail"));
    EXPECT_EQ(activationNotices, 0);
}

TEST_F(RunningApplicationActionsTest, BackgroundApplicationsOpenByBundleURLAndStopByASNOnlyWhenMarked) {
    operations.stopRunningInBackgroundHandler = stopRefused;
    operations.openApplicationHandler = [this](Url url) {
        openedPaths.push_back(url.path());
        return openAs(record);
    };
    auto actions = makeActions();
    // The bundle URL is present, so this refusal can only be due to the descriptor not being
    // marked as running in the background.
    EXPECT_FALSE(actions->openBackgroundApplication(descriptor));
    EXPECT_FALSE(actions->stopBackgroundApplication(descriptor));
    EXPECT_TRUE(test_support::logContains(log, "Refused to open running application Mail"));
    EXPECT_TRUE(test_support::logContains(log, "Refused to stop running application Mail"));

    descriptor.isRunningInBackground = true;
    EXPECT_FALSE(actions->stopBackgroundApplication(descriptor)) << "no serial number";
    ASSERT_TRUE(actions->openBackgroundApplication(descriptor)) << "a bundle URL is enough to open";
    main.runUntilIdle();
    EXPECT_EQ(openedPaths, (std::vector<std::string>{"/Applications/Mail.app"}));

    // Swaps what is known: before, a URL without a serial number; now, a serial number without a
    // URL. Each operation therefore fails exactly where the other one works.
    descriptor.bundleURL.reset();
    descriptor.id.applicationSerialNumber = RunningApplicationSerialNumber{3, 14};
    EXPECT_FALSE(actions->openBackgroundApplication(descriptor));
    // True although the stop is going to be refused, because the refusal comes from the started
    // task and is only logged.
    ASSERT_TRUE(actions->stopBackgroundApplication(descriptor)) << "a serial number is enough to stop";
    main.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Could not stop background application Mail, ASN 3:14: "));
    // Two calls were accepted, one open and one stop. The four refused calls add no notice.
    EXPECT_EQ(activationNotices, 2);
}

} // namespace
} // namespace zelmar
