#include "items/file_operations/standard_file_operations.h"
#include "model/items/errors/cancellation_error.h"
#include "platform/sim/ui/world_user_interface.h"

#include "foundation/async/clocks/manual_clock.h"
#include "platform/sim/files/world_finder.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "support/items/transfer_fixture.h"
#include "support/sim/empty_world.h"

#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

// The standard Trash operations against the simulated Mac, whose Finder really moves items into
// the user's Trash folder and empties it.
class SimTrashTest : public test_support::TransferFixture {
protected:
    void SetUp() override {
        world_ = test_support::makeEmptyWorld(path("mac"), main_, clock_);
        ASSERT_NE(world_, nullptr);
        host_ = platform::sim::makeHost(*world_);
        FileOperationsSources sources;
        sources.main = &main_;
        sources.files = host_.fileSystem;
        sources.workspace = host_.workspace;
        sources.volumes = host_.volumes;
        sources.appleEvents = host_.appleEvents;
        sources.runningApplications = host_.runningApplications;
        sources.finderMoveRequest =
            FinderMoveRequest::makeDefault(main_, clock_, host_.appleEvents, *host_.runningApplications);
        sources.trashAccess = [this] {
            ++trashLookups_;
            return SystemTrashAccess::inHome(Url::fileURL(world_->homeDirectory().string(), DirectoryHint::isDirectory),
                                             [this](const Url& url) {
                                                 opened_.push_back(url.path());
                                                 return true;
                                             });
        };
        trash_ = standardFileOperations(std::move(sources), store_);
    }

    std::vector<Expected<void, Error>> recycle(std::vector<Url> urls) {
        std::vector<Expected<void, Error>> results;
        trash_.recycleItems(std::move(urls), [&results](Expected<void, Error> result) { results.push_back(result); });
        main_.runUntilIdle();
        return results;
    }

    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    FileOperations trash_;
    int trashLookups_ = 0;
    std::vector<std::string> opened_;
};

TEST_F(SimTrashTest, FinderMovesTheItemsIntoTheTrashNumberingTakenNames) {
    write("in/a.txt", "one");
    write("in/b", "two");
    std::filesystem::create_directories(world_->trashFolder());
    std::ofstream(world_->trashFolder() / "a.txt") << "older";

    const auto results = recycle({url("in/a.txt"), url("in/b")});
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]) << results[0].error().description;
    EXPECT_FALSE(exists("in/a.txt"));
    EXPECT_FALSE(exists("in/b"));
    EXPECT_TRUE(std::filesystem::exists(world_->trashFolder() / "a 2.txt"));
    EXPECT_TRUE(std::filesystem::exists(world_->trashFolder() / "b"));
    EXPECT_EQ(world_->calls().count("Finder.trash"), 1U);
}

TEST_F(SimTrashTest, FinderRefusalIsReportedWithBothErrorsAndMovesNothing) {
    write("in/a", "one");
    world_->finder().scriptTransferReplies({{-1743, "Not authorized to send Apple events to Finder."}});
    const auto results = recycle({url("in/a")});
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    EXPECT_EQ(results[0].error().domain, kTrashFailureDomain);
    EXPECT_EQ(results[0].error().multipleUnderlying.size(), 2U);
    EXPECT_NE(results[0].error().description.find("Finder: "), std::string::npos);
    EXPECT_TRUE(exists("in/a"));
}

TEST_F(SimTrashTest, EmptyTrashIsDeliveredWithoutWaitingAndEmptiesTheFolder) {
    std::filesystem::create_directories(world_->trashFolder() / "folder");
    std::ofstream(world_->trashFolder() / "old") << "x";
    EXPECT_TRUE(trash_.emptyTrash());
    EXPECT_TRUE(std::filesystem::is_empty(world_->trashFolder()));
    EXPECT_EQ(world_->calls().count("Finder.empty"), 1U);
}

TEST_F(SimTrashTest, EmptyingTheTrashAsksFirstAndTheAnswerDecides) {
    FileOperationsSources sources;
    sources.useHostFacilities(host_);
    sources.trashAccess = [this] {
        return SystemTrashAccess::inHome(Url::fileURL(world_->homeDirectory().string(), DirectoryHint::isDirectory),
                                         [](const Url&) { return true; });
    };
    const FileOperations asking = standardFileOperations(std::move(sources), store_);
    std::filesystem::create_directories(world_->trashFolder());
    std::ofstream(world_->trashFolder() / "old") << "x";

    world_->ui().answerAlert(1);
    const auto declined = asking.emptyTrash();
    ASSERT_FALSE(declined);
    EXPECT_TRUE(isCancellationError(declined.error()));
    EXPECT_TRUE(std::filesystem::exists(world_->trashFolder() / "old"));
    EXPECT_EQ(world_->calls().count("Finder.empty"), 0U);

    world_->ui().answerAlert(0);
    EXPECT_TRUE(asking.emptyTrash());
    EXPECT_TRUE(std::filesystem::is_empty(world_->trashFolder()));
    ASSERT_EQ(world_->ui().shownAlerts().size(), 2U);
    EXPECT_EQ(world_->ui().shownAlerts()[0].alert.buttons, (std::vector<std::string>{"Empty Trash", "Cancel"}));
}

TEST_F(SimTrashTest, FailedSendFailsEmptyTrash) {
    world_->faults().on("AppleEvents.send", "com.apple.finder").fail(Error::osStatus(platform::procNotFound));
    const auto emptied = trash_.emptyTrash();
    ASSERT_FALSE(emptied);
    EXPECT_EQ(emptied.error(), Error::osStatus(platform::procNotFound));
}

TEST_F(SimTrashTest, TrashLocationIsReadOnceAndOpened) {
    EXPECT_TRUE(trash_.canOpenTrash());
    EXPECT_TRUE(trash_.openTrash());
    FileOperations copy = trash_;
    EXPECT_TRUE(copy.openTrash());
    EXPECT_EQ(trashLookups_, 1);
    const std::string expected = (world_->homeDirectory() / ".Trash").string();
    EXPECT_EQ(opened_, (std::vector<std::string>{expected, expected}));
}

} // namespace
} // namespace zelmar
