/*
 * Runs whole transfers into a folder with a scripted Finder and real files. A move event passes
 * through FinderMoveRequest to the script, whose answer is posted to the executor and returns
 * through the installed handler; copies are sent without waiting for an answer. The tests then
 * follow what the transfer makes of the result: a definite failure may fall back to direct moves,
 * an uncertain one is only reported, and a cancellation ends the transfer quietly. A test that
 * expects a Finder move must queue its reply beforehand.
 */
#include "items/file_operations/moves/folder_transfer.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/logging/log_sink.h"
#include "items/file_operations/moves/finder_transfer.h"
#include "items/file_operations/standard_file_operations.h"
#include "support/items/transfer_fixture.h"

#include <cerrno>
#include <deque>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::TransferFixture;
using Kind = FileTransferIssue::Kind;
using platform::AppleEvent;

// The Finder as the transfer sees it: scripted answers to each move, in order, delivered to the
// answer handler unless the Finder stays silent, and copies that succeed or fail to send. A
// scripted answer that is an error makes sending fail. The Finder may also move items before
// answering, as it would.
class ScriptedFinder final : public platform::AppleEvents {
public:
    explicit ScriptedFinder(Executor& main) : main_(main) {}

    Expected<void, Error> send(const AppleEvent& event, std::int32_t mode, std::int64_t) override {
        sent.push_back(event);
        // A send without the queue-reply flag is treated as a copy: it uses up no scripted reply
        // and gets no answer.
        if ((mode & platform::kAEQueueReply) == 0) {
            if (copyFailure) {
                return unexpected(*copyFailure);
            }
            return {};
        }
        // Runs ahead of the reply, so the files have already changed when the transfer learns how
        // the move ended.
        if (beforeReply) {
            beforeReply();
        }
        // There must be one queued reply for each move, since front and pop_front on an empty
        // deque are undefined.
        auto reply = replies.front();
        replies.pop_front();
        if (!reply) {
            return unexpected(reply.error());
        }
        AppleEvent answer = *reply;
        // The scripted reply knows nothing of the request, so it takes over the event's return ID,
        // by which FinderMoveRequest finds the waiting request.
        answer.returnID = event.returnID;
        if (answers) {
            // Posted to the executor so that the answer comes separately from the send and not
            // from inside it. The lambda holds its own copy because the local ends with this call.
            main_.post([this, answer] { handler(answer); });
        }
        return {};
    }
    void sendWithReply(const AppleEvent&, std::int32_t, std::int64_t, ReplyHandler) override {
        ADD_FAILURE() << "Finder moves are answered through the answer handler";
    }
    // The event class and ID are ignored and a single handler is kept, so a later installation
    // replaces an earlier one.
    void setEventHandler(platform::FourCharCode, platform::FourCharCode, EventHandler installed) override {
        handler = std::move(installed);
    }

    std::vector<AppleEvent> sent;
    std::deque<Expected<AppleEvent, Error>> replies;
    std::optional<Error> copyFailure;
    std::function<void()> beforeReply;
    bool answers = true;
    EventHandler handler;

private:
    Executor& main_;
};

// What the transfer logs above debug level; the inspection's debug lines about absent places are left out.
std::vector<LogEntry> loggedAboveDebug(const LogCapture& capture) {
    std::vector<LogEntry> entries = capture.entries();
    std::erase_if(entries, [](const LogEntry& entry) { return entry.level == LogLevel::debug; });
    return entries;
}

