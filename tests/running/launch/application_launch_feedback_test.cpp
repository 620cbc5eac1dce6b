/*
 * Checks the life of a tracked launch step by step: a request is registered for a bundle, an
 * application may be attached to it, and the entry is then settled, replaced or ended. Settled
 * means that the entry stays but no longer counts as launching; ended means that it is gone. The
 * tests move the entry along by advancing the clock, by emitting property changes by hand, or by
 * replacing the wait for the time limit. Change counts are compared as differences from a value
 * taken just before the step, so that earlier steps do not matter. Property changes take effect
 * after the main executor has run.
 */
#include "support/running/application_launch_feedback_fixture.h"

#include "foundation/async/cancellation.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class ApplicationLaunchFeedbackTest : public test_support::ApplicationLaunchFeedbackFixture {
protected:
    static Task<Expected<void, Error>> completeWith(Expected<void, Error> result) { co_return result; }
    // The co_return after the throw is never reached, but it makes this function a coroutine.
    // Without it the exception would leave the call itself instead of being raised inside the task
    // body.
    static Task<Expected<void, Error>> throwInputOutputError() {
        throw std::runtime_error("Input/output error");
        co_return Expected<void, Error>{};
    }

    std::string timeLimitMessage(const Url& url) const {
        return "Launch feedback reached its time limit for " + url.path() + ". Treating launch as complete";
    }
};

TEST_F(ApplicationLaunchFeedbackTest, ABundleReachedThroughAParentFolderComponentIsTheSameLaunch) {
    const Url url = bundle("A.app");
    bundle("Other");
    const auto request = begin(url);

    // Both spellings, one through a parent component and one through a dot component, lead to the
    // folder's A.app, so they meet the existing entry and are refused. The single change counted
    // below comes from the first registration.
    EXPECT_EQ(
        feedback_->beginLaunch(Url::fileURL(folder_.path().string() + "/Other/../A.app", DirectoryHint::isDirectory)),
        std::nullopt);
    EXPECT_EQ(feedback_->beginLaunch(Url::fileURL(folder_.path().string() + "/./A.app", DirectoryHint::isDirectory)),
              std::nullopt);

    ASSERT_EQ(feedback_->launches().size(), 1u);
    EXPECT_EQ(launch(url)->request.id, request.id);
    EXPECT_EQ(request.bundleURL, url);
    EXPECT_EQ(launchChanges_.count(), 1);
}

TEST_F(ApplicationLaunchFeedbackTest, AnEntryWithAnApplicationOrAProcessRefusesANewRequest) {
    const Url url = bundle("A.app");
    // An attached application blocks a new request whether the launch is still going or not:
    // process identifier 0 settles the entry at once, as does an application that has already
    // finished, yet both entries stay.
    const struct {
        const char* name;
        std::int32_t pid;
        bool finishedLaunching;
    } cases[] = {
        {"launching, attached", 200, false},
        {"settled, attached without process", 0, false},
        {"settled, attached and finished", 200, true},
    };
    for (const auto& c : cases) {
        const auto request = begin(url);
        feedback_->attachOpenedApplication(application(c.pid, std::nullopt, c.finishedLaunching), request);

        EXPECT_EQ(feedback_->beginLaunch(url), std::nullopt) << c.name;
        EXPECT_EQ(launch(url)->request.id, request.id) << c.name;
        // Frees the bundle for the next case, whose registration would otherwise be refused by
        // this entry.
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackTest, ASettledEntryWithoutApplicationOrProcessIsReplaced) {
    const Url url = bundle("A.app");
    const auto first = begin(url);
    // Reaching the time limit settles the entry but leaves it in place, here with neither an
    // application nor a process, which is the state that a new request may replace.
    clock_.advance(Feedback::timeLimit, main_);
    ASSERT_FALSE(launch(url)->isLaunching);

    const auto second = feedback_->beginLaunch(url);

    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->id, first.id);
    EXPECT_EQ(launch(url)->request.id, second->id);
    EXPECT_TRUE(launch(url)->isLaunching);
}

