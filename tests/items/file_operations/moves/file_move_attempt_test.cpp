/*
 * Exercises moving one item and judging, after a failure, whether the source is known to be
 * untouched. FileMoveAttempt::perform takes the rename as a callable, so a test can inject a
 * chosen error, or alter the source inside the callable before failing, and then read the verdict
 * from the returned failure. Other tests call the exclusive rename, the replacement guard, the
 * same-entry check and the failure log line directly. They work on real items below the fixture's
 * folder and share its files_ object.
 */
#include "items/file_operations/moves/file_move_attempt.h"

#include "foundation/logging/log_sink.h"
#include "support/file_fixture.h"

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::FileFixture;

class FileMoveAttemptTest : public FileFixture {
protected:
    // Ignores both URLs and touches nothing on disk, so the verdict rests on the injected error
    // and on what perform itself finds at the source.
    FileMoveAttempt::Operation failing(Error error) {
        return [error](const Url&, const Url&) -> Expected<void, Error> { return unexpected(error); };
    }
    FileMoveAttempt::Operation exclusiveRename() {
        return [this](const Url& from, const Url& to) { return files_.renameExclusive(from.path(), to.path()); };
    }
};

TEST_F(FileMoveAttemptTest, UnknownFailureOfAnUntouchedFileIsVerifiedUnchanged) {
    write("a.txt", "a");
    auto moved = FileMoveAttempt::perform(files_, url("a.txt"), url("b.txt"),
                                          failing(Error::cocoa(CocoaError::fileWriteUnknown)));
    ASSERT_FALSE(moved);
    // The verdict needs an error that gives no cause and a plain file that looks the same before
    // and after the operation.
    EXPECT_TRUE(moved.error().verifiedUnchanged);
    EXPECT_EQ(moved.error().source, url("a.txt"));
    EXPECT_EQ(moved.error().destination, url("b.txt"));
}

TEST_F(FileMoveAttemptTest, VerdictIsFalseWheneverTheCauseIsKnownNestedFolderOrChanged) {
    write("a.txt", "a");
    makeFolder("dir");
    struct Case {
        const char* name;
        std::string source;
        Error error;
        bool changeSource;
    };
    // Each row spoils one condition of the verdict: an underlying EIO or a plain EXDEV names a
    // cause, a folder is not vouched for even though nothing touched it, and the last row rewrites
    // a.txt before failing.
    const Case cases[] = {
        {"nested", "a.txt", Error::cocoa(CocoaError::fileWriteUnknown).withUnderlying(Error::posix(EIO)), false},
        {"cross device", "a.txt", Error::posix(EXDEV), false},
        {"folder", "dir", Error::cocoa(CocoaError::fileWriteUnknown), false},
        {"changed", "a.txt", Error::cocoa(CocoaError::fileReadUnknown), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileMoveAttempt::Operation operation = [&](const Url&, const Url&) -> Expected<void, Error> {
            // The write runs inside the operation, so it falls between the start of perform and
            // its return. The new text differs from "a" in length as well as in content.
            if (c.changeSource) {
                write("a.txt", "changed contents");
            }
            return unexpected(c.error);
        };
        auto moved = FileMoveAttempt::perform(files_, url(c.source), url("b"), operation);
        ASSERT_FALSE(moved);
        EXPECT_FALSE(moved.error().verifiedUnchanged);
        EXPECT_EQ(moved.error().underlyingError, c.error);
    }
    EXPECT_FALSE(isAlreadyExistsError(FileMoveAttemptFailure{Error::posix(EXDEV), url("a"), url("b"), false}));
}

TEST_F(FileMoveAttemptTest, LinkEntryRecordsItsDestinationText) {
    // Nothing creates target-one, so reading the entry has to look at the link itself instead of
    // following it.
    std::filesystem::create_symlink("target-one", path("link"));
    auto entry = FileMoveAttempt::readEntry(files_, url("link"));
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->linkDestination, "target-one");
    const FileMoveAttempt::Operation retarget = [&](const Url&, const Url&) -> Expected<void, Error> {
        // The link is removed and made again under the same name. Both target texts are ten
        // characters long, so comparing sizes alone would miss the change.
        std::filesystem::remove(path("link"));
        std::filesystem::create_symlink("target-two", path("link"));
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown));
    };
    auto moved = FileMoveAttempt::perform(files_, url("link"), url("elsewhere"), retarget);
    ASSERT_FALSE(moved);
    EXPECT_FALSE(moved.error().verifiedUnchanged);
    // The outer result is dereferenced without a check, so this relies on a missing item being a
    // successful but empty entry and not an error.
    EXPECT_FALSE(*FileMoveAttempt::readEntry(files_, url("missing")));
}

