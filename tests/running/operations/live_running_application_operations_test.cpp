/*
 * Runs the live operations against the simulated workspace, process control and private services.
 * makeOperations takes its facilities from host and replaces three of them with hooks that the
 * fixture's fields steer or record, so a test that changes host or stop has to build operations
 * again. Activation first tries the Process Manager functions and falls back to the workspace, and
 * several tests break one step of that path at a time. Results are read from recorded calls, log
 * lines and the state of the simulated processes.
 */
#include "running/operations/live_running_application_operations.h"

#include "running/launch_services/process_manager_functions.h"

#include "support/running/live_operations_facilities.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/sim_private_application_services.h"
#include "platform/sim/apps/world_apps.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using platform::Pid;
using platform::RunningApplicationRef;
using Outcome = RunningApplicationOperations::SIGKILLOutcome;

// The task and the holder are parameters by value, so they live in the coroutine frame across
// suspension. The holder stays empty until the awaited task returns, which lets a test tell an
// unfinished task from a failed one.
template <typename T> Task<void> collect(Task<T> task, std::shared_ptr<std::optional<T>> into) {
    *into = co_await std::move(task);
}

// The simulated workspace, recording the options of each activation request it passes on.
class RecordingRunningApplications final : public platform::RunningApplications {
public:
    explicit RecordingRunningApplications(std::shared_ptr<platform::RunningApplications> inner)
        : inner_(std::move(inner)) {}

    std::vector<RunningApplicationRef> runningApplications() const override { return inner_->runningApplications(); }
    RunningApplicationRef runningApplication(Pid pid) const override { return inner_->runningApplication(pid); }
    RunningApplicationRef frontmostApplication() const override { return inner_->frontmostApplication(); }
    Signal<>& runningApplicationsChanged() override { return inner_->runningApplicationsChanged(); }
    bool activate(const RunningApplicationRef& application, platform::ActivationOptions options) override {
        // Recorded before the request is passed on, so a request that the inner workspace refuses
        // is listed too.
        activationOptions.push_back(static_cast<unsigned>(options));
        return inner_->activate(application, options);
    }

    std::vector<unsigned> activationOptions;

private:
    // Shared ownership keeps the simulated workspace alive once a test has put this wrapper in its
    // place in host.
    std::shared_ptr<platform::RunningApplications> inner_;
};

class LiveRunningApplicationOperationsTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        operations = makeOperations();
    }

    // stop is copied into the facilities here, while the two lambdas read the fixture's fields
    // each time they are called. Setting stop later therefore has no effect until this method runs
    // again.
    RunningApplicationOperations makeOperations() {
        LiveRunningApplicationOperationsFacilities facilities = test_support::liveOperationsFacilities(host);
        facilities.isCurrentApplication = [this](const platform::RunningApplication& application) {
            // While ownBundleIdentifier is empty, an application that has a bundle identifier is
            // not the current one. An application without one would be, since two empty optionals
            // compare equal.
            return application.bundleIdentifier == ownBundleIdentifier;
        };
        facilities.yieldActivationToApplication = [this](const RunningApplicationRef& application) {
            yieldedTo.push_back(application->processIdentifier);
        };
        facilities.stopRunningInBackground = stop;
        return makeLiveRunningApplicationOperations(std::move(facilities));
    }

    RunningApplicationRef running(std::string_view bundleIdentifier) const {
        return world->apps().process(bundleIdentifier);
    }
    platform::sim::SimPrivateApplicationServices& privateServices() const {
        // The cast is unchecked and relies on the base fixture having put the simulated service in
        // host.
        return static_cast<platform::sim::SimPrivateApplicationServices&>(*host.privateApplicationServices);
    }
    // Returns the argument lists of the recorded front process calls as text: the process
    // identifier, then the options. An empty result means that no such call was recorded.
    std::vector<std::vector<std::string>> frontProcessCalls() const {
        std::vector<std::vector<std::string>> calls;
        for (const auto& call : world->calls().named("PrivateApplicationServices.SetFrontProcessWithOptions")) {
            calls.push_back(call.arguments);
        }
        return calls;
    }

    // Bundle identifier of the application to be treated as this process; empty when a test does
    // not need one.
    std::optional<std::string> ownBundleIdentifier;
    // Process identifiers that activation was yielded to, in call order and with repeats kept.
    std::vector<Pid> yieldedTo;
    // Empty unless a test sets it, and such a test must then call makeOperations.
    std::function<Task<Expected<void, Error>>(RunningApplicationDescriptor)> stop;
    RunningApplicationOperations operations;
};

