/*
 * Runs folder transfers against a scripted Finder and a file system whose calls can be made to
 * fail, then checks where each item ended up, which issues were reported and what was logged. A
 * test first queues the Finder's replies and any failures, then calls transfer(), which builds the
 * request and drives it to its end. A move event takes a reply from the queue while a copy event
 * is only sent, so a test queues one reply for each move event it expects. The last test needs no
 * fixture and checks how single errors are classed as definite, cancelled or uncertain.
 */
#include "items/folder_transfer.h"

#include "foundation/log_sink.h"
#include "items/finder_transfer.h"
#include "items/standard_file_transfer_operations.h"
#include "transfer_fixture.h"

#include <cerrno>
#include <deque>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::TransferFixture;
using Kind = FileTransferIssue::Kind;
using platform::AppleEvent;

// The Finder as the transfer sees it: scripted replies to each move, in order, and copies that
// succeed or fail to send. A scripted reply may also move the items, as the Finder would.
class ScriptedFinder final : public platform::AppleEvents {
public:
    explicit ScriptedFinder(Executor& main) : main_(main) {}

    Expected<void, Error> send(const AppleEvent& event, std::int32_t, std::int64_t) override {
        // Recorded before the failure is returned, so a copy that could not be sent still counts
        // in sent.
        sent.push_back(event);
        if (copyFailure) {
            return unexpected(*copyFailure);
        }
        return {};
    }
    void sendWithReply(const AppleEvent& event, std::int32_t, std::int64_t, ReplyHandler completion) override {
        sent.push_back(event);
        // Runs inside the send, before the reply is posted, so files moved here are already in
        // their new place when the transfer handles the reply.
        if (beforeReply) {
            beforeReply();
        }
        // The queue must not be empty here: front() on an empty deque is undefined, so a move
        // event without a scripted reply breaks the test instead of failing an expectation.
        auto reply = replies.front();
        replies.pop_front();
        // Posted instead of called, so the completion runs in a later turn of the executor and not
        // while sendWithReply is still on the stack. The reply is captured by value because its
        // queue entry is already gone.
        main_.post([completion, reply] { completion(reply); });
    }

    std::vector<AppleEvent> sent;
    std::deque<Expected<AppleEvent, Error>> replies;
    std::optional<Error> copyFailure;
    std::function<void()> beforeReply;

private:
    Executor& main_;
};

// Status 0 gives a reply without error parameters, which the transfer takes as success. Another
// status, such as -1743, is carried as the error number together with a fixed text that the tests
// look for in issue details and log lines.
AppleEvent finderReply(std::int32_t status) {
    AppleEvent reply;
    if (status != 0) {
        reply.setParameter(platform::AECodes::errorNumber, platform::AppleEventDescriptor::int32(status));
        reply.setParameter(platform::AECodes::errorString, platform::AppleEventDescriptor::string("Finder said no"));
    }
    return reply;
}

class FolderTransferTest : public TransferFixture {
protected:
    FolderTransferTest() {
        // Only the Finder step is replaced here; the remaining operations stay as the base fixture
        // set them up. finder_ is ready at this point because member initializers run before the
        // constructor body.
        operations_.transferItemsInFinder = makeFinderTransfer(finder_);
        write("in/a", "A");
        write("in/b", "B");
        makeFolder("to");
    }
    // Names are relative to the test's folder and the destination is "to" in every case.
    // directFirst tries direct moves before the Finder, and fallsBack allows them after the Finder
    // has failed.
    Expected<void, FileTransferError> transfer(std::vector<std::string> moves, std::vector<std::string> copies,
                                               bool directFirst, bool fallsBack = true) {
        FolderTransferRequest request{{}, {}, url("to", true), 0, fallsBack, directFirst};
        for (const auto& name : moves) {
            request.moveSources.push_back(url(name));
        }
        for (const auto& name : copies) {
            request.copySources.push_back(url(name));
        }
        // Counts both lists, so an item named for a move and for a copy counts twice.
        request.itemCount = static_cast<std::int64_t>(moves.size() + copies.size());
        return run(
            transferItemsIntoFolder(std::move(request), policy_, operations_, DirectMoveEnvironment{&files_, &main_}));
    }

    std::shared_ptr<ScriptedFinder> finder_ = std::make_shared<ScriptedFinder>(main_);
    std::shared_ptr<DirectMoveDirectoryPolicy> policy_ = std::make_shared<DirectMoveDirectoryPolicy>(
        url("home", true), std::nullopt, DirectMoveEnvironment{&files_, &main_});
};

TEST_F(FolderTransferTest, NothingToDoMakesNoRequest) {
    // No reply is queued, so the transfer has to end without asking the Finder for a move.
    EXPECT_TRUE(transfer({}, {}, false));
    EXPECT_TRUE(finder_->sent.empty());
    EXPECT_TRUE(reported_.empty());
}

