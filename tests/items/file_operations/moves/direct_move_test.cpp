#include "items/file_operations/moves/direct_move.h"

#include "foundation/logging/log_sink.h"
#include "support/items/transfer_fixture.h"

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::TransferFixture;
using Choice = FileMoveConflictChoice;

class DirectMoveTest : public TransferFixture {};

TEST_F(DirectMoveTest, MovesFreeNamesAndAsksOnlyAboutTheTakenOne) {
    write("in/a", "A");
    write("in/b", "B");
    write("in/c", "C");
    write("to/b", "old");
    conflicts_.answers = {{Choice::skip, false}};
    const auto result = moveDirectly({"in/a", "in/b", "in/c"}, "to");
    EXPECT_EQ(result, DirectMoveResult{});
    ASSERT_EQ(conflicts_.asked.size(), 1u);
    EXPECT_EQ(conflicts_.asked[0].itemCount, 3);
    EXPECT_EQ(conflicts_.asked[0].destination, url("to/b"));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(read("to/c"), "C");
    EXPECT_EQ(read("to/b"), "old");
    EXPECT_EQ(read("in/b"), "B");
}

TEST_F(DirectMoveTest, KeepBothAppliedToAllIsRemembered) {
    write("in/a", "A");
    write("in/b", "B");
    write("to/a", "old a");
    write("to/b", "old b");
    conflicts_.answers = {{Choice::keepBoth, true}};
    EXPECT_EQ(moveDirectly({"in/a", "in/b"}, "to"), DirectMoveResult{});
    EXPECT_EQ(conflicts_.asked.size(), 1u);
    EXPECT_EQ(read("to/a 2"), "A");
    EXPECT_EQ(read("to/b 2"), "B");
}

TEST_F(DirectMoveTest, StopEndsTheRunAndLeavesTheRest) {
    write("in/a", "A");
    write("in/b", "B");
    write("to/a", "old");
    write("to/b", "old");
    conflicts_.answers = {{Choice::stop, false}};
    const auto result = moveDirectly({"in/a", "in/b"}, "to");
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.itemsToRetry.empty() && result.issues.empty());
    EXPECT_TRUE(exists("in/a") && exists("in/b"));
}

TEST_F(DirectMoveTest, ReplaceGoesThroughTheCrashSafeReplacement) {
    write("in/a", "new");
    write("to/a", "old");
    conflicts_.answers = {{Choice::replace, true}};
    EXPECT_EQ(moveDirectly({"in/a"}, "to"), DirectMoveResult{});
    EXPECT_EQ(read("to/a"), "new");
    EXPECT_FALSE(exists("to/Zelmar Vek Recovery"));
}

TEST_F(DirectMoveTest, ItemAlreadyInTheFolderIsLeftAlone) {
    write("to/a", "A");
    std::filesystem::create_directory_symlink(path("to"), path("alias"));
    EXPECT_EQ(moveDirectly({"to/a"}, "alias"), DirectMoveResult{});
    EXPECT_TRUE(conflicts_.asked.empty());
    EXPECT_EQ(read("to/a"), "A");
}

// Each failure ends in its own value and no file is lost: the item stays at its source.
TEST_F(DirectMoveTest, FailuresAreSortedAndNothingIsLost) {
    struct Case {
        const char* name;
        int injected;
        bool vanishes;
        bool handedBack;
    };
    const Case cases[] = {
        {"cross-device", EXDEV, false, true},
        {"read-only folder", EROFS, false, true},
        {"vanished", 0, true, true},
        {"input/output", EIO, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files_.clearFaults();
        files_.setBeforeOperation({});
        write("in/item", "data");
        makeFolder("to");
        if (c.injected != 0) {
            files_.fail("renameExclusive", path("in/item"), c.injected);
        }
        if (c.vanishes) {
            files_.setBeforeOperation([this](const std::string& operation, const std::string& target) {
                if (operation == "renameExclusive" && target == path("in/item")) {
                    std::filesystem::rename(target, path("outside"));
                }
            });
        }
        const auto result = moveDirectly({"in/item"}, "to");
        if (c.handedBack) {
            EXPECT_EQ(result.itemsToRetry, std::vector<Url>{url("in/item")});
            EXPECT_TRUE(result.issues.empty());
        } else {
            EXPECT_TRUE(result.itemsToRetry.empty());
            ASSERT_EQ(result.issues.size(), 1u);
            EXPECT_EQ(result.issues[0].kind, FileTransferIssue::Kind::uncertain);
            EXPECT_EQ(result.issues[0].message,
                      "The move's outcome could not be confirmed. Review both locations before trying again.");
            EXPECT_EQ(result.issues[0].details,
                      "Source: " + path("in/item") + "\nDestination: " + path("to/item") + "\nInput/output error");
        }
        EXPECT_EQ(c.vanishes ? read("outside") : read("in/item"), "data");
        EXPECT_FALSE(exists("to/item"));
        std::filesystem::remove_all(path("in"));
        std::filesystem::remove(path("outside"));
    }
}

// A folder replacing a folder whose installation fails: the original goes back, but its recovery
// folder cannot be removed, so the issue stays while the untouched source can still be moved.
TEST_F(DirectMoveTest, ReplacementIssueWithARetriableSourceIsBothRecordedAndHandedBack) {
    write("in/a/file", "new");
    write("to/a/file", "old");
    conflicts_.answers = {{Choice::replace, false}};
    operations_.resolveMoveConflict = [this](FileMoveConflict conflict) {
        files_.fail("renameExclusive", path("in/a"), EXDEV);
        files_.fail("removeDirectory", path("to/Zelmar Vek Recovery"), EACCES);
        return test_support::answerConflict(&conflicts_, std::move(conflict));
    };
    const auto result = moveDirectly({"in/a"}, "to");
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_TRUE(result.issues[0].sourceCanBeRetried);
    EXPECT_EQ(result.itemsToRetry, std::vector<Url>{url("in/a")});
    EXPECT_EQ(read("to/a/file"), "old");
    EXPECT_EQ(read("in/a/file"), "new");
}

TEST_F(DirectMoveTest, EmptyRequestDoesNothing) {
    LogCapture capture;
    EXPECT_EQ(moveDirectly({}, "to"), DirectMoveResult{});
    EXPECT_TRUE(capture.entries().empty());
}

} // namespace
} // namespace zelmar