// Status 0 gives a reply without parameters, which counts as success. Any other status also
// carries the fixed text that tests look for in logs and issue details.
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
        // The members are initialised before this body runs, so request_ and finder_ already exist
        // when the Finder step is built from them.
        operations_.transferItemsInFinder = makeFinderTransfer(request_, finder_);
        write("in/a", "A");
        write("in/b", "B");
        makeFolder("to");
    }
    // The items a test moves and copies into "to", by name, and how the transfer goes about it.
    struct Transfer {
        std::vector<std::string> moves{};
        std::vector<std::string> copies{};
        // When set, direct moves come first and Finder is asked only for the items they hand back.
        bool attemptsDirectMovesFirst = false;
        // When set, a definite Finder failure is followed by direct moves of the items that are
        // verified as untouched.
        bool fallsBackToDirectMoves = true;
    };

    FolderTransferRequest makeRequest(const Transfer& wanted) {
        FolderTransferRequest request{.moveSources = {},
                                      .copySources = {},
                                      .destination = url("to", DirectoryHint::isDirectory),
                                      .fallsBackToDirectMoves = wanted.fallsBackToDirectMoves,
                                      .attemptsDirectMovesFirst = wanted.attemptsDirectMovesFirst};
        for (const auto& name : wanted.moves) {
            request.moveSources.push_back(url(name));
        }
        for (const auto& name : wanted.copies) {
            request.copySources.push_back(url(name));
        }
        // Moves and copies are added up, so a name in both lists counts twice: moving in/a and
        // in/b and copying in/b gives 3.
        request.itemCount = static_cast<std::int64_t>(wanted.moves.size() + wanted.copies.size());
        return request;
    }
    Task<Expected<void, FileTransferError>> transferTask(FolderTransferRequest request) {
        return transferItemsIntoFolder(std::move(request), policy_, operations_,
                                       DirectMoveEnvironment{&files_, &main_});
    }
    Expected<void, FileTransferError> transfer(const Transfer& wanted) {
        // Suits transfers that can finish without the clock being advanced; the timeout test
        // spawns its task instead.
        return run(transferTask(makeRequest(wanted)));
    }

    ManualClock clock_;
    std::shared_ptr<ScriptedFinder> finder_ = std::make_shared<ScriptedFinder>(main_);
    // Must stay below finder_ and clock_, which its initialiser uses. The handlers take finder_ as
    // a bare pointer, and this order also makes the fixture release the request first.
    std::shared_ptr<FinderMoveRequest> request_ =
        FinderMoveRequest::make(main_, clock_, FinderMoveRequest::Handlers{finder_.get(), {}},
                                FinderMoveRequest::kDefaultReplyTimeout, FinderMoveRequest::sendingThrough(finder_));
    std::shared_ptr<DirectMoveDirectoryPolicy> policy_ = std::make_shared<DirectMoveDirectoryPolicy>(
        url("home", DirectoryHint::isDirectory), std::nullopt, DirectMoveEnvironment{&files_, &main_});
};

TEST_F(FolderTransferTest, NothingToDoMakesNoRequest) {
    EXPECT_TRUE(transfer({}));
    EXPECT_TRUE(finder_->sent.empty());
    EXPECT_TRUE(reported_.empty());
}

TEST_F(FolderTransferTest, FinderMoveAndCopyEventsCarryTheItemsAndTheFolder) {
    // One reply is enough for the two events, because only the move waits for an answer.
    finder_->replies = {finderReply(0)};
    EXPECT_TRUE(transfer({.moves = {"in/a"}, .copies = {"in/b"}}));
    ASSERT_EQ(finder_->sent.size(), 2u);
    const auto& move = finder_->sent[0];
    EXPECT_EQ(platform::fourCharCodeText(move.eventID), "move");
    EXPECT_EQ(move.targetBundleIdentifier, "com.apple.finder");
    EXPECT_EQ(move.parameter(platform::fourCharCode("insh"))->asFileURL(), url("to", DirectoryHint::isDirectory));
    EXPECT_EQ(move.parameter(platform::AECodes::directObject)->elements()->at(0).asFileURL(), url("in/a"));
    EXPECT_EQ(platform::fourCharCodeText(finder_->sent[1].eventID), "clon");
}

TEST_F(FolderTransferTest, DefiniteFinderFailureFallsBackToDirectMovesAndRemembersTheFolder) {
    finder_->replies = {finderReply(-1743)};
    LogCapture capture;
    EXPECT_TRUE(transfer({.moves = {"in/a", "in/b"}}));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(read("to/b"), "B");
    EXPECT_EQ(policy_->rememberedDirectories(), std::vector<std::string>{path("to")});
    EXPECT_TRUE(reported_.empty());
    const auto lines = loggedAboveDebug(capture);
    // The failure is logged before the folder is remembered, and the direct moves that follow add
    // no line of their own above debug level.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "Finder move for " + path("in/a") + ", " + path("in/b") + " into " + path("to") +
                                    " failed. Domain: NSOSStatusErrorDomain, code: -1743, reason: Finder said no, "
                                    "details: {}");
    EXPECT_EQ(lines[1].message, "Remembered direct-move directory " + path("to"));
}