TEST_F(FolderTransferTest, FinderMoveAndCopyEventsCarryTheItemsAndTheFolder) {
    // One reply is enough for two events: the move waits for its answer, while the copy goes
    // through send(), which has none. The move comes first in sent.
    finder_->replies = {finderReply(0)};
    EXPECT_TRUE(transfer({"in/a"}, {"in/b"}, false));
    ASSERT_EQ(finder_->sent.size(), 2u);
    const auto& move = finder_->sent[0];
    EXPECT_EQ(platform::fourCharCodeText(move.eventID), "move");
    EXPECT_EQ(move.targetBundleIdentifier, "com.apple.finder");
    EXPECT_EQ(move.parameter(platform::fourCharCode("insh"))->asFileURL(), url("to", true));
    EXPECT_EQ(move.parameter(platform::AECodes::directObject)->elements()->at(0).asFileURL(), url("in/a"));
    EXPECT_EQ(platform::fourCharCodeText(finder_->sent[1].eventID), "clon");
}

TEST_F(FolderTransferTest, DefiniteFinderFailureFallsBackToDirectMovesAndRemembersTheFolder) {
    // The table in the last test lists -1743 as a definite failure, and that is what permits the
    // direct moves.
    finder_->replies = {finderReply(-1743)};
    LogCapture capture;
    // The transfer as a whole succeeds although the Finder refused, because the direct moves
    // brought both items across. The refusal shows up only in the log.
    EXPECT_TRUE(transfer({"in/a", "in/b"}, {}, false));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(read("to/b"), "B");
    EXPECT_EQ(policy_->rememberedDirectories(), std::vector<std::string>{path("to")});
    EXPECT_TRUE(reported_.empty());
    const auto lines = capture.messages("items");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Finder move for " + path("in/a") + ", " + path("in/b") + " into " + path("to") +
                            " failed. Domain: NSOSStatusErrorDomain, code: -1743, reason: Finder said no, "
                            "details: {}");
    EXPECT_EQ(lines[1], "Remembered direct-move directory " + path("to"));
}

TEST_F(FolderTransferTest, FallbackHandingItemsBackReportsOneFinderIssue) {
    finder_->replies = {finderReply(-1743)};
    // The direct move of b fails with EXDEV and b is handed back, while a is moved normally.
    files_.fail("renameExclusive", path("in/b"), EXDEV);
    auto result = transfer({"in/a", "in/b"}, {}, false);
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().issues.size(), 1u);
    const auto& issue = result.error().issues[0];
    EXPECT_EQ(issue.kind, Kind::finder);
    EXPECT_EQ(issue.message, "The items could not be moved by Finder or Zelmar Vek.");
    // Only b is named, since a arrived. The Finder's own text follows the path, so the user sees
    // why the first attempt failed.
    EXPECT_EQ(issue.details, path("in/b") + "\nFinder said no");
    EXPECT_EQ(reported_, std::vector<std::vector<FileTransferIssue>>{result.error().issues});
    // One successful direct move, that of a, is enough for the folder to be remembered although b
    // failed.
    EXPECT_EQ(policy_->rememberedDirectories(), std::vector<std::string>{path("to")});
    EXPECT_EQ(read("in/b"), "B");
}

TEST_F(FolderTransferTest, ItemsTheFinderTouchedBeforeFailingAreNotMovedAgain) {
    finder_->replies = {finderReply(-1743)};
    // Plays a Finder that moved a and then reported failure. When the fallback starts, a is
    // missing from its source and already lies in the destination.
    finder_->beforeReply = [this] { std::filesystem::rename(path("in/a"), path("to/a")); };
    auto result = transfer({"in/a", "in/b"}, {}, false);
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().issues.size(), 1u);
    // A definite error code does not settle the fate of a: its source changed during the request,
    // so it is reported as uncertain with the place where it may be. The untouched b is still
    // moved directly.
    EXPECT_EQ(result.error().issues[0].kind, Kind::uncertain);
    EXPECT_EQ(result.error().issues[0].message, "The outcome of a Finder move could not be confirmed.");
    EXPECT_EQ(result.error().issues[0].destination, url("to/a"));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(read("to/b"), "B");
}

TEST_F(FolderTransferTest, TimedOutFinderMoveIsUncertainWithoutFallback) {
    // The timeout arrives as a failed request, not as a reply carrying an error number. The Finder
    // may still carry out the move, so a direct move now could act on the same items twice.
    finder_->replies = {unexpected(Error::osStatus(platform::errAETimeout))};
    auto result = transfer({"in/a", "in/b"}, {}, false);
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().issues.size(), 1u);
    EXPECT_EQ(result.error().issues[0].kind, Kind::uncertain);
    EXPECT_EQ(result.error().issues[0].message, "The outcome of the Finder move could not be confirmed.");
    EXPECT_EQ(result.error().issues[0].details, path("in/a") + "\n" + path("in/b") +
                                                    "\nFinder has not confirmed the operation's outcome. It may "
                                                    "still be processing the request.");
    // Both sources stay where they were and no folder is remembered, which shows that the fallback
    // did not run.
    EXPECT_TRUE(exists("in/a") && exists("in/b"));
    EXPECT_TRUE(policy_->rememberedDirectories().empty());
}

