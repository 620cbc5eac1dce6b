#include "items/file_operations/application_activation.h"
#include "items/file_operations/standard_file_operations.h"

#include "support/file_fixture.h"
#include "support/sim/listed_applications.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Result = Expected<platform::RunningApplicationRef, Error>;

using test_support::ListedApplications;

Task<void> keep(Task<Result> task, std::shared_ptr<std::optional<Result>> out) {
    out->emplace(co_await std::move(task));
}

class ApplicationActivationTest : public test_support::FileFixture {
protected:
    void SetUp() override {
        makeFolder("Applications/Mail.app/Contents");
        makeFolder("Applications/Notes.app/Contents");
        std::filesystem::create_directory_symlink(path("Applications"), path("Linked"));

        sources.main = &main;
        sources.files = std::shared_ptr<platform::FileSystem>(std::shared_ptr<void>{}, &files_);
        sources.runningApplications = applications;
        sources.activateWithAllWindows = [this](const platform::RunningApplicationRef& application) {
            activated.push_back(application);
            return !refusesActivation;
        };
        sources.openApplication = [this](Url url) { return answerOpen(std::move(url), this); };
    }

    static Task<Result> answerOpen(Url url, ApplicationActivationTest* test) {
        test->opened.push_back(url.path());
        co_return test->openAnswer;
    }

    enum class State { running, terminated };

    platform::RunningApplicationRef running(const std::string& bundle, platform::Pid pid,
                                            State state = State::running) {
        auto application = std::make_shared<platform::RunningApplication>();
        application->processIdentifier = pid;
        application->isTerminated = state == State::terminated;
        if (!bundle.empty()) {
            application->bundlePath = path(bundle);
        }
        applications->applications.push_back(application);
        return application;
    }

    Result launch(const std::string& bundle) {
        return finish(launchOrActivateApplication(url(bundle, DirectoryHint::isDirectory), sources));
    }

    // Runs `task` from the queue, as a caller off the main thread would.
    Result finish(Task<Result> task) {
        auto out = std::make_shared<std::optional<Result>>();
        spawn(queue, keep(std::move(task), out));
        while (main.runUntilIdle() + queue.runUntilIdle() > 0) {
        }
        EXPECT_TRUE(out->has_value());
        return std::move(**out);
    }

    long identifierReads(const std::string& bundle) const {
        const auto calls = files_.calls();
        const std::string read = "stat " + std::filesystem::canonical(path(bundle)).string();
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call == read; });
    }

    ManualExecutor main{"main"};
    ManualExecutor queue{"queue"};
    std::shared_ptr<ListedApplications> applications = std::make_shared<ListedApplications>();
    ApplicationActivationSources sources;
    std::vector<platform::RunningApplicationRef> activated;
    std::vector<std::string> opened;
    bool refusesActivation = false;
    Result openAnswer = std::make_shared<const platform::RunningApplication>();
    LogCapture logs;
};

TEST_F(ApplicationActivationTest, AnInstanceFoundThroughALinkIsActivatedInsteadOfOpened) {
    running("Applications/Notes.app", 40);
    const auto mail = running("Linked/Mail.app", 41);

    const auto result = launch("Applications/Mail.app");

    ASSERT_TRUE(result);
    EXPECT_EQ(*result, mail);
    EXPECT_THAT(activated, ElementsAre(mail));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ApplicationActivationTest, InstancesWithoutProcessOrBundleOrThatEndedAreNeverChosen) {
    running("Applications/Mail.app", 0);
    running("Applications/Mail.app", -1);
    running("Applications/Mail.app", 42, State::terminated);
    running("", 43);

    const auto result = launch("Applications/Mail.app");

    ASSERT_TRUE(result);
    EXPECT_EQ(*result, *openAnswer);
    EXPECT_TRUE(activated.empty());
    EXPECT_THAT(opened, ElementsAre(path("Applications/Mail.app")));
    EXPECT_TRUE(logs.messages("items").empty());
}

TEST_F(ApplicationActivationTest, TheFirstMatchingInstanceInListOrderIsActivated) {
    const auto first = running("Linked/Mail.app", 50);
    running("Applications/Mail.app", 51);

    EXPECT_EQ(*launch("Applications/Mail.app"), first);
}

TEST_F(ApplicationActivationTest, ARefusedActivationOpensTheBundleAfterOneLine) {
    running("Applications/Mail.app", 60);
    refusesActivation = true;

    const auto result = launch("Applications/Mail.app");

    ASSERT_TRUE(result);
    EXPECT_EQ(*result, *openAnswer);
    EXPECT_THAT(opened, ElementsAre(path("Applications/Mail.app")));
    EXPECT_THAT(logs.messages("items"),
                ElementsAre("Could not activate application at " + path("Applications/Mail.app") +
                            " with PID 60. Opening its bundle instead."));
}

TEST_F(ApplicationActivationTest, AFailedOpenIsLoggedAndReachesTheCaller) {
    openAnswer = unexpected(Error::cocoa(CocoaError::executableNotLoadable));

    const auto result = launch("Applications/Mail.app");

    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(ErrorDomain::cocoa, CocoaError::executableNotLoadable));
    EXPECT_THAT(logs.messages("items"),
                ElementsAre(StartsWith("Could not open application at " + path("Applications/Mail.app") + ": ")));
}

TEST_F(ApplicationActivationTest, AnOpenThatAnswersNoApplicationIsAFailure) {
    openAnswer = platform::RunningApplicationRef{};

    const auto result = launch("Applications/Mail.app");

    ASSERT_FALSE(result);
    EXPECT_EQ(logs.messages("items").size(), 1u);
}

TEST_F(ApplicationActivationTest, TheRequestedBundleIdentifierIsReadOnceAndOnlyWhenPathsDiffer) {
    running("Applications/Notes.app", 70);
    running("Applications/Notes.app", 71);
    running("Applications/Notes.app", 72);
    EXPECT_TRUE(launch("Applications/Mail.app"));
    EXPECT_EQ(identifierReads("Applications/Mail.app"), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ApplicationActivationTest, AMatchByPathReadsNoIdentifier) {
    running("Linked/Mail.app", 80);
    EXPECT_TRUE(launch("Applications/Mail.app"));
    EXPECT_EQ(identifierReads("Applications/Mail.app"), 0);
}

TEST_F(ApplicationActivationTest, TheStandardRecordActivatesAndResolvesLinksAsAliases) {
    const auto mail = running("Linked/Mail.app", 90);
    std::filesystem::create_symlink(path("Applications/Mail.app"), path("Mail alias"));
    FileOperationsSources standard;
    standard.main = &main;
    standard.files = sources.files;
    standard.runningApplications = applications;
    standard.activateApplicationWithAllWindows = sources.activateWithAllWindows;
    standard.openApplication = sources.openApplication;
    const auto operations =
        standardFileOperations(standard, FileMoveRecoveryStore(url("Recovery", DirectoryHint::isDirectory), files_));

    EXPECT_EQ(*finish(operations.launchOrActivateApplication(url("Applications/Mail.app", DirectoryHint::isDirectory))),
              mail);
    EXPECT_EQ(operations.resolveAliasFileWithoutMounting(url("Mail alias")),
              AliasFileResolution::target(Url::fileURL(
                  std::filesystem::canonical(path("Applications/Mail.app")).string(), DirectoryHint::isDirectory)));
}

} // namespace
} // namespace zelmar