TEST_F(ApplicationLaunchFeedbackTest, AnEntryWhoseApplicationTerminatedIsEndedBeforeTheNewRequest) {
    const Url url = bundle("A.app");
    const auto first = begin(url);
    const auto app = application(200, afterRegistration(1s));
    feedback_->attachOpenedApplication(app, first);
    // One observation each for finished launching, terminated and process identifier.
    ASSERT_EQ(activeObservations(), 3u);
    // The flag is set without emitting a change, so the entry is still present when the new
    // request arrives. The request has to read the application's state itself to find that the old
    // launch is over.
    app->isTerminated = true;
    const int changesBefore = launchChanges_.count();

    const auto second = feedback_->beginLaunch(url);

    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->id, first.id);
    EXPECT_EQ(activeObservations(), 0u);
    EXPECT_EQ(launch(url)->openedApplication, nullptr);
    // One change for ending the old entry and one for registering the new one.
    EXPECT_EQ(launchChanges_.count() - changesBefore, 2);
}

TEST_F(ApplicationLaunchFeedbackTest, OnlyTheCurrentRequestEndsItsLaunch) {
    const Url url = bundle("A.app");
    const auto old = begin(url);
    feedback_->endLaunch(old);
    const auto current = begin(url);
    const int changesBefore = launchChanges_.count();

    // None of these three calls matches the current launch: the first has an outdated id for the
    // right bundle, the second has no request, and the third has the right id but another bundle.
    // Both parts of a request must agree before an entry is removed.
    feedback_->endLaunch(old);
    feedback_->endLaunch(std::nullopt);
    feedback_->endLaunch(Feedback::Request{bundle("B.app"), current.id});

    EXPECT_EQ(launch(url)->request.id, current.id);
    EXPECT_EQ(launchChanges_.count(), changesBefore);

    feedback_->endLaunch(current);
    EXPECT_EQ(launch(url), nullptr);
    EXPECT_EQ(launchChanges_.count(), changesBefore + 1);
}

TEST_F(ApplicationLaunchFeedbackTest, TheTimeLimitSettlesTheLaunchAfterThirtySeconds) {
    const Url url = bundle("A.app");
    begin(url);
    // One millisecond short of the limit the launch must still be going; the next step of 1 ms
    // lands exactly on the limit and must settle it.
    clock_.advance(Feedback::timeLimit - 1ms, main_);
    EXPECT_TRUE(feedback_->isLaunchingApplication(url, false));
    const int changesBefore = launchChanges_.count();

    clock_.advance(1ms, main_);

    // With a fallback of true, the false answer shows that the entry is still there and settled,
    // not that it was removed.
    EXPECT_FALSE(feedback_->isLaunchingApplication(url, true));
    ASSERT_NE(launch(url), nullptr);
    EXPECT_FALSE(launch(url)->timeoutTask.has_value());
    EXPECT_EQ(launchChanges_.count() - changesBefore, 2);
    EXPECT_THAT(appLog(), ElementsAre(LogEntry{LogLevel::notice, "co.orvento.Zelmar", "app", timeLimitMessage(url)}));
}

TEST_F(ApplicationLaunchFeedbackTest, TheTimeLimitIsMeasuredOnTheContinuousClock) {
    const Url url = bundle("A.app");
    ContinuousInstant deadline{};
    // Stands in for the wait, records the deadline it is given and answers with a cancellation at
    // once, an answer that leaves the launch going.
    feedback_->setSleepUntilDeadline([&deadline](ContinuousInstant at) {
        deadline = at;
        return completeWith(unexpected(Error::cancelled()));
    });
    const ContinuousInstant registeredAt = clock_.continuousNow();

    begin(url);

    // The wait is bound to the continuous clock, while the latest accepted process launch date is
    // taken from the wall clock, because application launch dates are wall dates. Both lie one
    // time limit after registration.
    EXPECT_EQ(deadline, registeredAt + Feedback::timeLimit);
    EXPECT_EQ(launch(url)->latestProcessLaunchDate, wallNow_ + Feedback::timeLimit);
}