TEST_F(LiveRunningApplicationOperationsTest, ActivationYieldsThenGoesThroughTheProcessManagerWithTheWindowFlags) {
    const RunningApplicationRef mail = running("com.example.Mail");
    const std::string pid = std::to_string(mail->processIdentifier);
    LogCapture log;

    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, false));
    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, true));

    // Without all windows the option is 1, and with all windows it is 0. This is the reverse of
    // the workspace route, where the same two calls give 0 and 1.
    EXPECT_EQ(frontProcessCalls(), (std::vector<std::vector<std::string>>{{pid, "1"}, {pid, "0"}}));
    EXPECT_EQ(yieldedTo, (std::vector<Pid>{mail->processIdentifier, mail->processIdentifier}));
    EXPECT_EQ(world->apps().frontmost(), mail);
    // The workspace was not asked at all, so neither activation used the fallback.
    EXPECT_EQ(world->calls().count("RunningApplications.activate"), 0u);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(LiveRunningApplicationOperationsTest, ActivatingThisProcessSkipsTheYield) {
    // Terminal now counts as this process. Its activation must still make one front process call,
    // just without yielding to itself first.
    ownBundleIdentifier = "com.example.Terminal";
    operations = makeOperations();
    EXPECT_TRUE(operations.activateByProcessIdentifier(running("com.example.Terminal"), false));
    EXPECT_TRUE(yieldedTo.empty());
    EXPECT_EQ(frontProcessCalls().size(), 1u);
}

TEST_F(LiveRunningApplicationOperationsTest, WithoutTheProcessManagerActivationFallsBackAndTheProbeAnswersFalse) {
    // The fault hits the lookup of one function while the frameworks can still be opened, so the
    // table as a whole counts as unresolved.
    world->faults().on("PrivateApplicationServices.symbol", "SetFrontProcessWithOptions");
    const RunningApplicationRef mail = running("com.example.Mail");
    // Mail really is unresponsive, so a working probe would answer true. The false below shows
    // that the probe gives up without the table.
    privateServices().setUnresponsive(mail->processIdentifier, true);
    LogCapture log;

    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, false));
    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, true));
    EXPECT_FALSE(operations.isUnresponsiveHandler(mail->processIdentifier));

    const std::string line = "Could not resolve Process Manager activation functions for running application Mail "
                             "with pid " +
                             std::to_string(mail->processIdentifier) + ". Falling back to AppKit activation";
    // Both activations log the line, though the lookup is not repeated. The probe adds none.
    EXPECT_EQ(log.messages("items"), (std::vector<std::string>{line, line}));
    EXPECT_EQ(world->calls().count("RunningApplications.activate"), 2u);
    EXPECT_TRUE(frontProcessCalls().empty());
    // The table is resolved once: the framework is opened a single time and closed again.
    std::vector<std::string> opened;
    for (const auto& call : world->calls().named("PrivateApplicationServices.open")) {
        opened.push_back(call.arguments.at(0));
    }
    // Two activations and one probe have run by now, yet each path appears once,
    // ApplicationServices before CoreGraphics.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(ProcessManagerFunctions::kApplicationServicesPath),
                                                std::string(ProcessManagerFunctions::kCoreGraphicsPath)}));
    EXPECT_EQ(world->calls().count("PrivateApplicationServices.close"), 1u);
}

