/*
 * Runs folder transfers through a simulated Finder and checks both the returned result and what
 * then lies on disk. SetUp builds the world, the host and the Finder request in that order, each
 * from the one before, and installs the Finder-backed transfer in the fixture's operations. The
 * folder transfer picks it up from there, while one test calls it directly to watch a reply come
 * late or not at all. Time comes from a manual clock, so a delayed reply or a timeout happens when
 * a test advances it.
 */
#include "items/file_operations/moves/finder_transfer.h"
#include "items/file_operations/moves/folder_transfer.h"

#include "foundation/async/clocks/manual_clock.h"
#include "platform/sim/files/world_finder.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "support/items/transfer_fixture.h"
#include "support/sim/empty_world.h"

namespace zelmar {
namespace {

using test_support::TransferFixture;

// Folder transfers against the simulated Mac's Finder, which really moves and copies the files.
class SimFinderTransferTest : public TransferFixture {
protected:
    void SetUp() override {
        world_ = test_support::makeEmptyWorld(path("mac"), main_, clock_);
        ASSERT_NE(world_, nullptr);
        host_ = platform::sim::makeHost(*world_);
        request_ = FinderMoveRequest::makeDefault(main_, clock_, host_.appleEvents, *host_.runningApplications);
        operations_.transferItemsInFinder = makeFinderTransfer(request_, host_.appleEvents);
        write("in/a", "A");
        write("in/b", "B");
        makeFolder("to");
    }
    Expected<void, FileTransferError> transfer(std::vector<Url> moves, std::vector<Url> copies) {
        // Counted before the vectors are moved into the request, since their sizes are unspecified
        // afterwards.
        const auto count = static_cast<std::int64_t>(moves.size() + copies.size());
        FolderTransferRequest request{
            std::move(moves), std::move(copies), url("to", DirectoryHint::isDirectory), count, true, false};
        return run(
            transferItemsIntoFolder(std::move(request), policy_, operations_, DirectMoveEnvironment{&files_, &main_}));
    }

    ManualClock clock_;
    // Members are destroyed in reverse order, so the request goes before the host, and the host
    // before the world it was made from.
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    std::shared_ptr<FinderMoveRequest> request_;
    std::shared_ptr<DirectMoveDirectoryPolicy> policy_ = std::make_shared<DirectMoveDirectoryPolicy>(
        url("home", DirectoryHint::isDirectory), std::nullopt, DirectMoveEnvironment{&files_, &main_});
};

TEST_F(SimFinderTransferTest, FinderMovesAndCopiesIntoTheFolder) {
    EXPECT_TRUE(transfer({url("in/a")}, {url("in/b")}));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_FALSE(exists("in/a"));
    EXPECT_EQ(read("to/b"), "B");
    EXPECT_EQ(read("in/b"), "B");
}

TEST_F(SimFinderTransferTest, ScriptedRefusalFallsBackToTheDirectMove) {
    // The refusal is definite, so the move is made directly instead, and the policy remembers the
    // destination folder.
    world_->finder().scriptTransferReplies({{-1743, "Not authorized to send Apple events to Finder."}});
    EXPECT_TRUE(transfer({url("in/a")}, {}));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(policy_->rememberedDirectories(), std::vector<std::string>{path("to")});
}

TEST_F(SimFinderTransferTest, SlowAnswerIsAwaitedAndAMissingOneTimesOut) {
    world_->finder().setAnswerDelivery(std::chrono::seconds(30));
    std::optional<Expected<void, FinderTransferFailure>> moved;
    spawn(main_,
          test_support::storeResult(operations_.transferItemsInFinder(
                                        {url("in/a")}, url("to", DirectoryHint::isDirectory), ItemDropOperation::move),
                                    &moved));
    main_.runUntilIdle();
    EXPECT_EQ(read("to/a"), "A");
    // The file has already moved, but the result stays empty until the reply arrives 30 seconds
    // later.
    EXPECT_FALSE(moved);
    clock_.advance(std::chrono::seconds(30));
    main_.runUntilIdle();
    ASSERT_TRUE(moved);
    EXPECT_TRUE(*moved);

    world_->finder().setAnswerDelivery(std::nullopt);
    // Cleared so that the first result cannot pass for the second.
    moved.reset();
    spawn(main_,
          test_support::storeResult(operations_.transferItemsInFinder(
                                        {url("in/b")}, url("to", DirectoryHint::isDirectory), ItemDropOperation::move),
                                    &moved));
    main_.runUntilIdle();
    clock_.advance(FinderMoveRequest::kDefaultReplyTimeout);
    main_.runUntilIdle();
    ASSERT_TRUE(moved && !*moved);
    const auto& failure = std::get<FinderMoveFailure>(moved->error());
    EXPECT_TRUE(failure.outcomeIsUnknown);
    EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::osStatus, platform::errAETimeout));
    // The move took place although no reply came, which is why the timeout must report an unknown
    // outcome.
    EXPECT_EQ(read("to/b"), "B");
    EXPECT_EQ(request_->pendingCount(), 0u);
}

TEST_F(SimFinderTransferTest, TakenNameInTheFinderIsADefiniteFailureThatNeverOverwrites) {
    write("to/a", "old");
    conflicts_.answers = {{FileMoveConflictChoice::skip, false}};
    EXPECT_TRUE(transfer({url("in/a")}, {}));
    // Skipping the conflict counts as success for the whole transfer, yet both files keep their
    // contents.
    EXPECT_EQ(read("to/a"), "old");
    EXPECT_EQ(read("in/a"), "A");
    EXPECT_EQ(conflicts_.asked.size(), 1u);
}

} // namespace
} // namespace zelmar
