/*
 * Replaces one real file by another under injected faults and checks that a failure either puts
 * the original back or records where it is kept. The source holds "new" and the destination "old",
 * so the contents tell which file ended up where. The replacement and the recovery store work
 * through the same files_ object, where faults are set by operation and path. The last test stops
 * a child process at a chosen step, kills it and asks the store what it reports.
 */
#include "items/file_replacement.h"

#include "file_fixture.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar {
namespace {

using test_support::FileFixture;
using Kind = FileTransferIssue::Kind;
using Step = CrashSafeReplacement::Step;

class FileReplacementTest : public FileFixture {
protected:
    FileReplacementTest() {
        write("src/item.txt", "new");
        write("dst/item.txt", "old");
    }
    // The hook is called with the steps as they are reached. One that does not return holds the
    // replacement at that point, which the kill test makes use of.
    CrashSafeReplacement replacement(CrashSafeReplacement::StepHook hook = {}) {
        return CrashSafeReplacement(files_, store_, std::move(hook));
    }
    Expected<void, FileOperationFailure> replace() {
        return replacement().replaceItem(url("src/item.txt"), url("dst/item.txt"));
    }
    // A registry folder that was never made counts as empty. The existence check has to come
    // first, because is_empty throws for a missing path.
    bool registryEmpty() const { return !exists("registry") || std::filesystem::is_empty(path("registry")); }

    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), true), files_};
};

