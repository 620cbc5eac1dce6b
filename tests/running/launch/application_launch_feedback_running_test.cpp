#include "support/running/application_launch_feedback_fixture.h"

#include <gmock/gmock.h>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

class ApplicationLaunchFeedbackRunningTest : public test_support::ApplicationLaunchFeedbackFixture {
protected:
    void deliver(std::vector<RunningApplicationDescriptor> descriptors) {
        feedback_->updateRunningApplications(descriptors);
    }
};

TEST_F(ApplicationLaunchFeedbackRunningTest, ALaunchingProcessInTheListIsDiscoveredAndFollowed) {
    const Url url = bundle("A.app");
    begin(url);
    const int changesBefore = launchChanges_.count();

    deliver({descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s)})});

    const auto* entry = launch(url);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->hasBeenDiscovered);
    EXPECT_TRUE(entry->isLaunching);
    ASSERT_TRUE(entry->observedProcess.has_value());
    EXPECT_EQ(entry->observedProcess->processIdentifier, 200);
    EXPECT_EQ(entry->observedProcess->launchDate, afterRegistration(1s));
    EXPECT_EQ(launchChanges_.count() - changesBefore, 2);
}

TEST_F(ApplicationLaunchFeedbackRunningTest, TheListDecidesTheFateOfAnEntry) {
    const Url url = bundle("A.app");
    const struct {
        const char* name;
        bool discoveredFirst;
        std::optional<RunningApplicationDescriptor> next;
        bool kept;
    } cases[] = {
        {"undiscovered, not listed yet", false, std::nullopt, true},
        {"discovered, then gone", true, std::nullopt, false},
        {"discovered, then finished launching", true,
         descriptor({.bundleURL = url, .pid = 200, .isLaunching = false, .launchDate = afterRegistration(1s)}), false},
        {"undiscovered, listed as finished", false,
         descriptor({.bundleURL = url, .pid = 200, .isLaunching = false, .launchDate = afterRegistration(1s)}), false},
        {"discovered, then without live process", true,
         descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s), .hasLiveProcess = false}),
         false},
        {"discovered, then another process of the bundle", true,
         descriptor({.bundleURL = url, .pid = 201, .launchDate = afterRegistration(1s)}), false},
        {"discovered, then the same pid launched again", true,
         descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(5s)}), false},
        {"discovered, then listed without launch date", true, descriptor({.bundleURL = url, .pid = 200}), true},
    };
    for (const auto& c : cases) {
        const auto request = begin(url);
        if (c.discoveredFirst) {
            deliver({descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s)})});
        }

        deliver(c.next ? std::vector{*c.next} : std::vector<RunningApplicationDescriptor>{});

        EXPECT_EQ(launch(url) != nullptr, c.kept) << c.name;
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackRunningTest, AProcessListedWithoutLaunchDateKeepsTheObservedDate) {
    const Url url = bundle("A.app");
    begin(url);
    deliver({descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s)})});

    deliver({descriptor({.bundleURL = url, .pid = 200})});

    ASSERT_NE(launch(url), nullptr);
    EXPECT_EQ(launch(url)->observedProcess->launchDate, afterRegistration(1s));
}

TEST_F(ApplicationLaunchFeedbackRunningTest, AProcessLaunchedTooLateIsNotTheRequestedLaunch) {
    const struct {
        std::chrono::seconds launchedAfterRegistration;
        bool kept;
    } cases[] = {{29s, true}, {31s, false}};
    for (const auto& c : cases) {
        const Url url = bundle("A.app");
        const auto request = begin(url);

        deliver(
            {descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(c.launchedAfterRegistration)})});

        EXPECT_EQ(launch(url) != nullptr, c.kept) << c.launchedAfterRegistration.count();
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackRunningTest, BundlesMatchThroughSymbolicLinksAndNeverWithoutAURL) {
    const Url url = bundle("A.app");
    std::filesystem::create_directory_symlink(folder_ / "A.app", folder_ / "Link.app");
    const Url throughLink = Url::fileURL((folder_ / "Link.app").string(), DirectoryHint::isDirectory);
    const struct {
        const char* name;
        std::optional<Url> listedURL;
        bool discovered;
    } cases[] = {
        {"the bundle itself", url, true},
        {"through a symbolic link", throughLink, true},
        {"another bundle", bundle("B.app"), false},
        {"no bundle URL", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto request = begin(url);

        deliver({descriptor({.bundleURL = c.listedURL, .pid = 200, .launchDate = afterRegistration(1s)})});

        EXPECT_EQ(launch(url)->hasBeenDiscovered, c.discovered) << c.name;
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackRunningTest, TheFirstMatchingLiveProcessInListOrderIsTaken) {
    const Url url = bundle("A.app");
    begin(url);

    deliver({descriptor({.bundleURL = bundle("B.app"), .pid = 100, .launchDate = afterRegistration(1s)}),
             descriptor({.bundleURL = url, .pid = 300, .launchDate = afterRegistration(1s), .hasLiveProcess = false}),
             descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(2s)}),
             descriptor({.bundleURL = url, .pid = 201, .launchDate = afterRegistration(3s)})});

    EXPECT_EQ(launch(url)->observedProcess->processIdentifier, 200);
}

TEST_F(ApplicationLaunchFeedbackRunningTest, AnUndiscoveredLaunchIsSettledAtTheTimeLimit) {
    const Url url = bundle("A.app");
    begin(url);
    deliver({descriptor({.bundleURL = bundle("B.app"), .pid = 100, .launchDate = afterRegistration(1s)})});

    clock_.advance(Feedback::timeLimit, main_);
    deliver({});

    ASSERT_NE(launch(url), nullptr);
    EXPECT_FALSE(feedback_->isLaunchingApplication(url, true));
}