TEST_F(ApplicationLaunchFeedbackTest, AnEndedOrSettledLaunchStopsItsTimeLimit) {
    const Url a = bundle("A.app");
    const Url b = bundle("B.app");
    // A is ended outright, whereas B is settled by attaching an application with process
    // identifier 0. Both ways must stop the timer, so that passing the limit afterwards logs
    // nothing and reports no change.
    feedback_->endLaunch(begin(a));
    feedback_->attachOpenedApplication(application(0, std::nullopt), begin(b));
    ASSERT_FALSE(launch(b)->isLaunching);
    const int changesBefore = launchChanges_.count();

    clock_.advance(Feedback::timeLimit, main_);

    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
    EXPECT_TRUE(appLog().empty());
    EXPECT_EQ(launchChanges_.count(), changesBefore);
}

TEST_F(ApplicationLaunchFeedbackTest, AFailedWaitIsLoggedAndSettlesAtOnce) {
    // A wait can fail by answering an error or by throwing, and both must be handled alike.
    const struct {
        const char* name;
        Feedback::SleepUntilDeadline sleep;
    } cases[] = {
        {"answers an error",
         [](ContinuousInstant) { return completeWith(unexpected(Error::posix(EIO, "Input/output error"))); }},
        {"throws", [](ContinuousInstant) { return throwInputOutputError(); }},
    };
    for (const auto& c : cases) {
        const Url url = bundle("A.app");
        feedback_->setSleepUntilDeadline(c.sleep);
        // Drops the messages of the previous case, so that the count of two below covers this case
        // alone.
        logs_.clear();

        const auto request = begin(url);

        // The clock has not moved, so the launch was settled by the failure itself and not by the
        // limit passing. Without this a broken wait would leave the application shown as launching
        // with nothing left to stop it.
        EXPECT_FALSE(feedback_->isLaunchingApplication(url, true)) << c.name;
        const auto log = appLog();
        // The failure is logged first as an error, followed by the same time limit message that an
        // ordinary expiry writes.
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[0].level, LogLevel::error) << c.name;
        EXPECT_THAT(log[0].message,
                    ::testing::StartsWith("Failed to wait for requested launch of " + url.path() + ": "))
            << c.name;
        EXPECT_THAT(log[0].message, ::testing::HasSubstr("Input/output error")) << c.name;
        EXPECT_EQ(log[1].message, timeLimitMessage(url)) << c.name;
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackTest, AWaitEndedByCancellationLeavesTheLaunchGoing) {
    const Url url = bundle("A.app");
    // Cancellation is the one error that must not settle the launch or be logged, in contrast to
    // the input/output error of the failing waits.
    feedback_->setSleepUntilDeadline([](ContinuousInstant) { return completeWith(unexpected(Error::cancelled())); });

    begin(url);

    EXPECT_TRUE(feedback_->isLaunchingApplication(url, false));
    EXPECT_TRUE(appLog().empty());
}

TEST_F(ApplicationLaunchFeedbackTest, QueriesWithoutATrackedLaunchAnswerTheFallback) {
    const Url url = bundle("A.app");
    begin(url);
    const Url untracked = bundle("B.app");
    // Trying both fallback values tells a passed-through fallback from a fixed answer.
    for (const bool fallback : {false, true}) {
        EXPECT_EQ(feedback_->isLaunchingApplication(std::nullopt, fallback), fallback);
        EXPECT_EQ(feedback_->isLaunchingApplication(untracked, fallback), fallback);
    }
    // The fallback is false, so a true answer means that the path through B.app and back was
    // matched to the tracked A.app entry.
    EXPECT_TRUE(feedback_->isLaunchingApplication(
        Url::fileURL(folder_.path().string() + "/B.app/../A.app", DirectoryHint::isDirectory), false));
}

