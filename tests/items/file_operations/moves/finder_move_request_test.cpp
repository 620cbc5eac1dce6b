/*
 * Checks how a Finder move request ends: with an answer, a timeout, Finder quitting, a
 * cancellation or a failed send. The fixture swaps the sending function for one that records
 * events, and the tests play Finder's part by calling receiveReply, emitting a termination or
 * advancing the clock. Work happens when the manual executor is run, so a stimulus is followed by
 * runUntilIdle before the result is read. A result is an empty optional while the request waits,
 * then holds success or an error that is either a FinderMoveFailure or a plain Error. The last two
 * tests cover the termination observer and the failure classification without the fixture.
 */
#include "items/file_operations/moves/finder_move_request.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::AppleEvent;
using platform::AppleEventDescriptor;
using platform::fourCharCode;
using Origin = FinderMoveFailure::Origin;
using Outcome = FinderMoveRequest::Outcome;

// Writes the outcome through the pointer once the awaited task finishes, so an optional that is
// still empty means the request is waiting. The optional must outlive the coroutine.
Task<void> keep(Task<Outcome> task, std::optional<Outcome>* result) {
    *result = co_await std::move(task);
}

// An empty optional leaves its parameter out of the event altogether, which is a different answer
// from one that carries 0 or an empty text. The return ID must be that of the request being
// answered.
AppleEvent answer(std::int16_t returnID, std::optional<std::int32_t> errn, std::optional<std::string> errs) {
    AppleEvent event{fourCharCode("aevt"), fourCharCode("ansr"), {}, returnID, 0, {}};
    if (errn) {
        event.setParameter(platform::AECodes::errorNumber, AppleEventDescriptor::int32(*errn));
    }
    if (errs) {
        event.setParameter(platform::AECodes::errorString, AppleEventDescriptor::string(*errs));
    }
    return event;
}

// Call this only after asserting that the result is present and holds an error. std::get throws
// when the error is the plain Error alternative, so a cancelled wait cannot be read through it.
const FinderMoveFailure& moveFailure(const std::optional<Outcome>& result) {
    return std::get<FinderMoveFailure>(result->error());
}

class FinderMoveRequestTest : public ::testing::Test {
protected:
    FinderMoveRequestTest() {
        FinderMoveRequest::Handlers handlers;
        // Connects the request's quit callback to terminated_, which lets quit() stand in for the
        // workspace. The callback is captured by value because the parameter ends with this call
        // while the connection goes on.
        handlers.observeTerminations = [this](std::function<void(const platform::RunningApplication&)> onQuit) {
            return terminated_.connect(
                [onQuit](const platform::RunningApplication& application) { onQuit(application); });
        };
        request_ =
            FinderMoveRequest::make(main_, clock_, std::move(handlers), FinderMoveRequest::kDefaultReplyTimeout,
                                    [this](const AppleEvent& event, std::int32_t options) -> Expected<void, Error> {
                                        // The event is recorded before a failure is returned, so
                                        // sent_ counts attempts to send and not successes.
                                        sent_.emplace_back(event, options);
                                        if (sendFailure_) {
                                            return unexpected(*sendFailure_);
                                        }
                                        return {};
                                    });
    }

    // Tests with several requests waiting at once depend on separate calls giving separate return
    // IDs, because an ID that is still pending is refused.
    static AppleEvent moveEvent() {
        return AppleEvent::make(fourCharCode("core"), fourCharCode("move"), "com.apple.finder");
    }

    // Runs the request until it waits for an answer, or to its end if it fails earlier. The handle
    // is returned so that a test can cancel the wait.
    TaskHandle<void> perform(const AppleEvent& event, std::optional<Outcome>* result) {
        auto handle = spawn(main_, keep(request_->perform(event, platform::kAEQueueReply), result));
        main_.runUntilIdle();
        return handle;
    }
    // Running the executor after the signal lets the waiting tasks finish before the caller looks
    // at their results.
    void quit(std::string bundleIdentifier) {
        platform::RunningApplication application;
        application.bundleIdentifier = std::move(bundleIdentifier);
        application.isTerminated = true;
        terminated_.emit(application);
        main_.runUntilIdle();
    }

    ManualExecutor main_;
    ManualClock clock_;
    Signal<const platform::RunningApplication&> terminated_;
    std::vector<std::pair<AppleEvent, std::int32_t>> sent_;
    // Empty means that sending succeeds; while it is set, each send returns a copy of it.
    std::optional<Error> sendFailure_;
    // Declared last, so the fixture lets go of the request before the executor, clock, signal and
    // records that it uses are destroyed.
    std::shared_ptr<FinderMoveRequest> request_;
};

