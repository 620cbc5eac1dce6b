#include "items/file_operations/standard_file_operations.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/logging/log_sink.h"
#include "model/items/errors/cancellation_error.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "support/items/transfer_fixture.h"
#include "support/test_paths.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The standard record's workspace, application and Trash operations against the simulated Mac of
// the default scenario (Finder, Browser, Mail and Terminal running; Notes installed).
class SimWorkspaceOperationsTest : public test_support::TransferFixture {
protected:
    void SetUp() override {
        platform::sim::WorldOptions options;
        options.root = path("mac");
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &main_;
        options.clock = &clock_;
        auto created = platform::sim::World::create(platform::sim::defaultScenario(), std::move(options));
        ASSERT_TRUE(created.has_value()) << created.error().description;
        world_ = std::move(*created);
        host_ = platform::sim::makeHost(*world_);
        FileOperationsSources sources;
        sources.useHostFacilities(host_);
        sources.finderMoveRequest =
            FinderMoveRequest::makeDefault(main_, clock_, host_.appleEvents, *host_.runningApplications);
        operations_ = standardFileOperations(std::move(sources), store_);
        main_.runUntilIdle();
        logs_.clear();
    }

    Url bundle(std::string_view macPath) const {
        return Url::fileURL(world_->hostPath(macPath).string(), DirectoryHint::isDirectory);
    }
    platform::RunningApplicationRef running(std::string_view identifier) const {
        const auto found = host_.runningApplications->runningApplications(identifier);
        return found.empty() ? nullptr : found.front();
    }

    Expected<platform::RunningApplicationRef, Error> launch(std::string_view macPath) {
        return run(operations_.launchOrActivateApplication(bundle(macPath)));
    }

    std::vector<Expected<void, Error>> recycle(std::vector<Url> urls) {
        std::vector<Expected<void, Error>> results;
        operations_.recycleItems(std::move(urls),
                                 [&results](Expected<void, Error> result) { results.push_back(result); });
        main_.runUntilIdle();
        return results;
    }

    static Task<void> recycleFromTask(FileOperations operations, std::vector<Url> urls,
                                      std::vector<Expected<void, Error>>* results) {
        operations.recycleItems(std::move(urls),
                                [results](Expected<void, Error> result) { results->push_back(result); });
        co_return;
    }

    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    LogCapture logs_;
};

TEST_F(SimWorkspaceOperationsTest, ARunningApplicationIsActivatedWithAllItsWindowsInsteadOfOpened) {
    const platform::RunningApplicationRef mail = running("com.example.Mail");
    const auto launched = launch("/Applications/Mail.app");
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(*launched, mail);
    EXPECT_EQ(host_.runningApplications->frontmostApplication(), mail);
    EXPECT_EQ(world_->calls().count("Workspace.openApplication"), 0U);
    EXPECT_TRUE(logs_.messages().empty());
}

TEST_F(SimWorkspaceOperationsTest, ARefusedActivationFallsBackToOpeningTheBundle) {
    const platform::RunningApplicationRef mail = running("com.example.Mail");
    world_->faults().on("RunningApplications.activate", "com.example.Mail").fail({});
    const auto launched = launch("/Applications/Mail.app");
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ(*launched, mail) << "the workspace answers the instance it brought forward";
    EXPECT_EQ(world_->calls().count("Workspace.openApplication"), 1U);
    EXPECT_THAT(logs_.messages(),
                ElementsAre("Could not activate application at " + bundle("/Applications/Mail.app").path() +
                            " with PID " + std::to_string(mail->processIdentifier) + ". Opening its bundle instead."));
    EXPECT_EQ(host_.runningApplications->frontmostApplication(), mail);
}

TEST_F(SimWorkspaceOperationsTest, AnApplicationThatDoesNotRunIsOpenedAndActivated) {
    ASSERT_EQ(running("com.example.Notes"), nullptr);
    const auto launched = launch("/Applications/Notes.app");
    ASSERT_TRUE(launched.has_value());
    EXPECT_EQ((*launched)->bundleIdentifier, "com.example.Notes");
    EXPECT_EQ(host_.runningApplications->frontmostApplication(), *launched);
}

TEST_F(SimWorkspaceOperationsTest, ACancelledOpenIsReportedAsACancellation) {
    world_->faults().on("Workspace.openApplication").fail(Error::cocoa(CocoaError::userCancelled));
    const auto launched = launch("/Applications/Notes.app");
    ASSERT_FALSE(launched.has_value());
    EXPECT_TRUE(isCancellationError(launched.error()));
    EXPECT_EQ(running("com.example.Notes"), nullptr);
    ASSERT_EQ(logs_.messages().size(), 1U);
    EXPECT_THAT(logs_.messages()[0],
                HasSubstr("Could not open application at " + bundle("/Applications/Notes.app").path()));
}