TEST_F(FolderTransferTest, FallbackHandingItemsBackReportsOneFinderIssue) {
    finder_->replies = {finderReply(-1743)};
    // EXDEV is what a rename across file systems gives, and the direct move then hands in/b back.
    // in/a still moves directly, which is why the folder is remembered although the transfer
    // returns an error.
    files_.fail("renameExclusive", path("in/b"), EXDEV);
    auto result = transfer({.moves = {"in/a", "in/b"}});
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().issues.size(), 1u);
    const auto& issue = result.error().issues[0];
    EXPECT_EQ(issue.kind, Kind::finder);
    EXPECT_EQ(issue.message, "The items could not be moved by Finder or Zelmar Vek.");
    EXPECT_EQ(issue.details, path("in/b") + "\nFinder said no");
    // The issues reach the reporter once, as a single batch equal to the returned one.
    EXPECT_EQ(reported_, std::vector<std::vector<FileTransferIssue>>{result.error().issues});
    EXPECT_EQ(policy_->rememberedDirectories(), std::vector<std::string>{path("to")});
    EXPECT_EQ(read("in/b"), "B");
}

TEST_F(FolderTransferTest, ItemsTheFinderMovedBeforeFailingNeedNothingMore) {
    finder_->replies = {finderReply(-1743)};
    // in/a is then missing at its source and present at its destination, so the fallback has only
    // in/b left to move.
    finder_->beforeReply = [this] { std::filesystem::rename(path("in/a"), path("to/a")); };
    EXPECT_TRUE(transfer({.moves = {"in/a", "in/b"}}));
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_EQ(read("to/b"), "B");
}

TEST_F(FolderTransferTest, ItemsChangedByAFailedFinderMoveAreNotMovedAgain) {
    finder_->replies = {finderReply(-1743)};
    // The source now differs from what was recorded before the request, so in/a stays where it is
    // and is reported. The untouched in/b is still moved directly: one doubtful item does not hold
    // up the rest.
    finder_->beforeReply = [this] { write("in/a", "changed"); };
    auto result = transfer({.moves = {"in/a", "in/b"}});
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().issues.size(), 1u);
    EXPECT_EQ(result.error().issues[0].kind, Kind::uncertain);
    EXPECT_EQ(result.error().issues[0].message, "The outcome of a Finder move could not be confirmed.");
    EXPECT_EQ(result.error().issues[0].destination, url("to/a"));
    EXPECT_EQ(read("in/a"), "changed");
    EXPECT_EQ(read("to/b"), "B");
}

TEST_F(FolderTransferTest, ItemAlreadyInTheFolderIsNotAskedOfTheFinder) {
    write("to/c", "C");
    finder_->replies = {finderReply(0)};
    // to/c is dropped before the event is built, which leaves a single entry in the direct object.
    EXPECT_TRUE(transfer({.moves = {"to/c", "in/a"}}));
    ASSERT_EQ(finder_->sent.size(), 1u);
    const auto* items = finder_->sent[0].parameter(platform::AECodes::directObject)->elements();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->at(0).asFileURL(), url("in/a"));
}

TEST_F(FolderTransferTest, UnansweredFinderMoveTimesOutAsUncertainWithoutFallback) {
    // Even a silent Finder needs a queued reply, because send takes it off the queue before
    // checking whether to deliver it.
    finder_->replies = {finderReply(0)};
    finder_->answers = false;
    std::optional<Expected<void, FileTransferError>> result;
    // The helper that runs a transfer to its result is no use here, since this one cannot finish
    // until the test advances the clock.
    spawn(main_, test_support::storeResult(transferTask(makeRequest({.moves = {"in/a", "in/b"}})), &result));
    main_.runUntilIdle();
    clock_.advance(FinderMoveRequest::kDefaultReplyTimeout - std::chrono::seconds(1));
    main_.runUntilIdle();
    EXPECT_FALSE(result);
    clock_.advance(std::chrono::seconds(1));
    main_.runUntilIdle();
    ASSERT_TRUE(result && !*result);
    ASSERT_EQ(result->error().issues.size(), 1u);
    EXPECT_EQ(result->error().issues[0].kind, Kind::uncertain);
    EXPECT_EQ(result->error().issues[0].message, "The outcome of the Finder move could not be confirmed.");
    EXPECT_EQ(result->error().issues[0].details, path("in/a") + "\n" + path("in/b") +
                                                     "\nFinder has not confirmed the operation's outcome. It may "
                                                     "still be processing the request.");
    // Finder may still carry out the move after the timeout, so a direct move now could collide
    // with it. The items stay in place and the folder is not remembered.
    EXPECT_TRUE(exists("in/a") && exists("in/b"));
    EXPECT_TRUE(policy_->rememberedDirectories().empty());
}