TEST_F(FileReplacementTest, ReplacesAndLeavesNoTrace) {
    ASSERT_TRUE(replace());
    EXPECT_EQ(read("dst/item.txt"), "new");
    EXPECT_FALSE(exists("src/item.txt"));
    EXPECT_FALSE(exists("dst/Zelmar Vek Recovery"));
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, RefusesToReplaceItselfBeforeTouchingAnything) {
    // Source and destination are the same file, so parking the original would also take the source
    // away; the refusal has to come before that.
    auto result = replacement().replaceItem(url("dst/item.txt"), url("dst/item.txt"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::get<Error>(result.error()).is(ErrorDomain::cocoa, CocoaError::fileWriteInvalidFileName));
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, FailedInstallPutsTheOriginalBack) {
    // The fault hits the rename that installs the source. By then the original has left its place,
    // so reading "old" at the destination below means it was moved back.
    files_.fail("renameExclusive", path("src/item.txt"), EXDEV);
    auto result = replace();
    ASSERT_FALSE(result);
    const auto& issue = std::get<FileTransferIssue>(result.error());
    EXPECT_EQ(issue.kind, Kind::direct);
    EXPECT_TRUE(issue.sourceCanBeRetried);
    // Nothing is left to recover once both files are back in place, so the issue points to no
    // record.
    EXPECT_FALSE(issue.recoveryRecordURL);
    EXPECT_EQ(read("dst/item.txt"), "old");
    EXPECT_EQ(read("src/item.txt"), "new");
    EXPECT_FALSE(exists("dst/Zelmar Vek Recovery"));
    EXPECT_TRUE(registryEmpty());
}

// The source is deleted just before its own rename, so the replacement is already under way and
// the rename fails for real. The original returns, but with no source left a retry is not offered.
TEST_F(FileReplacementTest, SourceVanishingMidReplacementStillRestoresTheOriginal) {
    files_.setBeforeOperation([this](const std::string& operation, const std::string& target) {
        if (operation == "renameExclusive" && target == path("src/item.txt")) {
            std::filesystem::remove(target);
        }
    });
    auto result = replace();
    ASSERT_FALSE(result);
    const auto& issue = std::get<FileTransferIssue>(result.error());
    EXPECT_FALSE(issue.sourceCanBeRetried);
    EXPECT_EQ(read("dst/item.txt"), "old");
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, OriginalThatCannotGoBackStaysRecordedInTheRecoveryFolder) {
    files_.fail("renameExclusive", path("src/item.txt"), EIO);
    // The second fault blocks the way back out of the recovery folder, so the original has to stay
    // there and the record must survive to say so.
    files_.fail("renameExclusive", path("dst/Zelmar Vek Recovery/item.txt"), EIO);
    auto result = replace();
    ASSERT_FALSE(result);
    const auto& issue = std::get<FileTransferIssue>(result.error());
    EXPECT_EQ(issue.kind, Kind::recovery);
    EXPECT_EQ(issue.recoveryURL, url("dst/Zelmar Vek Recovery/item.txt"));
    ASSERT_TRUE(issue.recoveryRecordURL);
    // exists() takes a path relative to the fixture's folder, so the length of that folder's own
    // path is cut off the front.
    EXPECT_TRUE(exists(issue.recoveryRecordURL->path().substr(path("").size())));
    EXPECT_EQ(read("dst/Zelmar Vek Recovery/item.txt"), "old");
    EXPECT_EQ(read("src/item.txt"), "new");
}

TEST_F(FileReplacementTest, ReadOnlyFolderFailsBeforeAnythingMoves) {
    // Tests run as root, whom permission bits do not stop; the fault stands for a read-only folder.
    files_.fail("makeDirectory", path("dst/"), EROFS);
    auto result = replace();
    ASSERT_FALSE(result);
    // A failure before anything has moved comes back as a plain Error and not as a
    // FileTransferIssue; std::get throws if the other one is held.
    EXPECT_TRUE(std::get<Error>(result.error()).is(ErrorDomain::posix, EROFS));
    EXPECT_EQ(read("dst/item.txt"), "old");
    EXPECT_EQ(read("src/item.txt"), "new");
    EXPECT_TRUE(registryEmpty());
}

// A child process replaces the item and is killed right after one durable step; the review of a
// later run must then find both files and report the interrupted replacement.
TEST_F(FileReplacementTest, KilledAtEveryStepLosesNothingAndIsReported) {
    for (const Step step : {Step::prepared, Step::originalParked, Step::installingSaved, Step::sourceInstalled,
                            Step::installedSaved, Step::originalRemoved}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Each step starts from clean folders. A record left by the step before would make the
        // store report two issues instead of one.
        std::filesystem::remove_all(path("src"));
        std::filesystem::remove_all(path("dst"));
        std::filesystem::remove_all(path("registry"));
        write("src/item.txt", "new");
        write("dst/item.txt", "old");

        // The child writes one byte here when it reaches the step, so the parent waits for exactly
        // that moment instead of guessing a delay.
        int reached[2];
        ASSERT_EQ(::pipe(reached), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reached[0]);
            const auto stopAt = [&](Step current) {
                if (current == step) {
                    const char byte = 1;
                    [[maybe_unused]] const auto written = ::write(reached[1], &byte, 1);
                    // The hook never returns, so the replacement gets no further. SIGKILL then
                    // ends the child without destructors or other cleanup, as a sudden crash
                    // would.
                    for (;;) {
                        ::pause();
                    }
                }
            };
            [[maybe_unused]] const auto ignored =
                replacement(stopAt).replaceItem(url("src/item.txt"), url("dst/item.txt"));
            ::_exit(0);
        }
        ::close(reached[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that exits without reaching the step
        // makes read return 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(reached[0], &byte, 1), 1);
        ::close(reached[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Confirms that the signal ended the child. A normal exit would mean the replacement ran
        // to its end.
        ASSERT_TRUE(WIFSIGNALED(status));

        // Either file may be in one of two places, depending on how far the child got: the
        // original at the destination or parked, the source in its old place or installed.
        const bool originalKept = read("dst/item.txt") == "old" || read("dst/Zelmar Vek Recovery/item.txt") == "old";
        const bool sourceKept = read("src/item.txt") == "new" || read("dst/item.txt") == "new";
        EXPECT_TRUE(sourceKept);
        // Losing the old contents is accepted at the last step alone, when the new file is already
        // installed.
        EXPECT_TRUE(originalKept || step == Step::originalRemoved);
        const auto issues = store_.recoveryIssues(Uuid::random());
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].kind, Kind::interrupted);
        EXPECT_EQ(issues[0].destination, url("dst/item.txt"));
        // The other two steps are left out because no parked original is expected then: at
        // prepared it has not moved yet, and at originalRemoved it is gone.
        if (step == Step::originalParked || step == Step::installingSaved || step == Step::sourceInstalled ||
            step == Step::installedSaved) {
            EXPECT_EQ(issues[0].recoveryURL, url("dst/Zelmar Vek Recovery/item.txt"));
        }
    }
}

} // namespace
} // namespace zelmar