TEST_F(LiveRunningApplicationOperationsTest, TheWorkspaceFallbackActivatesAllWindowsOnlyWhenAsked) {
    // The framework itself cannot be opened here, which sends both activations to the workspace.
    world->faults().on("PrivateApplicationServices.open",
                       std::string(ProcessManagerFunctions::kApplicationServicesPath));
    auto recording = std::make_shared<RecordingRunningApplications>(host.runningApplications);
    // The wrapper has to be in host before makeOperations is called, because that is when the
    // facilities are gathered from host.
    host.runningApplications = recording;
    operations = makeOperations();
    const RunningApplicationRef mail = running("com.example.Mail");

    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, false));
    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, true));

    // Asking for a single window passes no option, 0, and asking for all windows passes 1.
    EXPECT_EQ(recording->activationOptions, (std::vector<unsigned>{0, 1}));
}

TEST_F(LiveRunningApplicationOperationsTest, ARefusedFrontProcessFallsBackToTheWorkspace) {
    const RunningApplicationRef mail = running("com.example.Mail");
    const std::string pid = std::to_string(mail->processIdentifier);
    world->faults()
        .on("PrivateApplicationServices.SetFrontProcessWithOptions", pid)
        .fail(Error::osStatus(platform::procNotFound));
    LogCapture log;

    EXPECT_TRUE(operations.activateByProcessIdentifier(mail, true));

    EXPECT_EQ(log.messages("items"),
              std::vector<std::string>{"Failed to activate running application Mail with pid " + pid +
                                       " through SetFrontProcessWithOptions, bringing all windows forward: true, "
                                       "status: -600. Falling back to AppKit activation"});
    // The call answered true because the fallback really brought Mail to the front.
    EXPECT_EQ(world->apps().frontmost(), mail);
}

TEST_F(LiveRunningApplicationOperationsTest, AProcessGoneMidwayFailsBothWaysWithBothLines) {
    const RunningApplicationRef mail = running("com.example.Mail");
    const std::string pid = std::to_string(mail->processIdentifier);
    // The reference outlives the process, so its name and number can still be passed to the
    // activation and appear in the log lines.
    world->apps().quit(mail->processIdentifier);
    executor.runUntilIdle();
    LogCapture log;

    EXPECT_FALSE(operations.activateByProcessIdentifier(mail, false));

    // The first line comes from the Process Manager step, which fails while looking up the serial
    // number, before any front process call. The second comes from the workspace fallback. Only
    // when both routes fail is the answer false.
    EXPECT_EQ(log.messages("items"),
              (std::vector<std::string>{"Failed to get the ProcessSerialNumber for running application Mail with pid " +
                                            pid + ", status: -600. Falling back to AppKit activation",
                                        "Failed to activate running application Mail with pid " + pid +
                                            " through AppKit, bringing all windows forward: false"}));
}

TEST_F(LiveRunningApplicationOperationsTest, TheProbeAsksTheWindowServerAboutTheProcess) {
    const Pid mail = running("com.example.Mail")->processIdentifier;
    const Pid browser = running("com.example.Browser")->processIdentifier;
    privateServices().setUnresponsive(mail, true);
    EXPECT_TRUE(operations.isUnresponsiveHandler(mail));
    EXPECT_FALSE(operations.isUnresponsiveHandler(browser));
    // An identifier that belongs to no process counts as responsive; it is not an error.
    EXPECT_FALSE(operations.isUnresponsiveHandler(99999));
    privateServices().setUnresponsive(mail, false);
    // The answer for Mail changes back at once, so the probe asks anew on each call and keeps no
    // earlier result.
    EXPECT_FALSE(operations.isUnresponsiveHandler(mail));
}

TEST_F(LiveRunningApplicationOperationsTest, KillsReachOnlyTheSimulatedProcessAndTellWhyTheyFailed) {
    const RunningApplicationRef mail = running("com.example.Mail");
    const RunningApplicationRef browser = running("com.example.Browser");
    // The fault is tied to Browser's number, so the kill of Mail further down goes through.
    world->faults().on("ProcessControl.kill", std::to_string(browser->processIdentifier)).fail(Error::posix(EPERM));

    EXPECT_EQ(operations.sendSIGKILL(browser->processIdentifier), Outcome::failed);
    EXPECT_FALSE(browser->isTerminated);

    EXPECT_EQ(operations.sendSIGKILL(mail->processIdentifier), Outcome::sent);
    EXPECT_TRUE(mail->isTerminated);
    // The same number is used again after the process has ended. This failure must be reported as
    // a missing process, unlike the refusal for Browser, which was still running.
    EXPECT_EQ(operations.sendSIGKILL(mail->processIdentifier), Outcome::noSuchProcess);
}