TEST_F(ApplicationLaunchFeedbackTest, AttachingAnApplicationLaunchedTooLateEndsTheLaunch) {
    // The bound is inclusive: a process launched exactly 30 seconds after registration still
    // belongs to the request, while one launched after 31 seconds is taken for a different launch
    // and ends the entry.
    const struct {
        std::chrono::seconds launchedAfterRegistration;
        bool kept;
    } cases[] = {{29s, true}, {30s, true}, {31s, false}};
    for (const auto& c : cases) {
        const Url url = bundle("A.app");
        const auto request = begin(url);

        feedback_->attachOpenedApplication(application(200, afterRegistration(c.launchedAfterRegistration)), request);

        EXPECT_EQ(launch(url) != nullptr, c.kept) << c.launchedAfterRegistration.count();
        // When the entry is gone the query returns its fallback of false, so the answer equals the
        // kept flag in all three cases.
        EXPECT_EQ(feedback_->isLaunchingApplication(url, false), c.kept) << c.launchedAfterRegistration.count();
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackTest, AttachingDecidesFromTheApplicationsState) {
    // The identifiers -1 and 0 both count as having no process: such an entry is kept but settled,
    // with no observed process. Termination outweighs the rest and removes the entry.
    const struct {
        const char* name;
        std::int32_t pid;
        bool finishedLaunching;
        bool terminated;
        bool kept;
        bool launching;
        // Has no effect for the terminated case, because the entry it would be compared with no
        // longer exists.
        std::optional<std::int32_t> observedPid;
    } cases[] = {
        {"still launching", 200, false, false, true, true, 200},
        {"finished launching", 200, true, false, true, false, 200},
        {"no process yet", -1, false, false, true, false, std::nullopt},
        {"process identifier zero", 0, false, false, true, false, std::nullopt},
        {"terminated", 200, false, true, false, false, 200},
    };
    for (const auto& c : cases) {
        const Url url = bundle("A.app");
        const auto request = begin(url);
        const auto app = application(c.pid, afterRegistration(1s), c.finishedLaunching);
        app->isTerminated = c.terminated;
        const int changesBefore = launchChanges_.count();

        feedback_->attachOpenedApplication(app, request);

        // Four changes of the entry, and one more when the evaluation ends or settles it.
        EXPECT_EQ(launchChanges_.count() - changesBefore, c.launching ? 4 : 5) << c.name;
        const auto* entry = launch(url);
        ASSERT_EQ(entry != nullptr, c.kept) << c.name;
        if (entry) {
            EXPECT_EQ(entry->isLaunching, c.launching) << c.name;
            // The timeout task lives as long as the entry is launching, and settling clears it.
            EXPECT_EQ(entry->timeoutTask.has_value(), c.launching) << c.name;
            EXPECT_EQ(entry->openedApplication, app) << c.name;
            EXPECT_EQ(entry->observedProcess.has_value(), c.observedPid.has_value()) << c.name;
            if (entry->observedProcess) {
                EXPECT_EQ(entry->observedProcess->processIdentifier, *c.observedPid) << c.name;
                EXPECT_EQ(entry->observedProcess->launchDate, afterRegistration(1s)) << c.name;
            }
        }
        feedback_->endLaunch(request);
        // Holds for the terminated case as well, where the observations were already cancelled
        // before this call to end the launch.
        EXPECT_EQ(activeObservations(), 0u) << c.name;
    }
}

TEST_F(ApplicationLaunchFeedbackTest, AttachingAgainReplacesTheObservationsOfTheFirstApplication) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    const auto first = application(200, afterRegistration(1s));
    const auto second = application(300, afterRegistration(2s));

    feedback_->attachOpenedApplication(first, request);
    ASSERT_EQ(observations().size(), 3u);
    feedback_->attachOpenedApplication(second, request);

    // Cancelled observations stay in the recorded list, so it grows from 3 to 6: indexes 0 to 2
    // belong to the first application and 3 to 5 to the second.
    ASSERT_EQ(observations().size(), 6u);
    std::vector<platform::RunningApplicationProperty> properties;
    for (std::size_t index = 0; index < 6; ++index) {
        EXPECT_EQ(observations()[index]->cancelled, index < 3) << index;
        EXPECT_EQ(observations()[index]->application, index < 3 ? first : second) << index;
        properties.push_back(observations()[index]->property);
    }
    // The order of registration matters to other tests here, which pick an observation by index: 0
    // for finished launching, 1 for terminated and 2 for the process identifier.
    EXPECT_THAT(properties, ElementsAre(platform::RunningApplicationProperty::isFinishedLaunching,
                                        platform::RunningApplicationProperty::isTerminated,
                                        platform::RunningApplicationProperty::processIdentifier,
                                        platform::RunningApplicationProperty::isFinishedLaunching,
                                        platform::RunningApplicationProperty::isTerminated,
                                        platform::RunningApplicationProperty::processIdentifier));
    EXPECT_EQ(launch(url)->openedApplication, second);
    EXPECT_EQ(launch(url)->observedProcess->processIdentifier, 300);
}

