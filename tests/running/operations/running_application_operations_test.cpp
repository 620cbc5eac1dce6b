/*
 * Tests the rules that the operations apply around their handlers, without a simulated world. The
 * handlers are replaceable functions, so the tests fill in small lambdas that count calls, give
 * fixed answers or note that they were asked. This shows both the result and whether a handler was
 * reached at all: requests with a nonpositive process identifier or without termination support
 * must stop before it. The hiding tests do the same for the choice of processes, which depends on
 * how application references match.
 */
#include "running/operations/running_application_operations.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Reference = RunningApplicationOperations::ApplicationReference;
using Outcome = RunningApplicationOperations::SIGKILLOutcome;
using Pid = platform::Pid;

// Builds a bare record with no process behind it. Pass std::nullopt for an application without a
// bundle identifier; leaving the argument out gives Mail's.
platform::RunningApplicationRef application(Pid pid, std::optional<std::string> bundleIdentifier = "com.example.Mail") {
    auto record = std::make_shared<platform::RunningApplication>();
    record->processIdentifier = pid;
    record->bundleIdentifier = std::move(bundleIdentifier);
    return record;
}

// Operations whose handlers count their calls and answer as told.
struct CountingOperations {
    // The lambdas capture this, so an instance must stay where it was built: in a copy, the
    // handlers would still count in the original.
    CountingOperations() {
        // The comma operator counts first and then returns true, its right operand. The handlers
        // below follow the same pattern.
        operations.activateHandler = [this](const auto&, bool) { return ++activations, true; };
        operations.hideHandler = [this](Pid pid) { return hidden.push_back(pid), true; };
        operations.terminateHandler = [this](const auto&) { return ++terminations, true; };
        operations.forceTerminateHandler = [this](const auto&) { return ++forceTerminations, true; };
        // killSucceeds is read at call time, as is processExists in the next handler, so a test
        // can set them after construction.
        operations.sendSIGKILLHandler = [this](Pid) { return ++kills, killSucceeds; };
        operations.processExistsHandler = [this](Pid) { return processExists; };
    }
    RunningApplicationOperations operations;
    int activations = 0;
    std::vector<Pid> hidden;
    int terminations = 0;
    int forceTerminations = 0;
    int kills = 0;
    bool killSucceeds = true;
    bool processExists = true;
};

TEST(ApplicationReferenceTest, MatchesByPositiveProcessElseByBundleIdentifierInAnyLetterCase) {
    // Plain texts, null for none: the cases stay free of optionals, which GCC's optimizer misreads
    // in initializer lists.
    struct Case {
        const char* referenceBundleIdentifier;
        Pid referenceProcessIdentifier;
        const char* bundleIdentifier;
        Pid pid;
        bool matches;
    };
    const auto optionalText = [](const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    };
    // Row one matches on the number 412 although the bundle identifiers differ. In row two the
    // numbers 412 and 500 differ, but the identifiers are equal apart from letter case. Rows four
    // and five have equal numbers, 0 and -1, which do not match because they are not positive. The
    // last two rows show that a missing identifier matches nothing, not even another missing one.
    const Case cases[] = {
        {"com.example.Mail", 412, "com.other", 412, true},
        {"com.example.Mail", 412, "com.example.mail", 500, true},
        {"com.example.Mail", 412, "com.example.Notes", 500, false},
        {nullptr, 0, nullptr, 0, false},
        {nullptr, -1, "com.example.Mail", -1, false},
        {"com.example.Mail", 412, nullptr, 500, false},
        {nullptr, 412, nullptr, 500, false},
    };
    for (const Case& c : cases) {
        const Reference reference{optionalText(c.referenceBundleIdentifier), c.referenceProcessIdentifier};
        EXPECT_EQ(reference.matches(optionalText(c.bundleIdentifier), c.pid), c.matches)
            << reference.bundleIdentifier.value_or("-") << " " << reference.processIdentifier << " vs "
            << optionalText(c.bundleIdentifier).value_or("-") << " " << c.pid;
    }
}