TEST_F(LiveRunningApplicationOperationsTest, HidingAndHideTargetsFollowTheWorkspace) {
    // As an accessory application, Terminal no longer belongs to the regular ones, so hideOthers
    // must leave it out.
    ASSERT_TRUE(world->apps().setActivationPolicy(running("com.example.Terminal")->processIdentifier,
                                                  platform::ActivationPolicy::accessory));
    const RunningApplicationRef mail = running("com.example.Mail");
    std::vector<Pid> expected;
    // The expected list follows the order of the running applications, so the comparison below
    // checks order as well as content.
    for (const auto& application : world->apps().running()) {
        if (application->activationPolicy == platform::ActivationPolicy::regular && application != mail) {
            expected.push_back(application->processIdentifier);
        }
    }
    const RunningApplicationOperations::ApplicationReference target{"com.example.Mail", mail->processIdentifier};
    EXPECT_EQ(operations.processIdentifiersToHide(RunningApplicationClickAction::hideOthers, target), expected);
    // This relies on an application other than Mail being frontmost, because hidePrevious gives an
    // empty list when the clicked application is already in front.
    EXPECT_EQ(operations.processIdentifiersToHide(RunningApplicationClickAction::hidePrevious, target),
              std::vector<Pid>{world->apps().frontmost()->processIdentifier});

    EXPECT_TRUE(operations.hideProcess(mail->processIdentifier));
    EXPECT_TRUE(mail->isHidden);
    EXPECT_FALSE(operations.hideProcess(99999));
}

TEST_F(LiveRunningApplicationOperationsTest, OpeningLaunchesTheBundleAndAnswersItsProcess) {
    const platform::sim::AppBundle* notes = world->apps().bundle("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    // Three layers are read in turn: the optional says whether the task delivered a result, the
    // Expected whether opening succeeded, and the reference inside is the launched application.
    auto result = std::make_shared<std::optional<Expected<RunningApplicationRef, Error>>>();
    auto handle =
        spawn(executor,
              collect(operations.openApplicationHandler(Url::fileURL(notes->path.string(), DirectoryHint::isDirectory)),
                      result));
    executor.runUntilIdle();
    ASSERT_TRUE(handle.isFinished());
    ASSERT_TRUE(result->has_value() && result->value().has_value());
    EXPECT_EQ(result->value().value()->bundleIdentifier, "com.example.Notes");
    EXPECT_EQ(world->apps().frontmost(), running("com.example.Notes"));
}

// The parameters are stored in the coroutine frame and so outlast the handler that started it.
// Captures of a coroutine lambda would stay in the lambda object instead.
Task<Expected<void, Error>> recordStop(std::shared_ptr<std::vector<std::string>> stopped,
                                       RunningApplicationDescriptor descriptor) {
    stopped->push_back(descriptor.localizedName);
    co_return Expected<void, Error>{};
}

TEST_F(LiveRunningApplicationOperationsTest, StoppingInTheBackgroundAwaitsTheCoordinatorOnTheMainExecutor) {
    auto stopped = std::make_shared<std::vector<std::string>>();
    stop = [stopped](RunningApplicationDescriptor descriptor) { return recordStop(stopped, std::move(descriptor)); };
    // Needed because the operations built in SetUp hold the empty stop.
    operations = makeOperations();
    RunningApplicationDescriptor descriptor;
    descriptor.localizedName = "Music";

    auto result = std::make_shared<std::optional<Expected<void, Error>>>();
    auto handle = spawn(executor, collect(operations.stopRunningInBackground(descriptor), result));
    executor.runUntilIdle();

    ASSERT_TRUE(handle.isFinished());
    ASSERT_TRUE(result->has_value() && result->value().has_value());
    EXPECT_EQ(*stopped, std::vector<std::string>{"Music"});
}

} // namespace
} // namespace zelmar
