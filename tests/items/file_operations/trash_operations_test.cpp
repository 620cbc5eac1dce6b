/*
 * Checks that items go to the Trash in two steps: the workspace is asked first, and Finder is
 * asked only for what the workspace left behind. A test scripts both answers in the fixture's
 * fields and then calls recycle(), which runs the request to its end on a manual executor. After
 * that it compares the paths each side was asked for and the results handed to the completion. Log
 * lines and reported faults are checked where an error would not show in the result.
 */
#include "items/file_operations/trash_operations.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "items/file_operations/standard_file_operations.h"
#include "support/fault_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmar {
namespace {

using Moved = std::vector<std::pair<Url, Url>>;

Url file(const std::string& path) {
    return Url::fileURL(path, DirectoryHint::notDirectory);
}

std::vector<std::string> pathsOf(const std::vector<Url>& urls) {
    std::vector<std::string> paths;
    for (const Url& url : urls) {
        paths.push_back(url.path());
    }
    return paths;
}

// Keeps only errors of the "items" category, so the tests can count on exact numbers.
std::vector<std::string> itemsErrors(const LogCapture& capture) {
    std::vector<std::string> errors;
    for (const LogEntry& entry : capture.entries()) {
        if (entry.level == LogLevel::error && entry.category == "items") {
            errors.push_back(entry.message);
        }
    }
    return errors;
}

// Wraps a ready outcome in a task. The outcome is taken by value, so the coroutine keeps its own
// copy.
Task<Expected<void, FinderTransferFailure>> answer(Expected<void, FinderTransferFailure> outcome) {
    co_return outcome;
}

// A workspace that moves the items it is told to and reports `error`; a Finder that answers
// `finderOutcome` and records what it was asked.
class TrashOperationsTest : public ::testing::Test {
protected:
    void recycle(std::vector<Url> urls) {
        WorkspaceRecycle workspace = [this](std::vector<Url> requested, WorkspaceRecycleCompletion completion) {
            workspaceAsked.push_back(pathsOf(requested));
            // Moves and error are handed over together, so a test can script a partial success.
            // The completion runs inside the call, before the workspace function returns.
            completion(workspaceMoves, workspaceError);
        };
        FinderTrash finder = [this](std::vector<Url> remaining) {
            finderAsked.push_back(pathsOf(remaining));
            return answer(finderOutcome);
        };
        recycleThroughWorkspace(
            std::move(urls), [this](Expected<void, Error> result) { results.push_back(std::move(result)); }, workspace,
            main, finder);
        // Runs the work waiting on main, so the results can be read as soon as recycle() returns.
        // It also happens while the local workspace and finder functions still exist.
        main.runUntilIdle();
    }

    ManualExecutor main;
    // Each pair is an item's old location followed by its new one.
    Moved workspaceMoves;
    std::optional<Error> workspaceError;
    // Starts out as success, so a test sets it only when Finder is meant to fail.
    Expected<void, FinderTransferFailure> finderOutcome;
    std::vector<std::vector<std::string>> workspaceAsked;
    std::vector<std::vector<std::string>> finderAsked;
    std::vector<Expected<void, Error>> results;
};

TEST_F(TrashOperationsTest, NoItemsSucceedWithoutAskingAnyone) {
    recycle({});
    // The completion is still called, and only once, even with nothing to do.
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(workspaceAsked.empty());
    EXPECT_TRUE(finderAsked.empty());
}

TEST_F(TrashOperationsTest, WorkspaceSuccessNeedsNoFinder) {
    recycle({file("/a"), file("/b")});
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]);
    // One inner list means that both items went to the workspace in a single request.
    EXPECT_EQ(workspaceAsked, (std::vector<std::vector<std::string>>{{"/a", "/b"}}));
    EXPECT_TRUE(finderAsked.empty());
}

TEST_F(TrashOperationsTest, FinderTrashesOnlyWhatTheWorkspaceLeft) {
    LogCapture capture;
    // /a and /b have moved, which leaves /c for Finder. Finder's success then makes the whole
    // request succeed, and the workspace's error is kept only in the log.
    workspaceMoves = {{file("/a"), file("/T/a")}, {file("/b"), file("/T/b")}};
    workspaceError = Error::posix(EPERM, "Not permitted");
    recycle({file("/a"), file("/b"), file("/c")});
    EXPECT_EQ(finderAsked, (std::vector<std::vector<std::string>>{{"/c"}}));
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]);
    const std::vector<std::string> errors = itemsErrors(capture);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find("Workspace Trash request failed for /c. Asking Finder to trash the remaining items: "),
              std::string::npos);
}

TEST_F(TrashOperationsTest, ItemsNamedThroughDotDotCountAsMoved) {
    workspaceMoves = {{file("/x/a"), file("/T/a")}};
    workspaceError = Error::posix(EPERM);
    // /x/y/../a and the reported /x/a are the same item. Compared as plain text they would differ,
    // and Finder would be asked to trash something that is already gone.
    recycle({file("/x/y/../a"), file("/x/b")});
    EXPECT_EQ(finderAsked, (std::vector<std::vector<std::string>>{{"/x/b"}}));
}