TEST_F(FinderMoveRequestTest, AnswerWithoutAnErrorNumberIsSuccessWhateverItsText) {
    // A missing error number and an explicit 0 both count as success. The second pair shows that
    // error text alone does not make the answer a failure.
    for (const auto& [errn, errs] :
         {std::pair<std::optional<std::int32_t>, std::optional<std::string>>{std::nullopt, std::nullopt},
          {0, "Something went wrong"}}) {
        const AppleEvent event = moveEvent();
        std::optional<Outcome> result;
        auto handle = perform(event, &result);
        // Sending has succeeded by now, yet the request is complete only when the answer arrives.
        EXPECT_FALSE(result);
        request_->receiveReply(answer(event.returnID, errn, errs));
        main_.runUntilIdle();
        ASSERT_TRUE(result);
        EXPECT_TRUE(*result);
    }
    ASSERT_EQ(sent_.size(), 2u);
    // The kAEQueueReply option given to perform reaches the sending function as 2.
    EXPECT_EQ(sent_[0].second, 2);
    EXPECT_EQ(request_->pendingCount(), 0u);
}

TEST_F(FinderMoveRequestTest, ErrorInTheAnswerFailsWithItsCodeAndText) {
    struct Case {
        std::int32_t errn;
        std::optional<std::string> errs;
        bool outcomeIsUnknown;
    };
    // The code decides whether the outcome is unknown, not the presence of text: errAETimeout has
    // no text and is unknown, errAEEventNotPermitted has none either and is known, and -50 is
    // known although it has text.
    const Case cases[] = {
        {kConnectionInvalidStatus, "Connection is invalid.", true},
        {platform::errAETimeout, std::nullopt, true},
        {platform::procNotFound, std::nullopt, true},
        {-50, "Parameter error.", false},
        {platform::errAEEventNotPermitted, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errn);
        const AppleEvent event = moveEvent();
        std::optional<Outcome> result;
        auto handle = perform(event, &result);
        request_->receiveReply(answer(event.returnID, c.errn, c.errs));
        main_.runUntilIdle();
        ASSERT_TRUE(result && !*result);
        const FinderMoveFailure& failure = moveFailure(result);
        EXPECT_EQ(failure.origin, Origin::reply);
        EXPECT_EQ(failure.outcomeIsUnknown, c.outcomeIsUnknown);
        EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::osStatus, c.errn));
        // An answer without text gives an empty description, not a substitute message.
        EXPECT_EQ(failure.underlyingError.description, c.errs.value_or(""));
    }
}

TEST_F(FinderMoveRequestTest, SecondRequestWithAPendingReturnIDFailsWithoutSending) {
    const AppleEvent event = moveEvent();
    std::optional<Outcome> first;
    std::optional<Outcome> second;
    auto firstHandle = perform(event, &first);
    // The same event means the same return ID, which still belongs to the first request. The
    // second therefore fails before sending, and its outcome is known because Finder was never
    // asked.
    auto secondHandle = perform(event, &second);
    ASSERT_TRUE(second && !*second);
    const FinderMoveFailure& failure = moveFailure(second);
    EXPECT_EQ(failure.origin, Origin::preparation);
    EXPECT_FALSE(failure.outcomeIsUnknown);
    EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::osStatus, platform::errAEEventFailed));
    EXPECT_EQ(failure.localizedDescription(), "The Finder request identifier is already in use.");
    EXPECT_EQ(sent_.size(), 1u);
    // Refusing the duplicate must leave the first request's entry alone, so that its own answer
    // can still finish it.
    EXPECT_FALSE(first);
    request_->receiveReply(answer(event.returnID, std::nullopt, std::nullopt));
    main_.runUntilIdle();
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
}