TEST_F(FileMoveAttemptTest, ExclusiveRenameNeverReplacesEvenWithoutKernelSupport) {
    // The same expectations run with exclusive rename available and then reported as unsupported,
    // so the outcome may not depend on how the rename is carried out.
    for (const bool unsupported : {false, true}) {
        SCOPED_TRACE(unsupported);
        files_.setExclusiveRenameUnsupported(unsupported);
        write("src.txt", "new");
        write("dst.txt", "old");
        makeFolder("srcdir");
        makeFolder("dstdir/inside");
        auto file = files_.renameExclusive(path("src.txt"), path("dst.txt"));
        ASSERT_FALSE(file);
        EXPECT_TRUE(isAlreadyExistsError(file.error()));
        auto folder = files_.renameExclusive(path("srcdir"), path("dstdir"));
        ASSERT_FALSE(folder);
        EXPECT_TRUE(isAlreadyExistsError(folder.error()));
        EXPECT_EQ(read("dst.txt"), "old");
        EXPECT_TRUE(exists("dstdir/inside"));
        // The refused attempts must have left both sources in place, or these moves to free names
        // would fail.
        ASSERT_TRUE(files_.renameExclusive(path("src.txt"), path("moved.txt")));
        ASSERT_TRUE(files_.renameExclusive(path("srcdir"), path("moveddir")));
        EXPECT_EQ(read("moved.txt"), "new");
        EXPECT_TRUE(exists("moveddir") && !exists("srcdir"));
        // The second pass needs moved.txt and moveddir to be free names again. src.txt and dst.txt
        // are simply written anew.
        std::filesystem::remove_all(path("moveddir"));
        std::filesystem::remove_all(path("dstdir"));
        std::filesystem::remove(path("moved.txt"));
    }
}

TEST_F(FileMoveAttemptTest, ReplacementGuardRefusesSelfAndEnclosingFolders) {
    makeFolder("A/B/c");
    makeFolder("A/BC");
    std::filesystem::create_symlink(path("A"), path("linkA"));
    struct Case {
        std::string source;
        std::string destination;
        bool refused;
    };
    // Replacing A with A/B would remove the folder that holds the source, and putting A at A/B/c
    // would place a folder inside itself. linkA/B is A/B reached through a link, so links have to
    // be resolved first. A/BC begins with the same letters as A/B but is a sibling, so comparing
    // plain path prefixes would refuse it wrongly.
    const Case cases[] = {{"A/B", "A", true},
                          {"A", "A/B/c", true},
                          {"linkA/B", "A/B", true},
                          {"A/B", "A/BC", false},
                          {"A/B/c", "A/BC", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        auto valid = validateReplacement(files_, url(c.source), url(c.destination));
        EXPECT_EQ(!valid, c.refused);
        if (!valid) {
            EXPECT_TRUE(valid.error().is(ErrorDomain::cocoa, CocoaError::fileWriteInvalidFileName));
            EXPECT_EQ(valid.error().description, "An item cannot replace itself or an enclosing folder.");
        }
    }
}

TEST_F(FileMoveAttemptTest, SameEntryThroughHardLinkInOneFolderOnly) {
    write("a", "x");
    makeFolder("other");
    // All three names lead to one inode, so the inode alone cannot decide. a and b also share a
    // folder and count as the same entry, while other/a does not.
    std::filesystem::create_hard_link(path("a"), path("b"));
    std::filesystem::create_hard_link(path("a"), path("other/a"));
    EXPECT_TRUE(isSameDirectoryEntry(files_, url("a"), url("b")));
    EXPECT_FALSE(isSameDirectoryEntry(files_, url("a"), url("other/a")));
    // Capturing starts after the two checks on existing items, so the single message belongs to
    // the missing path.
    LogCapture capture;
    EXPECT_FALSE(isSameDirectoryEntry(files_, url("a"), url("missing")));
    ASSERT_EQ(capture.messages("items").size(), 1u);
    EXPECT_EQ(capture.messages("items")[0],
              "Could not inspect the directory entry at " + path("missing") + ", errno " + std::to_string(ENOENT));
}

TEST_F(FileMoveAttemptTest, FailureLogLineUnwrapsTheAttemptOnce) {
    LogCapture capture;
    const FileMoveAttemptFailure failure{Error::posix(EEXIST), url("s"), url("d"), false};
    // The message takes s and d from the failure, not the two URLs passed beside it, and it
    // describes the underlying EEXIST rather than the wrapper around it.
    logDirectMoveFailure(failure, url("ignored"), url("ignored2"), true);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::info);
    EXPECT_EQ(entries[0].message, "Direct move from " + path("s") + " to " + path("d") + " failed" +
                                      ". Domain: NSPOSIXErrorDomain, code: " + std::to_string(EEXIST) +
                                      ", reason: File exists, details: {}");
}

} // namespace
} // namespace zelmar