TEST_F(TrashOperationsTest, AnErrorAfterEverythingMovedIsLoggedAndTheRequestSucceeds) {
    LogCapture capture;
    // The only item has moved in spite of the error, so nothing is left to ask Finder for.
    workspaceMoves = {{file("/a"), file("/T/a")}};
    workspaceError = Error::posix(EIO, "Odd");
    recycle({file("/a")});
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(finderAsked.empty());
    const std::vector<std::string> errors = itemsErrors(capture);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find("Workspace Trash request reported an error although every item was moved: "),
              std::string::npos);
    EXPECT_NE(errors[0].find("Odd"), std::string::npos);
}

Task<Expected<void, FinderTransferFailure>> throwingFinder() {
    throw std::runtime_error("Finder bridge broke");
    // Never reached, but needed: co_return makes this function a coroutine. Without it the
    // exception would leave the call directly instead of being held in the task.
    co_return Expected<void, FinderTransferFailure>{};
}

// Calls recycleThroughWorkspace directly, since the fixture's Finder cannot throw. The workspace
// moves nothing and reports an error, which brings Finder into play. The exception has to appear
// twice: as the failure given to the completion, so the caller is not left waiting, and as a
// reported fault.
TEST_F(TrashOperationsTest, AFinderRequestThatThrowsStillCompletesAndIsReported) {
    test_support::FaultCapture faults;
    recycleThroughWorkspace(
        {file("/a")}, [this](Expected<void, Error> result) { results.push_back(std::move(result)); },
        [](std::vector<Url>, WorkspaceRecycleCompletion completion) { completion({}, Error::posix(EPERM)); }, main,
        [](std::vector<Url>) { return throwingFinder(); });
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    EXPECT_EQ(results[0].error().domain, kTrashFailureDomain);
    EXPECT_NE(results[0].error().description.find("Finder bridge broke"), std::string::npos);
    ASSERT_EQ(faults.messages().size(), 1U);
    EXPECT_NE(faults.messages()[0].find("nobody awaited: Finder bridge broke"), std::string::npos);
}

TEST_F(TrashOperationsTest, UserCancellationNeverReachesTheFinder) {
    // The item is still where it was, as with other workspace errors, but a cancellation is the
    // user's decision and must not be undone by asking Finder.
    workspaceError = Error::cancelled();
    recycle({file("/a")});
    EXPECT_TRUE(finderAsked.empty());
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    EXPECT_EQ(results[0].error().domain, kTrashFailureDomain);
    EXPECT_EQ(results[0].error().underlying, std::vector<Error>{*workspaceError});
    // With one error there is nothing to list, so the list of several errors stays empty.
    EXPECT_TRUE(results[0].error().multipleUnderlying.empty());
}

TEST_F(TrashOperationsTest, BothFailingKeepsBothErrors) {
    workspaceError = Error::posix(EPERM, "Workspace refused.");
    const Error finderCause = Error::osStatus(-1743, "Not authorized.");
    finderOutcome =
        unexpected(FinderTransferFailure{FinderMoveFailure{finderCause, false, FinderMoveFailure::Origin::reply}});
    recycle({file("/a")});
    ASSERT_EQ(results.size(), 1U);
    ASSERT_FALSE(results[0]);
    const Error& error = results[0].error();
    EXPECT_EQ(error.description, "Initial attempt: Workspace refused.\nFinder: Not authorized.");
    // The single underlying error is Finder's, the later of the two. The full list keeps both in
    // the order of the attempts.
    EXPECT_EQ(error.underlying, std::vector<Error>{finderCause});
    EXPECT_EQ(error.multipleUnderlying, (std::vector<Error>{*workspaceError, finderCause}));
}

TEST(TrashFailureTest, DescriptionWithoutFinderErrorIsTheWorkspaces) {
    const TrashFailure failure{{file("/a")}, Error::posix(EPERM, "Workspace refused."), std::nullopt};
    // The "Initial attempt:" and "Finder:" labels appear only when there are two errors to tell
    // apart.
    EXPECT_EQ(failure.errorDescription(), "Workspace refused.");
}

// The result is written through a pointer, so its target must outlive the task. The outer optional
// separates a task that has not finished from one that finished with a failure.
Task<void> trashWithoutRequest(std::optional<Expected<void, FinderTransferFailure>>* result) {
    std::vector<Url> items{file("/a")};
    *result = co_await trashItemsInFinder(nullptr, std::move(items));
}

TEST(TrashInFinderTest, WithoutAFinderRequestTheItemsAreRefused) {
    ManualExecutor main;
    std::optional<Expected<void, FinderTransferFailure>> outcome;
    spawn(main, trashWithoutRequest(&outcome));
    main.runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(*outcome);
    // The failure holds a plain Error here and not a Finder reply. std::get throws if it holds the
    // other kind, which fails the test.
    EXPECT_EQ(std::get<Error>(outcome->error()), Error::cocoa(CocoaError::featureUnsupported));
}

} // namespace
} // namespace zelmar