TEST_F(SimWorkspaceOperationsTest, TheWorkspaceTrashesFirstAndTheFinderTakesWhatIsLeft) {
    write("in/a", "1");
    write("in/b", "2");
    write("in/c", "3");
    world_->faults().on("Trash.recycle", path("in/c")).fail(Error::posix(EACCES));
    const auto results = recycle({url("in/a"), url("in/b"), url("in/c")});
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]) << results[0].error().description;
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_TRUE(std::filesystem::exists(world_->trashFolder() / name)) << name;
    }
    const auto finder = world_->calls().named("Finder.trash");
    ASSERT_EQ(finder.size(), 1U);
    EXPECT_THAT(finder[0].arguments, ElementsAre(path("in/c")));
    ASSERT_EQ(logs_.messages().size(), 1U);
    EXPECT_THAT(logs_.messages()[0], HasSubstr("Workspace Trash request failed for " + path("in/c") + "."));
}

TEST_F(SimWorkspaceOperationsTest, AUserCancelOfTheWorkspaceNeverReachesTheFinder) {
    write("in/a", "1");
    world_->faults().on("Trash.recycle").fail(Error::cocoa(CocoaError::userCancelled));
    const auto results = recycle({url("in/a")});
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    EXPECT_EQ(results[0].error().domain, kTrashFailureDomain);
    EXPECT_TRUE(exists("in/a"));
    EXPECT_EQ(world_->calls().count("Finder.trash"), 0U);
}

TEST_F(SimWorkspaceOperationsTest, ACancelledTaskTrashesNothing) {
    write("in/a", "1");
    std::vector<Expected<void, Error>> results;
    TaskHandle<void> handle = spawn(main_, recycleFromTask(operations_, {url("in/a")}, &results));
    handle.cancel();
    main_.runUntilIdle();
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    EXPECT_TRUE(isCancellationError(results[0].error()));
    EXPECT_TRUE(exists("in/a"));
    EXPECT_EQ(world_->calls().count("Trash.recycle"), 0U);
}

TEST_F(SimWorkspaceOperationsTest, TheTrashIsTheFacilitysFolderOpenedByTheWorkspace) {
    EXPECT_TRUE(operations_.canOpenTrash());
    EXPECT_TRUE(operations_.openTrash());
    const auto opened = world_->calls().named("Workspace.open");
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].arguments.at(0),
              Url::fileURL(world_->trashFolder().string(), DirectoryHint::isDirectory).absoluteString());
}

TEST_F(SimWorkspaceOperationsTest, RevealingAMissingItemAsksTheFileViewerAndReportsNothing) {
    operations_.revealInFinder({url("gone.txt")});
    const auto revealed = world_->calls().named("Workspace.reveal");
    ASSERT_EQ(revealed.size(), 1U);
    EXPECT_EQ(revealed[0].result, path("gone.txt")) << "the file viewer skips it";
    EXPECT_TRUE(logs_.messages().empty());
}

TEST_F(SimWorkspaceOperationsTest, OpeningItemsWithAnApplicationCompletesOnceWithItsOutcome) {
    write("a.txt", "1");
    std::vector<Expected<void, Error>> results;
    const FileOperationCompletion record = [&results](Expected<void, Error> result) { results.push_back(result); };
    operations_.openItems({url("a.txt")}, bundle("/Applications/Notes.app"), record);
    world_->faults().on("Workspace.openURLs").fail(Error::cocoa(CocoaError::fileReadNoPermission));
    operations_.openItems({url("a.txt")}, bundle("/Applications/Mail.app"), record);
    main_.runUntilIdle();
    ASSERT_EQ(results.size(), 2U);
    EXPECT_TRUE(results[0]);
    ASSERT_FALSE(results[1]);
    EXPECT_TRUE(results[1].error().is(ErrorDomain::cocoa, CocoaError::fileReadNoPermission));
    EXPECT_NE(running("com.example.Notes"), nullptr);
}

TEST_F(SimWorkspaceOperationsTest, AnAcceptanceErrorIsLoggedAndReadAsFalse) {
    EXPECT_FALSE(operations_.applicationAcceptsFile(bundle("/Applications/Nothing.app"), url("a.txt")));
    ASSERT_EQ(logs_.messages().size(), 1U);
    EXPECT_THAT(logs_.messages()[0],
                HasSubstr("Could not determine whether " + bundle("/Applications/Nothing.app").path() + " accepts " +
                          path("a.txt") + ": "));
}

TEST_F(SimWorkspaceOperationsTest, CopyingAPathReplacesThePasteboardsText) {
    operations_.setPasteboardString("first");
    operations_.setPasteboardString(path("a.txt"));
    EXPECT_EQ(host_.pasteboard->string(), path("a.txt"));
    world_->faults().on("Pasteboard.setString").fail({});
    operations_.setPasteboardString("refused");
    EXPECT_EQ(host_.pasteboard->string(), std::nullopt) << "the old text does not stay behind";
    EXPECT_THAT(logs_.messages(), ElementsAre("Could not put refused on the pasteboard"));
}

} // namespace
} // namespace zelmar