TEST(RunningApplicationOperationsTest, NonpositiveProcessIdentifiersAreRefusedBeforeAnyHandler) {
    // On POSIX systems, kill with 0 signals the caller's process group and with -1 every process
    // it may signal. Such numbers must not reach the kill handler.
    for (const Pid pid : {0, -1}) {
        LogCapture log;
        CountingOperations counting;
        EXPECT_FALSE(counting.operations.activateByProcessIdentifier(application(pid), true));
        EXPECT_FALSE(counting.operations.hideProcess(pid));
        // A refused number is reported as failed, not as noSuchProcess, since no process was
        // looked for.
        EXPECT_EQ(counting.operations.sendSIGKILL(pid), Outcome::failed);
        EXPECT_FALSE(counting.operations.terminate(application(pid), RunningApplicationTerminationAction::forceQuit));
        EXPECT_EQ(counting.activations + counting.kills + counting.forceTerminations, 0);
        EXPECT_TRUE(counting.hidden.empty());
        const std::string id = std::to_string(pid);
        // One line for each of the four refusals, in call order. The capture is created anew in
        // the loop, so lines for the other number do not mix in.
        EXPECT_EQ(log.messages("items"),
                  (std::vector<std::string>{"Cannot activate an application through process operations with pid " + id,
                                            "Cannot hide an application through process operations with pid " + id,
                                            "Refused to send SIGKILL to nonpositive pid " + id,
                                            "Cannot force quit an application without a live process, pid " + id}));
    }
}

TEST(RunningApplicationOperationsTest, PositiveProcessIdentifiersReachTheHandlers) {
    CountingOperations counting;
    EXPECT_TRUE(counting.operations.activateByProcessIdentifier(application(412), false));
    EXPECT_TRUE(counting.operations.hideProcess(412));
    // The two termination actions go to separate handlers, so after both calls each counter must
    // stand at exactly one.
    EXPECT_TRUE(counting.operations.terminate(application(412), RunningApplicationTerminationAction::quit));
    EXPECT_TRUE(counting.operations.terminate(application(412), RunningApplicationTerminationAction::forceQuit));
    EXPECT_EQ(counting.activations, 1);
    EXPECT_EQ(counting.hidden, std::vector<Pid>{412});
    EXPECT_EQ(counting.terminations, 1);
    EXPECT_EQ(counting.forceTerminations, 1);
}

TEST(RunningApplicationOperationsTest, WithoutTerminationSupportNeitherQuitNorForceQuitIsSent) {
    LogCapture log;
    CountingOperations counting;
    counting.operations.supportsTermination = false;
    EXPECT_FALSE(counting.operations.terminate(application(412), RunningApplicationTerminationAction::quit));
    EXPECT_FALSE(counting.operations.terminate(application(412), RunningApplicationTerminationAction::forceQuit));
    EXPECT_EQ(counting.terminations + counting.forceTerminations, 0);
    // Missing support is an expected state and is refused silently, unlike a nonpositive process
    // identifier, which logs a line.
    EXPECT_TRUE(log.messages().empty());
}

TEST(RunningApplicationOperationsTest, KillOutcomeTellsAGoneProcessFromARefusal) {
    struct Case {
        bool killSucceeds;
        bool processExists;
        Outcome outcome;
    };
    // A successful kill is sent. When the kill fails, the existence check decides: a process that
    // is still there gives failed, and one that is gone gives noSuchProcess.
    for (const Case& c : {Case{true, true, Outcome::sent}, Case{false, true, Outcome::failed},
                          Case{false, false, Outcome::noSuchProcess}}) {
        CountingOperations counting;
        counting.killSucceeds = c.killSucceeds;
        counting.processExists = c.processExists;
        EXPECT_EQ(counting.operations.sendSIGKILL(412), c.outcome);
        // A failed kill is not tried again.
        EXPECT_EQ(counting.kills, 1);
    }
}

TEST(RunningApplicationOperationsTest, HidePreviousHidesTheFrontmostApplicationUnlessItIsTheClickedOne) {
    struct Case {
        std::optional<Reference> frontmost;
        std::vector<Pid> hidden;
    };
    const Reference target{"com.example.Mail", 412};
    // Nothing is hidden when there is no frontmost application, when its number is 0 or -1, or
    // when it matches the target: by number 412 in row four, by identifier in another letter case
    // in row five. The last two rows differ from the target in both respects, and a missing
    // identifier does not prevent 500 from being hidden.
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {Reference{"com.example.Notes", 0}, {}},
        {Reference{"com.example.Notes", -1}, {}},
        {Reference{"com.other", 412}, {}},
        {Reference{"COM.EXAMPLE.MAIL", 500}, {}},
        {Reference{std::nullopt, 500}, {500}},
        {Reference{"com.example.Notes", 500}, {500}},
    };
    for (const Case& c : cases) {
        RunningApplicationOperations operations;
        operations.frontmostApplicationHandler = [&c] { return c.frontmost; };
        // On a mismatch the message shows the frontmost number, with 0 standing for no frontmost
        // application.
        EXPECT_EQ(operations.processIdentifiersToHide(RunningApplicationClickAction::hidePrevious, target), c.hidden)
            << (c.frontmost ? c.frontmost->processIdentifier : 0);
    }
}

