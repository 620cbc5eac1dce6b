/*
 * Checks that replacing an item never loses the original without a trace, whatever step fails.
 * File over file is one plain rename. Other pairs go through a recovery folder: record the plan,
 * move the original aside, record that installing begins, move the source in, record that it is
 * installed, then remove the original and the folder. Tests break this sequence with injected
 * faults, changes made between steps, or a killed child process, then compare the result, the
 * files and the record left in the registry. A plain error means nothing is left to sort out; an
 * issue means the user has to look.
 */
#include "items/file_operations/recovery/file_replacement.h"

#include "support/file_fixture.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar {
namespace {

using test_support::FileFixture;
using Kind = FileTransferIssue::Kind;

// The first name a staging folder gets in dst, relative to the test's folder.
constexpr std::string_view kRecovery = "dst/Zelmar Vek Recovery";

class FileReplacementTest : public FileFixture {
protected:
    // Two folders with contents, which a plain rename cannot swap.
    void makeFolders() {
        write("src/item/new.txt", "new");
        write("dst/item/old.txt", "old");
    }
    // The defaults fit the folder tests; a caller must have created both items first.
    Expected<void, FileOperationFailure> replace(const std::string& source = "src/item",
                                                 const std::string& destination = "dst/item") {
        const FileMoveOperation move = [this](const Url& from, const Url& to) { return renameItem(files_, from, to); };
        const FileMoveOperation exclusive = [this](const Url& from, const Url& to) {
            auto moved = renameItemExclusively(files_, from, to);
            // Counts failed moves too. In a replacement through the recovery folder, call 1 sets
            // the original aside and call 2 installs the source.
            ++exclusiveMoves_;
            if (afterExclusiveMove_) {
                // Runs after the files have moved but before the replacement sees the result, so a
                // change made here meets its next check.
                afterExclusiveMove_(exclusiveMoves_);
            }
            return moved;
        };
        return replaceWithRecovery(files_, url(source), url(destination), store_, move, exclusive);
    }
    // Runs `action` right before the n-th write of a recovery record.
    void beforeRecordWrite(int n, std::function<void()> action) {
        files_.setBeforeOperation([this, n, action](const std::string& operation, const std::string& target) {
            // The increment comes last in the condition, so only record writes are counted. The
            // writes are 1 for prepared, 2 for installing and 3 for installed.
            if (operation == "writeAtomically" && target.starts_with(path("registry")) && ++recordWrites_ == n) {
                action();
            }
        });
    }
    // A missing registry counts as empty and is tested first, because is_empty throws when the
    // path does not exist.
    bool registryEmpty() const { return !exists("registry") || std::filesystem::is_empty(path("registry")); }
    // Throws if the failure holds a plain error, so a test expecting an issue fails on the wrong
    // kind. The reference points into the result, which must outlive it.
    static const FileTransferIssue& issueOf(const Expected<void, FileOperationFailure>& result) {
        return std::get<FileTransferIssue>(result.error());
    }
    std::vector<FileMoveRecoveryRecord> records() const {
        std::vector<FileMoveRecoveryRecord> found;
        if (exists("registry")) {
            for (const auto& entry : std::filesystem::directory_iterator(path("registry"))) {
                std::ifstream in(entry.path());
                const std::string json((std::istreambuf_iterator<char>(in)), {});
                // Files that do not decode are skipped, so a test that finds one record here also
                // knows that it is readable.
                if (auto record = FileMoveRecoveryRecord::decode(json)) {
                    found.push_back(*record);
                }
            }
        }
        return found;
    }
    bool recordedCalls(std::string_view call) const {
        for (const auto& made : files_.calls()) {
            if (made.starts_with(call)) {
                return true;
            }
        }
        return false;
    }

    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), DirectoryHint::isDirectory), files_};
    std::function<void(int)> afterExclusiveMove_;
    int exclusiveMoves_ = 0;
    int recordWrites_ = 0;
};

TEST_F(FileReplacementTest, FileReplacesFileByOneConfirmedRename) {
    write("src/item", "new");
    write("dst/item", "old");
    ASSERT_TRUE(replace());
    EXPECT_EQ(read("dst/item"), "new");
    EXPECT_FALSE(exists("src/item"));
    // No recovery folder or record may remain, since a rename over a file swaps the two in a
    // single step.
    EXPECT_FALSE(exists(std::string(kRecovery)));
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, RefusesToReplaceItselfBeforeTouchingAnything) {
    write("dst/item", "old");
    auto result = replace("dst/item", "dst/item");
    ASSERT_FALSE(result);
    // The same path on both sides is refused with a plain error; going on would move the item
    // aside and then find no source to install.
    EXPECT_TRUE(std::get<Error>(result.error()).is(ErrorDomain::cocoa, CocoaError::fileWriteInvalidFileName));
    EXPECT_TRUE(registryEmpty());
}