TEST_F(FinderMoveRequestTest, NoAnswerWithinTheTimeoutIsAnUnknownOutcomeAndALateAnswerIsOnlyLogged) {
    const AppleEvent event = moveEvent();
    std::optional<Outcome> result;
    auto handle = perform(event, &result);
    // One millisecond short of the limit the request still waits; the next advance reaches the
    // limit exactly, and that is enough to end it.
    clock_.advance(FinderMoveRequest::kDefaultReplyTimeout - std::chrono::milliseconds(1));
    main_.runUntilIdle();
    EXPECT_FALSE(result);
    clock_.advance(std::chrono::milliseconds(1));
    main_.runUntilIdle();
    ASSERT_TRUE(result && !*result);
    const FinderMoveFailure& failure = moveFailure(result);
    EXPECT_EQ(failure.origin, Origin::observation);
    EXPECT_TRUE(failure.outcomeIsUnknown);
    EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::osStatus, platform::errAETimeout));
    EXPECT_EQ(failure.localizedDescription(),
              "Finder has not confirmed the operation's outcome. It may still be processing the request.");

    // Capturing starts after the timeout has been handled, so the single entry expected below
    // comes from the late answer.
    LogCapture capture;
    request_->receiveReply(answer(event.returnID, std::nullopt, std::nullopt));
    main_.runUntilIdle();
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::info);
    EXPECT_EQ(capture.entries()[0].message,
              "Ignoring an unmatched or late Finder reply with return ID " + std::to_string(event.returnID));
    EXPECT_EQ(request_->pendingCount(), 0u);
}

TEST_F(FinderMoveRequestTest, FinderQuittingFailsEveryPendingRequest) {
    // Sized up front because each task keeps a pointer to its element, and a growing vector would
    // move the elements.
    std::vector<std::optional<Outcome>> results(3);
    std::vector<TaskHandle<void>> handles;
    for (auto& result : results) {
        handles.push_back(perform(moveEvent(), &result));
    }
    // Another application's quit must leave all three requests waiting. The next call spells
    // Finder's identifier in different letter case, so the match has to ignore case.
    quit("com.apple.Terminal");
    EXPECT_EQ(request_->pendingCount(), 3u);
    quit("COM.Apple.Finder");
    for (const auto& result : results) {
        ASSERT_TRUE(result && !*result);
        const FinderMoveFailure& failure = moveFailure(result);
        EXPECT_EQ(failure.origin, Origin::observation);
        EXPECT_TRUE(failure.outcomeIsUnknown);
        EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::osStatus, platform::procNotFound));
        EXPECT_EQ(failure.localizedDescription(), "Finder quit before confirming the operation's outcome.");
    }
    EXPECT_EQ(request_->pendingCount(), 0u);
}

TEST_F(FinderMoveRequestTest, CancelledWaitEndsWithTheCancellationError) {
    const AppleEvent event = moveEvent();
    std::optional<Outcome> result;
    auto handle = perform(event, &result);
    // The task does not end inside this call; the cancellation error is stored when the executor
    // runs next.
    handle.cancel();
    main_.runUntilIdle();
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(std::holds_alternative<Error>(result->error()));
    EXPECT_TRUE(isUserCancellation(result->error()));
    // The event has already gone out and Finder may still act on it, so a cancelled wait is no
    // proof that nothing was moved.
    EXPECT_FALSE(isDefiniteFailure(result->error()));
    EXPECT_EQ(request_->pendingCount(), 0u);
    // The answer that arrives afterwards finds nothing to finish.
    request_->receiveReply(answer(event.returnID, std::nullopt, std::nullopt));
    main_.runUntilIdle();
}