TEST_F(FolderTransferTest, CancelledMoveSkipsTheCopiesSilently) {
    // This status is handled as a cancellation: the transfer returns success, logs one line at
    // info level and never sends the copy, which leaves one event in total.
    finder_->replies = {finderReply(-128)};
    LogCapture capture;
    EXPECT_TRUE(transfer({.moves = {"in/a"}, .copies = {"in/b"}}));
    EXPECT_EQ(finder_->sent.size(), 1u);
    ASSERT_EQ(loggedAboveDebug(capture).size(), 1u);
    EXPECT_EQ(loggedAboveDebug(capture)[0].level, LogLevel::info);
}

TEST_F(FolderTransferTest, DirectFirstHandsLeftoversToTheFinderAndReportsCopyFailures) {
    // in/a cannot be renamed directly and becomes the leftover for Finder, while in/b has already
    // moved. That gives two events, a move with one item and the copy, and only the copy's failure
    // ends up as an issue.
    files_.fail("renameExclusive", path("in/a"), EXDEV);
    finder_->replies = {finderReply(0)};
    finder_->copyFailure = Error::osStatus(platform::procNotFound, "Finder is not running");
    auto result = transfer({.moves = {"in/a", "in/b"}, .copies = {"in/b"}, .attemptsDirectMovesFirst = true});
    ASSERT_FALSE(result);
    ASSERT_EQ(finder_->sent.size(), 2u);
    EXPECT_EQ(finder_->sent[0].parameter(platform::AECodes::directObject)->elements()->size(), 1u);
    ASSERT_EQ(result.error().issues.size(), 1u);
    EXPECT_EQ(result.error().issues[0].message, "The Finder request to copy these items failed.");
    EXPECT_EQ(read("to/b"), "B");
}

TEST_F(FolderTransferTest, StopInADirectFirstConflictEndsEverything) {
    write("to/a", "old");
    // The existing to/a raises the conflict. Choosing stop ends the copies as well as the moves,
    // and since it is the user's decision the transfer still returns success.
    conflicts_.answers = {{FileMoveConflictChoice::stop, false}};
    EXPECT_TRUE(transfer({.moves = {"in/a"}, .copies = {"in/b"}, .attemptsDirectMovesFirst = true}));
    EXPECT_TRUE(finder_->sent.empty());
}

TEST_F(FolderTransferTest, StandardOperationsNeverOverwriteAndReplaceSafely) {
    write("to/a", "old");
    // Held by a shared pointer because the sources are moved into the standard operations, whereas
    // the transfer environment takes the address of the fixture's files_.
    auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
    FileOperationsSources sources;
    sources.files = files;
    sources.appleEvents = finder_;
    sources.finderMoveRequest = request_;
    const auto standard = standardFileOperations(std::move(sources), store_);
    // An existing destination makes moveItem fail with EEXIST. It must leave in/a in place,
    // because the replacement below still needs it as its source.
    auto moved = standard.moveItem(url("in/a"), url("to/a"));
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().is(ErrorDomain::posix, EEXIST));
    // Unlike moveItem, this accepts an existing destination: to/a ends up with the content "A" and
    // in/a is gone.
    ASSERT_TRUE(standard.replaceItem(url("in/a"), url("to/a")));
    EXPECT_EQ(read("to/a"), "A");
    EXPECT_FALSE(exists("in/a"));
}

} // namespace
} // namespace zelmar