TEST(RunningApplicationOperationsTest, HideOthersSkipsTheTargetItsLetterCaseVariantsAndRepeats) {
    RunningApplicationOperations operations;
    int asked = 0;
    operations.regularApplicationsHandler = [&asked] {
        ++asked;
        // With Mail 412 as the target, 502 drops out as a letter case variant, 412 as the target
        // itself, Photos because its number is 0, and the second 501 as a repeat. That leaves 501,
        // 503 and 504 in their original order.
        return std::vector<Reference>{{"com.example.Notes", 501}, {"COM.example.mail", 502}, {"com.example.Mail", 412},
                                      {std::nullopt, 503},        {"com.example.Photos", 0}, {"com.example.Notes", 501},
                                      {"com.example.Music", 504}};
    };
    EXPECT_EQ(operations.processIdentifiersToHide(RunningApplicationClickAction::hideOthers, {"com.example.Mail", 412}),
              (std::vector<Pid>{501, 503, 504}));
    // The list is fetched once per request, so all decisions are made on the same snapshot.
    EXPECT_EQ(asked, 1);
    // Without a bundle identifier only the target's own process is spared.
    EXPECT_EQ(operations.processIdentifiersToHide(RunningApplicationClickAction::hideOthers, {std::nullopt, 412}),
              (std::vector<Pid>{501, 502, 503, 504}));
}

TEST(RunningApplicationOperationsTest, OtherClickActionsHideNothing) {
    RunningApplicationOperations operations;
    bool asked = false;
    // Both handlers offer a process that could be hidden, so an action that wrongly consulted them
    // would show up in the list as well as in asked.
    operations.frontmostApplicationHandler = [&asked] { return asked = true, std::optional(Reference{"x", 500}); };
    operations.regularApplicationsHandler = [&asked] { return asked = true, std::vector<Reference>{{"x", 500}}; };
    for (const auto action : {RunningApplicationClickAction::showAllWindows, RunningApplicationClickAction::activate,
                              RunningApplicationClickAction::reopen, RunningApplicationClickAction::reopenAndShowAll,
                              RunningApplicationClickAction::hide, RunningApplicationClickAction::revealInFinder,
                              RunningApplicationClickAction::quit}) {
        EXPECT_TRUE(operations.processIdentifiersToHide(action, {"com.example.Mail", 412}).empty());
    }
    // The empty answers come from the action alone; neither handler was called.
    EXPECT_FALSE(asked);
}

template <typename T> Task<void> collect(Task<T> task, std::shared_ptr<std::optional<T>> into) {
    *into = co_await std::move(task);
}

// Stands in for a background stop that fails, with an error that is easy to tell from the one for
// missing support.
Task<Expected<void, Error>> failWithPermissionDenied(RunningApplicationDescriptor) {
    co_return unexpected(Error::posix(EPERM));
}

TEST(RunningApplicationOperationsTest, StopInBackgroundIsUnsupportedWithoutTerminationAndPassesFailuresOn) {
    ManualExecutor executor;
    RunningApplicationDescriptor descriptor;
    descriptor.localizedName = "Mail";
    // The handler is the same in both rounds, so only supportsTermination can account for the
    // different errors.
    for (const bool supported : {false, true}) {
        RunningApplicationOperations operations;
        operations.supportsTermination = supported;
        int calls = 0;
        operations.stopRunningInBackgroundHandler = [&calls](RunningApplicationDescriptor stopped) {
            ++calls;
            return failWithPermissionDenied(std::move(stopped));
        };
        auto result = std::make_shared<std::optional<Expected<void, Error>>>();
        auto handle = spawn(executor, collect(operations.stopRunningInBackground(descriptor), result));
        executor.runUntilIdle();
        ASSERT_TRUE(handle.isFinished());
        // The optional must be filled, meaning the task finished, while the Expected inside must
        // hold an error. Reading error below depends on this.
        ASSERT_TRUE(result->has_value() && !result->value());
        const Error& error = result->value().error();
        if (supported) {
            EXPECT_EQ(calls, 1);
            // With support, the handler's own error comes through with its code unchanged.
            EXPECT_EQ(error.code, EPERM);
        } else {
            // Without support the handler is not called, and the error is made by the operations
            // themselves.
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(error.domain, ErrorDomain::cocoa);
            EXPECT_EQ(error.code, CocoaError::featureUnsupported);
            EXPECT_TRUE(error.userInfo.empty());
        }
    }
}

} // namespace
} // namespace zelmar