TEST_F(FolderTransferTest, CancelledMoveSkipsTheCopiesSilently) {
    // Status -128 counts as the user's cancellation. The transfer then ends as a success without
    // an issue, the copy of b is not sent, and a single info entry is logged.
    finder_->replies = {finderReply(-128)};
    LogCapture capture;
    EXPECT_TRUE(transfer({"in/a"}, {"in/b"}, false));
    EXPECT_EQ(finder_->sent.size(), 1u);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::info);
}

TEST_F(FolderTransferTest, DirectFirstHandsLeftoversToTheFinderAndReportsCopyFailures) {
    // With direct moves first, b goes across and a fails with EXDEV, so the Finder is asked to
    // move one item instead of two. Its reply is a success, which leaves the unsent copy as the
    // only issue.
    files_.fail("renameExclusive", path("in/a"), EXDEV);
    finder_->replies = {finderReply(0)};
    finder_->copyFailure = Error::osStatus(platform::procNotFound, "Finder is not running");
    auto result = transfer({"in/a", "in/b"}, {"in/b"}, true);
    ASSERT_FALSE(result);
    ASSERT_EQ(finder_->sent.size(), 2u);
    EXPECT_EQ(finder_->sent[0].parameter(platform::AECodes::directObject)->elements()->size(), 1u);
    ASSERT_EQ(result.error().issues.size(), 1u);
    EXPECT_EQ(result.error().issues[0].message, "The Finder request to copy these items failed.");
    EXPECT_EQ(read("to/b"), "B");
}

TEST_F(FolderTransferTest, StopInADirectFirstConflictEndsEverything) {
    write("to/a", "old");
    // The conflict over to/a is answered with stop, which ends the transfer as a success. The copy
    // of b, which would have been sent to the Finder, is dropped as well.
    conflicts_.answers = {{FileMoveConflictChoice::stop, false}};
    EXPECT_TRUE(transfer({"in/a"}, {"in/b"}, true));
    EXPECT_TRUE(finder_->sent.empty());
}

TEST_F(FolderTransferTest, StandardOperationsNeverOverwriteAndReplaceSafely) {
    write("to/a", "old");
    auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
    const auto standard = standardFileTransferOperations(files, store_, finder_, operations_.resolveMoveConflict,
                                                         operations_.reportTransferIssues);
    // A plain move onto an existing file fails with EEXIST and leaves the source in place, which
    // is why the replace that follows can still use it.
    auto moved = standard.moveItem(url("in/a"), url("to/a"));
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().is(ErrorDomain::posix, EEXIST));
    ASSERT_TRUE(standard.replaceItem(url("in/a"), url("to/a")));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_FALSE(exists("in/a"));
}

// The same error can fall into different classes: a bare EACCES is definite, but inside a
// FinderMoveFailure whose second field is true it is not. A cancellation is also found when it is
// only the underlying error, as under EIO in the last row. A row with both flags false is an
// uncertain outcome.
TEST(FinderFailureTests, DefiniteCancelledAndUncertainOutcomes) {
    struct Case {
        FinderTransferFailure failure;
        bool definite;
        bool cancellation;
    };
    const Case cases[] = {
        {Error::osStatus(-1743), true, false},
        {Error::osStatus(platform::errAETimeout), false, false},
        {Error::osStatus(-609), false, false},
        {Error::osStatus(-128), false, true},
        {Error::posix(EACCES), true, false},
        {FinderMoveFailure{Error::posix(EACCES), true, FinderMoveFailure::Origin::delivery}, false, false},
        {FinderMoveFailure{Error::osStatus(-1743), false, FinderMoveFailure::Origin::reply}, true, false},
        {FinderMoveFailure{Error::posix(EIO).withUnderlying(Error::cancelled()), false,
                           FinderMoveFailure::Origin::delivery},
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(finderFailureError(c.failure).debugDescription());
        EXPECT_EQ(isDefiniteFinderFailure(c.failure), c.definite);
        EXPECT_EQ(isUserCancellation(c.failure), c.cancellation);
    }
    EXPECT_TRUE(isUncertainOutcomeError(Error::cocoa(CocoaError::fileWriteUnknown)));
    // The underlying error decides here: ESTALE below another error makes the outcome uncertain,
    // while EACCES below EIO does not.
    EXPECT_TRUE(isUncertainOutcomeError(Error::cocoa(1).withUnderlying(Error::posix(ESTALE))));
    EXPECT_FALSE(isUncertainOutcomeError(Error::posix(EXDEV)));
    EXPECT_FALSE(isUncertainOutcomeError(Error::posix(EIO).withUnderlying(Error::posix(EACCES))));
}

} // namespace
} // namespace zelmar