TEST_F(ApplicationLaunchFeedbackTest, AStaleRequestAttachesNothing) {
    const Url url = bundle("A.app");
    const auto old = begin(url);
    feedback_->endLaunch(old);
    const auto current = begin(url);
    const int changesBefore = launchChanges_.count();

    // The old request names the right bundle but its id was replaced, so this application must not
    // reach the current launch. A missing request is ignored in the same way, without any
    // observation being made.
    feedback_->attachOpenedApplication(application(200, afterRegistration(1s)), old);
    feedback_->attachOpenedApplication(application(200, afterRegistration(1s)), std::nullopt);

    EXPECT_EQ(launch(url)->openedApplication, nullptr);
    EXPECT_TRUE(observations().empty());
    EXPECT_EQ(launchChanges_.count(), changesBefore);
    EXPECT_EQ(launch(url)->request.id, current.id);
}

TEST_F(ApplicationLaunchFeedbackTest, PropertyChangesReEvaluateOnTheMainExecutor) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    const auto app = application(200, afterRegistration(1s));
    feedback_->attachOpenedApplication(app, request);
    ASSERT_TRUE(launch(url)->isLaunching);

    app->isFinishedLaunching = true;
    observations()[0]->changed.emit();
    // Emitting a change does not evaluate the launch on the spot; the entry changes when the main
    // executor runs. Evaluating reads the application's current state, which is why the flag is
    // set before the change is emitted.
    EXPECT_TRUE(launch(url)->isLaunching);
    main_.runUntilIdle();
    EXPECT_FALSE(launch(url)->isLaunching);

    // A settled entry is still observed, so that a later termination can remove it and release its
    // observations.
    app->isTerminated = true;
    observations()[1]->changed.emit();
    main_.runUntilIdle();
    EXPECT_EQ(launch(url), nullptr);
    EXPECT_EQ(activeObservations(), 0u);
}

TEST_F(ApplicationLaunchFeedbackTest, AChangedProcessIdentifierSettlesTheLaunch) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    const auto app = application(200, afterRegistration(1s));
    feedback_->attachOpenedApplication(app, request);

    // The entry recorded process 200 when the application was attached. Finding 201 on the same
    // object settles the launch although the application never reported that it had finished, and
    // the object stays attached.
    app->processIdentifier = 201;
    observations()[2]->changed.emit();
    main_.runUntilIdle();

    EXPECT_FALSE(launch(url)->isLaunching);
    EXPECT_EQ(launch(url)->openedApplication, app);
}

TEST_F(ApplicationLaunchFeedbackTest, AChangeOfAReplacedApplicationIsIgnored) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    const auto first = application(200, afterRegistration(1s));
    feedback_->attachOpenedApplication(first, request);
    feedback_->attachOpenedApplication(application(300, afterRegistration(1s)), request);

    first->isTerminated = true;
    // Index 1 is the terminated observation of the first application, which the second attachment
    // has already replaced. Acting on it would end a launch that now belongs to the application
    // with identifier 300.
    observations()[1]->changed.emit();
    main_.runUntilIdle();

    ASSERT_NE(launch(url), nullptr);
    EXPECT_TRUE(launch(url)->isLaunching);
}

TEST_F(ApplicationLaunchFeedbackTest, DestroyingTheFeedbackStopsItsTasksAndObservations) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    const auto app = application(200, afterRegistration(1s));
    feedback_->attachOpenedApplication(app, request);
    app->isTerminated = true;
    // The change is emitted but the executor is not run, so the feedback is destroyed with a
    // re-evaluation possibly still waiting. Running the executor and the clock afterwards must
    // find nothing that acts for the destroyed object.
    observations()[1]->changed.emit();

    feedback_.reset();
    main_.runUntilIdle();
    clock_.advance(Feedback::timeLimit, main_);

    EXPECT_EQ(activeObservations(), 0u);
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
    EXPECT_TRUE(appLog().empty());
}

} // namespace
} // namespace zelmar