// Pairs of kinds that a plain rename cannot swap.
struct UnswappableKinds {
    const char* name;
    bool sourceIsFolder;
    bool destinationIsFolder;

    // GoogleTest calls this to show the parameter by name in its messages instead of as raw bytes.
    friend void PrintTo(const UnswappableKinds& c, std::ostream* os) { *os << c.name; }
};

class UnswappableKindsTest : public FileReplacementTest, public ::testing::WithParamInterface<UnswappableKinds> {};

TEST_P(UnswappableKindsTest, GoThroughTheRecoveryFolder) {
    const UnswappableKinds& c = GetParam();
    // The path decides the kind: writing a file inside src/item makes the item a folder, writing
    // src/item itself makes it a file.
    write(c.sourceIsFolder ? "src/item/new.txt" : "src/item", "new");
    write(c.destinationIsFolder ? "dst/item/old.txt" : "dst/item", "old");
    ASSERT_TRUE(replace());
    EXPECT_EQ(read(c.sourceIsFolder ? "dst/item/new.txt" : "dst/item"), "new");
    // The old folder is replaced as a whole; a merge would have left this file beside the new one.
    EXPECT_FALSE(exists("dst/item/old.txt"));
    EXPECT_FALSE(exists("src/item"));
    EXPECT_FALSE(exists(std::string(kRecovery)));
    EXPECT_TRUE(registryEmpty());
}