TEST_F(FinderMoveRequestTest, TaskCancelledBeforeItAsksSendsNothing) {
    std::optional<Outcome> result;
    // Spawned directly because the fixture's perform runs the executor, which would send the event
    // before the cancellation could come first.
    auto handle = spawn(main_, keep(request_->perform(moveEvent(), platform::kAEQueueReply), &result));
    handle.cancel();
    main_.runUntilIdle();
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(isUserCancellation(result->error()));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(FinderMoveRequestTest, FailedSendingSaysWhetherTheFinderMayHaveActed) {
    struct Case {
        Error error;
        bool outcomeIsUnknown;
    };
    // A timeout or an invalid connection leaves open whether Finder received the event; the other
    // errors count as not acted on. kUserCanceledErr from sending is still wrapped in a
    // FinderMoveFailure, unlike the cancellation of the waiting task.
    const Case cases[] = {
        {Error::osStatus(platform::errAETimeout), true},
        {Error::osStatus(kConnectionInvalidStatus), true},
        {Error::osStatus(platform::errAEEventNotPermitted), false},
        {Error::posix(EACCES), false},
        {Error::osStatus(kUserCanceledErr), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.debugDescription());
        sendFailure_ = c.error;
        std::optional<Outcome> result;
        auto handle = perform(moveEvent(), &result);
        ASSERT_TRUE(result && !*result);
        const FinderMoveFailure& failure = moveFailure(result);
        EXPECT_EQ(failure.origin, Origin::delivery);
        EXPECT_EQ(failure.outcomeIsUnknown, c.outcomeIsUnknown);
        EXPECT_EQ(failure.underlyingError, c.error);
        // A failed send must not leave an entry behind, since no answer would come to remove it.
        EXPECT_EQ(request_->pendingCount(), 0u);
    }
}

// A running-application list the test edits, announcing each change as the workspace does.
class EditedApplications final : public platform::RunningApplications {
public:
    std::vector<platform::RunningApplicationRef> runningApplications() const override { return running; }
    // The observer test works from the list and its change signal, so both lookups simply find
    // nothing.
    platform::RunningApplicationRef runningApplication(platform::Pid) const override { return nullptr; }
    platform::RunningApplicationRef frontmostApplication() const override { return nullptr; }
    Signal<>& runningApplicationsChanged() override { return changed; }

    // The list is changed before the signal goes out, so a listener that reads it while handling
    // the signal sees the new state.
    std::shared_ptr<platform::RunningApplication> launch(std::string bundleIdentifier) {
        auto application = std::make_shared<platform::RunningApplication>();
        application->bundleIdentifier = std::move(bundleIdentifier);
        running.push_back(application);
        changed.emit();
        return application;
    }
    // Removal and the terminated flag both come before the signal, so a listener finds the two in
    // agreement.
    void quit(const std::shared_ptr<platform::RunningApplication>& application) {
        std::erase(running, application);
        application->isTerminated = true;
        changed.emit();
    }

    std::vector<platform::RunningApplicationRef> running;
    Signal<> changed;
};

TEST(FinderTerminationObserver, AnnouncesEachApplicationThatQuitsOnce) {
    EditedApplications applications;
    // Finder is launched before the observer is connected, so its quit can be announced only if
    // the observer also notes the applications already running.
    const auto finder = applications.launch("com.apple.finder");
    std::vector<std::string> quits;
    const Connection connection = observeTerminations(applications)(
        [&quits](const platform::RunningApplication& application) { quits.push_back(*application.bundleIdentifier); });
    const auto terminal = applications.launch("com.apple.Terminal");
    applications.quit(terminal);
    applications.quit(finder);
    // One more change after both quits shows that they are not announced a second time.
    applications.launch("com.apple.Notes");
    EXPECT_EQ(quits, (std::vector<std::string>{"com.apple.Terminal", "com.apple.finder"}));
}

TEST(FinderFailureClassification, UnknownOutcomesAndCancellationsAreNeverDefinite) {
    // No case is both definite and a cancellation. Both flags false marks an outcome that remains
    // unknown.
    struct Case {
        FinderTransferFailure failure;
        bool definite;
        bool cancellation;
    };
    // A definite failure needs a clear unknown flag and an underlying error that is not ambiguous
    // in itself: errAETimeout with the flag clear is not definite, nor is -50 with the flag set,
    // while EACCES with the flag clear is. The last case shows that a cancellation nested under
    // EIO is still found.
    const Case cases[] = {
        {FinderMoveFailure{Error::posix(EACCES), false, Origin::reply}, true, false},
        {FinderMoveFailure{Error::osStatus(platform::errAETimeout), false, Origin::reply}, false, false},
        {FinderMoveFailure{Error::osStatus(-50), true, Origin::delivery}, false, false},
        {FinderMoveFailure{Error::osStatus(kUserCanceledErr), false, Origin::reply}, false, true},
        {Error::osStatus(platform::procNotFound), false, false},
        {Error::cancelled(), false, true},
        {Error::cocoa(3072), false, true},
        {Error::cocoa(4), true, false},
        {Error::osStatus(platform::errAEEventNotPermitted), true, false},
        {Error::osStatus(platform::errAETimeout), false, false},
        {Error::osStatus(kConnectionInvalidStatus), false, false},
        {Error::osStatus(kUserCanceledErr), false, true},
        {Error::posix(EACCES), true, false},
        {FinderMoveFailure{Error::posix(EACCES), true, Origin::delivery}, false, false},
        {FinderMoveFailure{Error::osStatus(platform::errAEEventNotPermitted), false, Origin::reply}, true, false},
        {FinderMoveFailure{Error::posix(EIO).withUnderlying(Error::cancelled()), false, Origin::delivery}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(finderFailureError(c.failure).debugDescription());
        EXPECT_EQ(isDefiniteFailure(c.failure), c.definite);
        EXPECT_EQ(isUserCancellation(c.failure), c.cancellation);
    }
}

} // namespace
} // namespace zelmar