TEST_F(ApplicationLaunchFeedbackRunningTest, AttachingAnotherProcessThanTheDiscoveredOneUndiscoversTheLaunch) {
    const struct {
        const char* name;
        std::int32_t pid;
        std::optional<Date> launchDate;
        bool discovered;
        std::optional<Date> observedDate;
    } cases[] = {
        {"same process", 200, afterRegistration(1s), true, afterRegistration(1s)},
        {"same process without launch date", 200, std::nullopt, true, afterRegistration(1s)},
        {"another process", 201, afterRegistration(1s), false, afterRegistration(1s)},
        {"same pid, another launch", 200, afterRegistration(2s), false, afterRegistration(2s)},
        {"another process without launch date", 201, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const Url url = bundle("A.app");
        const auto request = begin(url);
        deliver({descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s)})});

        feedback_->attachOpenedApplication(application(c.pid, c.launchDate), request);

        const auto* entry = launch(url);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->hasBeenDiscovered, c.discovered) << c.name;
        EXPECT_EQ(entry->observedProcess->processIdentifier, c.pid) << c.name;
        EXPECT_EQ(entry->observedProcess->launchDate, c.observedDate) << c.name;
        EXPECT_TRUE(entry->isLaunching) << c.name;
        feedback_->endLaunch(request);
    }
}

TEST_F(ApplicationLaunchFeedbackRunningTest, AnAttachedApplicationIsFollowedInTheListByItsProcess) {
    const Url url = bundle("A.app");
    const auto request = begin(url);
    feedback_->attachOpenedApplication(application(200, afterRegistration(1s)), request);

    deliver({descriptor({.bundleURL = url, .pid = 100, .launchDate = afterRegistration(1s)}),
             descriptor({.bundleURL = url, .pid = 200, .launchDate = afterRegistration(1s)})});
    EXPECT_TRUE(launch(url)->hasBeenDiscovered);

    deliver({descriptor({.bundleURL = url, .pid = 100, .launchDate = afterRegistration(1s)}),
             descriptor({.bundleURL = url, .pid = 200, .isLaunching = false, .launchDate = afterRegistration(1s)})});
    EXPECT_EQ(launch(url), nullptr);
    EXPECT_EQ(activeObservations(), 0u);
}

TEST_F(ApplicationLaunchFeedbackRunningTest, EveryLaunchIsFollowedOnItsOwn) {
    const Url a = bundle("A.app");
    const Url b = bundle("B.app");
    const Url c = bundle("C.app");
    begin(a);
    begin(b);
    begin(c);
    deliver({descriptor({.bundleURL = a, .pid = 100, .launchDate = afterRegistration(1s)}),
             descriptor({.bundleURL = b, .pid = 200, .launchDate = afterRegistration(1s)})});

    deliver({descriptor({.bundleURL = b, .pid = 200, .isLaunching = false, .launchDate = afterRegistration(1s)})});

    EXPECT_EQ(launch(a), nullptr);
    EXPECT_EQ(launch(b), nullptr);
    ASSERT_NE(launch(c), nullptr);
    EXPECT_TRUE(launch(c)->isLaunching);
}

TEST_F(ApplicationLaunchFeedbackRunningTest, LaunchesStartingTogetherGetStaggeredDelays) {
    auto launching = [](std::int32_t pid) { return descriptor({.pid = pid}); };
    auto finished = [](std::int32_t pid) { return descriptor({.pid = pid, .isLaunching = false}); };
    randomDelay_ = 0.12;

    deliver({finished(1), launching(2), launching(3)});
    EXPECT_EQ(feedback_->animationDelay(launching(2).id), 0.0);
    EXPECT_EQ(feedback_->animationDelay(launching(3).id), 0.12);
    EXPECT_EQ(feedback_->animationDelay(finished(1).id), 0.0);
    EXPECT_EQ(randomDelayCalls_, 1);
    EXPECT_EQ(delayChanges_.count(), 1);

    randomDelay_ = 0.07;
    deliver({launching(2), launching(3), launching(4)});
    EXPECT_EQ(feedback_->animationDelay(launching(3).id), 0.12);
    EXPECT_EQ(feedback_->animationDelay(launching(4).id), 0.0);
    EXPECT_EQ(delayChanges_.count(), 2);

    deliver({launching(2), launching(3), launching(4)});
    EXPECT_EQ(delayChanges_.count(), 2);
    EXPECT_EQ(randomDelayCalls_, 1);

    deliver({launching(2), finished(3), launching(4)});
    EXPECT_EQ(feedback_->animationDelays().size(), 2u);
    EXPECT_EQ(feedback_->animationDelay(launching(3).id), 0.0);
    EXPECT_EQ(delayChanges_.count(), 3);

    EXPECT_EQ(feedback_->animationDelay(std::nullopt), 0.0);
}

TEST_F(ApplicationLaunchFeedbackRunningTest, TheSystemDelayIsDrawnFromFiftyToOneHundredFiftyMilliseconds) {
    auto environment = this->environment();
    environment.randomAnimationDelay = nullptr;
    const auto feedback = Feedback::make(environment);
    std::vector<RunningApplicationDescriptor> launching;
    for (std::int32_t pid = 1; pid <= 200; ++pid) {
        launching.push_back(descriptor({.pid = pid}));
    }

    feedback->updateRunningApplications(launching);

    double smallest = 1;
    double largest = 0;
    for (std::size_t index = 1; index < launching.size(); ++index) {
        const double delay = feedback->animationDelay(launching[index].id);
        smallest = std::min(smallest, delay);
        largest = std::max(largest, delay);
    }
    EXPECT_GE(smallest, 0.05);
    EXPECT_LE(largest, 0.15);
    EXPECT_LT(smallest, largest);
}

} // namespace
} // namespace zelmar