// File over file is absent, as a plain rename handles that pair.
INSTANTIATE_TEST_SUITE_P(
    FileReplacement, UnswappableKindsTest,
    ::testing::Values(UnswappableKinds{.name = "FolderOverFolder", .sourceIsFolder = true, .destinationIsFolder = true},
                      UnswappableKinds{.name = "FileOverFolder", .sourceIsFolder = false, .destinationIsFolder = true},
                      UnswappableKinds{.name = "FolderOverFile", .sourceIsFolder = true, .destinationIsFolder = false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplacementTest, TwoLinksOfOneFileSkipThePlainRename) {
    write("src/item", "same");
    makeFolder("dst");
    // POSIX rename does nothing and reports success when both names are links to one file, so a
    // plain rename would leave the source in place.
    std::filesystem::create_hard_link(path("src/item"), path("dst/item"));
    ASSERT_TRUE(replace());
    // The trailing space keeps the exclusive renames, which are expected here, from matching.
    EXPECT_FALSE(recordedCalls("rename "));
    EXPECT_EQ(read("dst/item"), "same");
    EXPECT_FALSE(exists("src/item"));
    EXPECT_FALSE(exists(std::string(kRecovery)));
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, RefusedRenameIsThrownUnchangedAndAnUnknownOneIsAnIssue) {
    write("src/item", "new");
    write("dst/item", "old");
    files_.fail("rename", path("src/item"), EACCES, 1);
    auto refused = replace();
    ASSERT_FALSE(refused);
    // A refusal proves that nothing moved, so the error is passed on as it is.
    EXPECT_TRUE(std::get<Error>(refused.error()).is(ErrorDomain::posix, EACCES));

    files_.fail("rename", path("src/item"), EIO, 1);
    auto unknown = replace();
    ASSERT_FALSE(unknown);
    const FileTransferIssue& issue = issueOf(unknown);
    // An I/O error does not tell whether the rename took effect, so the outcome is uncertain even
    // though both files turn out unchanged below.
    EXPECT_EQ(issue.kind, Kind::uncertain);
    EXPECT_EQ(issue.message, "The move's outcome could not be confirmed. Review both locations before trying again.");
    EXPECT_EQ(issue.destination, url("dst/item"));
    // The plain rename uses neither a recovery folder nor a record, so the issue has nothing of
    // the kind to point to.
    EXPECT_FALSE(issue.recoveryURL || issue.recoveryRecordURL || issue.sourceCanBeRetried);
    EXPECT_EQ(issue.details, "Source: " + path("src/item") + "\nDestination: " + path("dst/item") + "\n" +
                                 Error::posix(EIO).localizedDescription());
    EXPECT_EQ(read("dst/item"), "old");
    EXPECT_EQ(read("src/item"), "new");
    EXPECT_FALSE(exists(std::string(kRecovery)));
}

TEST_F(FileReplacementTest, FailedInstallationPutsTheOriginalBackAndThrowsItsError) {
    makeFolders();
    // Faults match the path being moved, so this hits the installation and not the earlier step
    // that moves dst/item aside.
    files_.fail("renameExclusive", path("src/item"), EXDEV);
    auto result = replace();
    ASSERT_FALSE(result);
    // The original is back and the folder is gone, so the installation's own error is all there is
    // to report.
    EXPECT_TRUE(std::get<Error>(result.error()).is(ErrorDomain::posix, EXDEV));
    EXPECT_EQ(read("dst/item/old.txt"), "old");
    EXPECT_EQ(read("src/item/new.txt"), "new");
    EXPECT_FALSE(exists(std::string(kRecovery)));
    EXPECT_TRUE(registryEmpty());
}

TEST_F(FileReplacementTest, RestoredOriginalWhoseFolderStaysIsACleanupIssueThatMayBeRetried) {
    makeFolders();
    files_.fail("renameExclusive", path("src/item"), EXDEV);
    // The restore succeeds and only the final removal of the emptied folder fails.
    files_.fail("removeDirectory", path(std::string(kRecovery)), EACCES);
    auto result = replace();
    ASSERT_FALSE(result);
    const FileTransferIssue& issue = issueOf(result);
    EXPECT_EQ(issue.kind, Kind::cleanup);
    EXPECT_EQ(issue.message, "The original was restored, but its recovery folder could not be cleaned up.");
    // The source never moved and the original is back in place, so the same replacement can be
    // tried again.
    EXPECT_TRUE(issue.sourceCanBeRetried);
    ASSERT_EQ(records().size(), 1u);
    // Issue and record share one identifier, so a later review that reads the record reports it
    // under the same one.
    EXPECT_EQ(issue.id, records()[0].id);
    EXPECT_EQ(issue.recoveryURL, records()[0].directory);
    EXPECT_EQ(records()[0].directory.path(), path(std::string(kRecovery)));
    EXPECT_EQ(issue.recoveryRecordURL, store_.recordURL(records()[0]));
    EXPECT_EQ(read("dst/item/old.txt"), "old");
}

// A restore of the original that fails after a failed installation, and what the issue then says.
struct FailedRestore {
    const char* name;
    // The error given to the move that would bring the original back from the recovery folder.
    int restoreError;
    Kind kind;
    std::string_view message;

    friend void PrintTo(const FailedRestore& c, std::ostream* os) { *os << c.name; }
};

class FailedRestoreTest : public FileReplacementTest, public ::testing::WithParamInterface<FailedRestore> {};

TEST_P(FailedRestoreTest, OriginalThatCannotGoBackStaysInTheRecoveryFolder) {
    const FailedRestore& c = GetParam();
    makeFolders();
    files_.fail("renameExclusive", path("src/item"), EXDEV);
    // The second fault matches the retained item's path, so setting the original aside still works
    // and only its return fails.
    files_.fail("renameExclusive", path(std::string(kRecovery) + "/item"), c.restoreError);
    auto result = replace();
    ASSERT_FALSE(result);
    const FileTransferIssue& issue = issueOf(result);
    EXPECT_EQ(issue.kind, c.kind);
    EXPECT_EQ(issue.message, c.message);
    // Both errors are kept in the order they happened: the failed installation first, then the
    // failed restore.
    EXPECT_TRUE(issue.details.ends_with(Error::posix(EXDEV).localizedDescription() + "\n" +
                                        Error::posix(c.restoreError).localizedDescription()));
    EXPECT_EQ(read(std::string(kRecovery) + "/item/old.txt"), "old");
    EXPECT_EQ(read("src/item/new.txt"), "new");
    ASSERT_TRUE(issue.recoveryRecordURL);
    // The record must stay, as it is what leads a later run to the retained original.
    EXPECT_TRUE(std::filesystem::exists(issue.recoveryRecordURL->path()));
}

// The kind follows from how definite the restore's error is: EACCES proves that the original is
// still in the recovery folder, while EIO leaves open where it is.
INSTANTIATE_TEST_SUITE_P(
    FileReplacement, FailedRestoreTest,
    ::testing::Values(
        FailedRestore{.name = "Refused",
                      .restoreError = EACCES,
                      .kind = Kind::recovery,
                      .message = "The replacement failed and the original could not be restored. The retained item "
                                 "is in the recovery folder."},
        FailedRestore{.name = "Unconfirmed",
                      .restoreError = EIO,
                      .kind = Kind::uncertain,
                      .message = "The replacement failed and restoration could not be confirmed. Review the "
                                 "destination and recovery folder before trying again."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplacementTest, SourceRemovedBeforeInstallationLeavesTheOriginalRecordedAside) {
    makeFolders();
    files_.setBeforeOperation([this](const std::string& operation, const std::string& target) {
        // The hook sees the path being moved, so this is the moment just before installation,
        // after the original has been set aside.
        if (operation == "renameExclusive" && target == path("src/item")) {
            std::filesystem::remove_all(target);
        }
    });
    auto result = replace();
    ASSERT_FALSE(result);
    const FileTransferIssue& issue = issueOf(result);
    EXPECT_EQ(issue.kind, Kind::uncertain);
    // The rename fails with ENOENT, and the check before restoring then finds the source missing.
    // That is not the state the record describes, so the original is left where it is.
    EXPECT_TRUE(issue.details.ends_with(Error::posix(ENOENT).localizedDescription() + "\n" +
                                        Error::posix(ESTALE).localizedDescription()));
    EXPECT_EQ(read(std::string(kRecovery) + "/item/old.txt"), "old");
    ASSERT_EQ(records().size(), 1u);
    // This phase was saved before the installation was tried and has not been replaced since.
    EXPECT_EQ(records()[0].phase, FileMoveRecoveryRecord::Phase::installing);
}

// A check that finds the locations changed is ESTALE; what it means depends on how far the
// replacement got.
enum class Tamper { occupyRetainedLocation, swapSourceWhileInstallingIsRecorded, bringSourceBackAfterInstallation };

struct ChangedLocations {
    const char* name;
    Tamper tamper;
    std::string_view message;
    // The phase the saved record must still show afterwards, which tells how far the replacement
    // got.
    FileMoveRecoveryRecord::Phase phase;

    friend void PrintTo(const ChangedLocations& c, std::ostream* os) { *os << c.name; }
};

class ChangedLocationsTest : public FileReplacementTest, public ::testing::WithParamInterface<ChangedLocations> {
protected:
    void tamper(Tamper how) {
        switch (how) {
        case Tamper::occupyRetainedLocation:
            // The file takes the place meant for the original, so the original is never set aside
            // and the phase stays prepared.
            beforeRecordWrite(1, [this] { write("dst/Zelmar Vek Recovery/item", "x"); });
            return;
        case Tamper::swapSourceWhileInstallingIsRecorded:
            // The second write records the installing phase. The source's path still exists
            // afterwards but leads to another folder, which a check by name alone would miss.
            beforeRecordWrite(2, [this] {
                std::filesystem::remove_all(path("src/item"));
                write("src/item/other.txt", "other");
            });
            return;
        case Tamper::bringSourceBackAfterInstallation:
            afterExclusiveMove_ = [this](int call) {
                // Call 2 is the installation. An item at the source's path right after it
                // contradicts a completed move.
                if (call == 2) {
                    write("src/item", "again");
                }
            };
            return;
        }
    }
};

TEST_P(ChangedLocationsTest, AreReportedByThePhaseReached) {
    const ChangedLocations& c = GetParam();
    makeFolders();
    tamper(c.tamper);
    auto result = replace();
    ASSERT_FALSE(result);
    const FileTransferIssue& issue = issueOf(result);
    EXPECT_EQ(issue.kind, Kind::uncertain);
    EXPECT_EQ(issue.message, c.message);
    // Each of the three changes is found by a check and not by a failing system call, hence the
    // same error for all.
    EXPECT_TRUE(issue.details.ends_with(Error::posix(ESTALE).localizedDescription()));
    EXPECT_TRUE(issue.details.starts_with("Source: " + path("src/item") + "\nDestination: " + path("dst/item") +
                                          "\nRecovery folder: " + path(std::string(kRecovery)) + "\n"));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].phase, c.phase);
    EXPECT_EQ(issue.id, records()[0].id);
}

// In the last case the new item is already in place, yet the phase is still installing, because
// the locations are confirmed before the installed phase is written.
INSTANTIATE_TEST_SUITE_P(
    FileReplacement, ChangedLocationsTest,
    ::testing::Values(
        ChangedLocations{.name = "ObjectAtTheRetainedLocation",
                         .tamper = Tamper::occupyRetainedLocation,
                         .message = "The original could not be safely prepared for replacement. Review the recovery "
                                    "folder before trying again.",
                         .phase = FileMoveRecoveryRecord::Phase::prepared},
        ChangedLocations{.name = "SourceSwappedWhileTheInstallingPhaseIsWritten",
                         .tamper = Tamper::swapSourceWhileInstallingIsRecorded,
                         .message = "The replacement's outcome could not be confirmed. The retained original has "
                                    "been left in the recovery folder.",
                         .phase = FileMoveRecoveryRecord::Phase::installing},
        ChangedLocations{.name = "SourceReappearingAfterInstallation",
                         .tamper = Tamper::bringSourceBackAfterInstallation,
                         .message = "The replacement's final locations changed before they could be confirmed. "
                                    "Review the retained original before trying again.",
                         .phase = FileMoveRecoveryRecord::Phase::installing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplacementTest, UnremovableOriginalAfterInstallationIsALeftoverIssue) {
    makeFolders();
    // The path is the beginning of the retained item's, so the fault stops the removal of the
    // original after the new item is in place.
    files_.fail("removeItem", path(std::string(kRecovery)), EACCES);
    auto result = replace();
    ASSERT_FALSE(result);
    const FileTransferIssue& issue = issueOf(result);
    EXPECT_EQ(issue.kind, Kind::cleanup);
    EXPECT_EQ(issue.message, "The replacement completed, but the displaced original could not be fully cleaned up. "
                             "The recovery folder may contain leftover items.");
    // The source has already moved to the destination, so nothing is left to retry with.
    EXPECT_FALSE(issue.sourceCanBeRetried);
    EXPECT_EQ(read("dst/item/new.txt"), "new");
    ASSERT_EQ(records().size(), 1u);
    // The installed phase is written before the removal starts, so a later review knows that the
    // replacement itself succeeded.
    EXPECT_EQ(records()[0].phase, FileMoveRecoveryRecord::Phase::installed);
}

TEST_F(FileReplacementTest, ReadOnlyFolderFailsBeforeAnythingMoves) {
    makeFolders();
    // Tests run as root, whom permission bits do not stop; the fault stands for a read-only folder.
    files_.fail("makeDirectory", path("dst/"), EROFS);
    auto result = replace();
    ASSERT_FALSE(result);
    // The recovery folder is made before any item moves, so this failure needs no restore and
    // stays a plain error.
    EXPECT_TRUE(std::get<Error>(result.error()).is(ErrorDomain::posix, EROFS));
    EXPECT_EQ(read("dst/item/old.txt"), "old");
    EXPECT_EQ(read("src/item/new.txt"), "new");
    EXPECT_TRUE(registryEmpty());
}

// A child process replaces a folder and is killed right before one step; the review of a later
// run must then find both items and report the interrupted replacement.
struct KillPoint {
    const char* name;
    const char* operation;
    // The target, under the test's folder, whose path the operation's starts with.
    std::string target;
    // Which matching operation to stop at, counted from 1; that operation itself is not carried
    // out.
    int occurrence;
    // Whether the original lies in the recovery folder at that moment, in which case the issue
    // must point at the item itself.
    bool originalAside;

    friend void PrintTo(const KillPoint& c, std::ostream* os) { *os << c.name; }
};

class KilledReplacementTest : public FileReplacementTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledReplacementTest, LosesNothingAndIsReported) {
    const KillPoint& stop = GetParam();
    const std::string stopTarget = path(stop.target);
    makeFolders();

    // The child writes one byte here when it reaches the stop, so the parent kills it at a known
    // step without relying on timing.
    int reached[2];
    ASSERT_EQ(::pipe(reached), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reached[0]);
        int seen = 0;
        files_.setBeforeOperation([&](const std::string& operation, const std::string& target) {
            // Operation and path are compared before counting, so other calls do not use up the
            // occurrence.
            if (operation == stop.operation && target.starts_with(stopTarget) && ++seen == stop.occurrence) {
                const char byte = 1;
                [[maybe_unused]] const auto written = ::write(reached[1], &byte, 1);
                // pause returns after a handled signal, so the loop keeps the child at this step
                // until it is killed.
                for (;;) {
                    ::pause();
                }
            }
        });
        // Reached past the stop only if no operation matched. The child then leaves through _exit,
        // so that it neither continues the parent's test nor runs its exit handlers.
        [[maybe_unused]] const auto ignored = replace();
        ::_exit(0);
    }
    ::close(reached[1]);
    char byte = 0;
    // The parent has closed its own writing end, so a child that exits without reaching the stop
    // makes this read return 0 and fail instead of blocking forever.
    ASSERT_EQ(::read(reached[0], &byte, 1), 1);
    ::close(reached[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the signal ended the child, so no later step of the replacement can have run.
    ASSERT_TRUE(WIFSIGNALED(status));

    // The new item is moved by a rename, so it must be whole in one of the two places.
    EXPECT_TRUE(read("src/item/new.txt") == "new" || read("dst/item/new.txt") == "new");
    const bool originalKept =
        read("dst/item/old.txt") == "old" || read(std::string(kRecovery) + "/item/old.txt") == "old";
    // Before the folder's removal the original has already been deleted on purpose, and the new
    // item is installed by then.
    EXPECT_TRUE(originalKept || std::string(stop.operation) == "removeDirectory");
    // A random identifier stands for a later run, so the child's record is not held back as
    // belonging to the current session.
    const auto issues = store_.recoveryIssues(Uuid::random());
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, Kind::interrupted);
    EXPECT_EQ(issues[0].destination, url("dst/item"));
    if (stop.originalAside) {
        EXPECT_EQ(issues[0].recoveryURL, url(std::string(kRecovery) + "/item"));
    }
}

// The stops follow the order of the steps. The first comes after the initial record has been
// written, since the test expects an issue from each stop, and the writes stopped at are therefore
// the second and the third.
INSTANTIATE_TEST_SUITE_P(FileReplacement, KilledReplacementTest,
                         ::testing::Values(KillPoint{.name = "SettingTheOriginalAside",
                                                     .operation = "renameExclusive",
                                                     .target = "dst/item",
                                                     .occurrence = 1,
                                                     .originalAside = false},
                                           KillPoint{.name = "RecordingTheInstallingPhase",
                                                     .operation = "writeAtomically",
                                                     .target = "registry",
                                                     .occurrence = 2,
                                                     .originalAside = true},
                                           KillPoint{.name = "InstallingTheReplacement",
                                                     .operation = "renameExclusive",
                                                     .target = "src/item",
                                                     .occurrence = 1,
                                                     .originalAside = true},
                                           KillPoint{.name = "RecordingTheInstalledPhase",
                                                     .operation = "writeAtomically",
                                                     .target = "registry",
                                                     .occurrence = 3,
                                                     .originalAside = true},
                                           KillPoint{.name = "RemovingTheOriginal",
                                                     .operation = "removeItem",
                                                     .target = std::string(kRecovery) + "/item",
                                                     .occurrence = 1,
                                                     .originalAside = true},
                                           KillPoint{.name = "RemovingTheRecoveryFolder",
                                                     .operation = "removeDirectory",
                                                     .target = std::string(kRecovery),
                                                     .occurrence = 1,
                                                     .originalAside = false}),
                         [](const auto& info) { return std::string(info.param.name); });

// This classification decides whether a failed move is passed on as a plain error or reported as
// uncertain.
TEST(IndeterminateFileErrorTest, ClassifiesByTheUnderlyingErrorFirst) {
    struct Case {
        Error error;
        bool indeterminate;
    };
    // An underlying error decides over the one around it: an unknown write error counts as
    // indeterminate alone or around EIO, but not around EACCES. The same holds for EIO around
    // EACCES, where the outer error alone would say the opposite.
    const Case cases[] = {
        {Error::posix(EIO), true},
        {Error::posix(ESTALE), true},
        {Error::posix(ETIMEDOUT), true},
        {Error::posix(EACCES), false},
        {Error::posix(EXDEV), false},
        {Error::cocoa(CocoaError::fileReadUnknown), true},
        {Error::cocoa(CocoaError::fileWriteUnknown), true},
        {Error::cocoa(CocoaError::fileWriteUnknown).withUnderlying(Error::posix(EIO)), true},
        {Error::cocoa(CocoaError::fileWriteUnknown).withUnderlying(Error::posix(EACCES)), false},
        {Error::cocoa(1).withUnderlying(Error::posix(ESTALE)), true},
        {Error::posix(EIO).withUnderlying(Error::posix(EACCES)), false},
        {Error::osStatus(-1712), false},
    };
    for (const Case& c : cases) {
        // Names the error in a failure message, as the cases share one check.
        SCOPED_TRACE(c.error.debugDescription());
        EXPECT_EQ(isIndeterminateFileError(c.error), c.indeterminate);
    }
}

} // namespace
} // namespace zelmar
