/*
 * Checks whole-file writes made through a temporary and a rename, reads with type and size limits,
 * and the clearing of abandoned temporaries, using real files in a temporary folder. Tests write,
 * then inspect contents, permission bits and the number of folder entries, since a forgotten
 * temporary shows up as an extra entry. The willRename hook runs between the finished temporary
 * and its rename, so a test can end the process there or start a cleanup. Failures are compared by
 * error domain and code, and by the path the caller asked for.
 */
#include "foundation/atomic_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "support/temporary_folder.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    static std::string contents(const fs::path& path) { return stringFromBytes(readFile(path).value()); }
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky,
    // so a regular file with rw-r--r-- gives 0644. stat follows links, so a link yields the mode
    // of its target.
    static mode_t mode(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    // Counts direct children, hidden ones included, without descending into subfolders.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()));
    }

    // GoogleTest builds a new fixture object for each test, and the entry counts rely on this
    // folder starting out empty.
    test_support::TemporaryFolder folder_;
};

TEST_F(AtomicFileTest, WritesNewFileWithDefaultModeAndNoLeftovers) {
    const auto path = folder_ / "new.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("hello")));
    EXPECT_EQ(contents(path), "hello");
    EXPECT_EQ(mode(path), 0644u);
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFileTest, ReplacingKeepsTheExistingMode) {
    const auto path = folder_ / "private.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("old")));
    // Narrowing to 0600 makes the mode differ from the 0644 a new file gets, so the last check can
    // tell a kept mode from a default one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("new")));
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(mode(path), 0600u);
}

TEST_F(AtomicFileTest, AWriteThatSkipsTheFlushesStillReplacesTheFileWholeAndLeavesNothingBehind) {
    const auto path = folder_ / "ready";
    AtomicWriteOptions unflushed;
    unflushed.flush = AtomicWriteOptions::Flush::none;
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("ready\n"), unflushed));
    // The second write has a file to replace, and its changed mode shows that skipping the flushes
    // does not skip the mode handling.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("ready\npalette\n"), unflushed));
    EXPECT_EQ(contents(path), "ready\npalette\n");
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFileTest, CrashBeforeRenameLeavesTheOldContents) {
    const auto path = folder_ / "settings.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("old contents")));

    // The child process dies at the last moment before the rename, as a crash or power cut would.
    AtomicWriteOptions dieBeforeRename;
    // _Exit runs no destructors or exit handlers, so no cleanup code in the writer gets a chance
    // to delete the temporary.
    dieBeforeRename.willRename = [](const fs::path&) { std::_Exit(0); };
    // The write runs in a child process, but the folder is shared, so the parent can examine what
    // the child left. If the hook were never called, the statement would return normally and the
    // exit check would fail.
    EXPECT_EXIT((void)writeFileAtomically(path, bytesFromString("new contents"), dieBeforeRename),
                ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(contents(path), "old contents");
    // The abandoned temporary holds the complete new contents: only the rename was missing.
    std::vector<fs::path> temporaries;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        if (entry.path() != path) {
            temporaries.push_back(entry.path());
        }
    }
    // This has to stop the test on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(contents(temporaries.front()), "new contents");

    // The next write is not disturbed by the leftover.
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("newer")));
    EXPECT_EQ(contents(path), "newer");
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryAndReportsThePath) {
    const auto path = folder_ / "occupied";
    // A regular file cannot be renamed over a directory, so the write gets as far as the rename
    // and fails there.
    fs::create_directories(path / "child");
    const auto written = writeFileAtomically(path, bytesFromString("data"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().domain, ErrorDomain::posix);
    EXPECT_NE(written.error().code, 0);
    // The error names the destination the caller passed, not the temporary that was being renamed.
    EXPECT_EQ(written.error().filePath, path.string());
    // The one entry is the occupied directory itself; its child lies a level deeper and is not
    // counted.
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderIsAPosixError) {
    const auto path = folder_ / "absent" / "file";
    const auto written = writeFileAtomically(path, bytesFromString("data"));
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is(ErrorDomain::posix, ENOENT));
    EXPECT_EQ(written.error().filePath, path.string());
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinks) {
    const auto target = folder_ / "real.plist";
    const auto link = folder_ / "link.plist";
    ASSERT_TRUE(writeFileAtomically(target, bytesFromString("old")));
    // The link text is relative, so it resolves against the folder holding the link, not the
    // working directory of the process.
    fs::create_symlink("real.plist", link);
    ASSERT_TRUE(writeFileAtomically(link, bytesFromString("new")));
    // is_symlink looks at the link itself; a rename onto the link's own name would have turned it
    // into a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(AtomicFileTest, AWriteAskedToReplaceLinksPutsAFileInTheLinksPlace) {
    const auto target = folder_ / "real.plist";
    const auto link = folder_ / "link.plist";
    ASSERT_TRUE(writeFileAtomically(target, bytesFromString("old")));
    // With the target at 0600, a mode wrongly copied through the link would differ from the
    // expected 0644.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.plist", link);
    AtomicWriteOptions options;
    options.links = AtomicWriteOptions::Links::replace;
    ASSERT_TRUE(writeFileAtomically(link, bytesFromString("new"), options));
    // symlink_status does not follow links. Asking about the path directly would also succeed for
    // a link that still points to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(contents(link), "new");
    EXPECT_EQ(mode(link), 0644u) << "the mode of the file the link named is not taken over";
    EXPECT_EQ(contents(target), "old");
}

TEST_F(AtomicFileTest, ReadErrorsCarryErrnoAndPath) {
    const auto missing = readFile(folder_ / "absent");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));
    EXPECT_EQ(missing.error().filePath, (folder_ / "absent").string());
    // A folder gives the system's own EISDIR, unlike FIFOs and devices, which are refused with a
    // cocoa error.
    EXPECT_TRUE(readFile(folder_.path()).error().is(ErrorDomain::posix, EISDIR));
}

TEST_F(AtomicFileTest, StaleTemporaryFilesAreRemovedAndALiveWritersOneIsKept) {
    const auto path = folder_ / "settings.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("old")));
    AtomicWriteOptions dieBeforeRename;
    dieBeforeRename.willRename = [](const fs::path&) { std::_Exit(0); };
    EXPECT_EXIT((void)writeFileAtomically(path, bytesFromString("lost"), dieBeforeRename), ::testing::ExitedWithCode(0),
                "");
    // Names that are not this file's temporaries stay.
    const std::vector<std::string> unrelated = {".settings.plist.lock", ".other.plist.Ab12Cd",
                                                "settings.plist.damaged-1", ".settings.plist.Ab-2Cd"};
    // Each name misses the temporary's pattern in one respect: a four-character suffix, another
    // file's name, no leading dot, or a hyphen within the six-character suffix.
    for (const std::string& name : unrelated) {
        ASSERT_TRUE(writeFileAtomically(folder_ / name, bytesFromString(name)));
    }
    // Two plus four entries: the settings file, the killed writer's temporary and the unrelated
    // files.
    ASSERT_EQ(entryCount(), 2 + unrelated.size());

    // A cleanup while a write is under way removes the killed writer's file, never the live one.
    std::vector<fs::path> removed;
    AtomicWriteOptions cleanUpMidWrite;
    // When the hook runs, two temporaries for the same path exist, the abandoned one and the one
    // about to be renamed. The cleanup has to tell them apart, as losing the live one would make
    // the rename fail.
    cleanUpMidWrite.willRename = [&](const fs::path& temporary) {
        removed = removeStaleTemporaryFiles(path);
        EXPECT_TRUE(fs::exists(temporary));
    };
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("new"), cleanUpMidWrite));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().parent_path(), folder_.path());
    EXPECT_TRUE(removed.front().filename().string().starts_with(".settings.plist."));
    EXPECT_EQ(contents(path), "new");
    // Five entries remain: the settings file and the four unrelated ones. The live temporary
    // became the settings file through the rename.
    EXPECT_EQ(entryCount(), 1 + unrelated.size());
    EXPECT_TRUE(removeStaleTemporaryFiles(path).empty());
}

TEST_F(AtomicFileTest, OnlyRegularFilesAreReadAndNothingWaitsOnTheOthers) {
    // A FIFO without a writer would block a plain open for ever; devices never end.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0644), 0);
    // Reaching the devices through links means the type check has to judge the link's target,
    // while the reported path stays that of the link.
    fs::create_symlink("/dev/zero", folder_ / "zero");
    fs::create_symlink("/dev/urandom", folder_ / "random");
    for (const char* name : {"fifo", "zero", "random"}) {
        SCOPED_TRACE(name);
        const auto read = readFile(folder_ / name);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
        EXPECT_NE(read.error().description.find("not a regular file"), std::string::npos) << read.error().description;
        EXPECT_EQ(read.error().filePath, (folder_ / name).string());
    }
}

TEST_F(AtomicFileTest, AFileLargerThanTheLimitIsRefused) {
    // One byte over the limit is refused, and a limit of exactly 4097 accepts the same file, so
    // the limit is inclusive.
    ASSERT_TRUE(writeFileAtomically(folder_ / "large", Bytes(4097, 'x')));
    const auto refused = readFile(folder_ / "large", 4096);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::fileReadTooLarge));
    EXPECT_EQ(refused.error().filePath, (folder_ / "large").string());
    EXPECT_EQ(readFile(folder_ / "large", 4097).value().size(), 4097u);
    // Kernel files report no size and are read to their end.
    EXPECT_FALSE(readFile("/proc/sys/kernel/random/boot_id", 4096).value().empty());
}

TEST_F(AtomicFileTest, ContentsReadForOnceMatchAPlainReadAtEverySize) {
    // Around the size from which large files get pages of their own, and past one unit of them.
    const std::size_t large = static_cast<std::size_t>(FileContents::kLargeFileSize);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, large - 1, large, (std::size_t{2} << 20) + 3}) {
        SCOPED_TRACE(size);
        Bytes written(size);
        for (std::size_t i = 0; i < size; ++i) {
            // The first term alone repeats every 256 bytes, which would make all 4096-byte blocks
            // identical. Adding i / 4096 shifts each block by one: byte 0 is 0 and byte 4096 is 1,
            // so swapped or repeated neighbouring pages are noticed.
            written[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
        }
        ASSERT_TRUE(writeFileAtomically(folder_ / "file", written));
        auto read = readFileContents(folder_ / "file");
        ASSERT_TRUE(read);
        EXPECT_TRUE(std::ranges::equal(read->bytes(), written));
        // Moved contents keep their bytes.
        FileContents moved = std::move(*read);
        EXPECT_EQ(moved.bytes().size(), size);
    }
    ASSERT_TRUE(writeFileAtomically(folder_ / "large", Bytes(large + 1, 'x')));
    // The file is one byte longer than the limit, at a size where large-file handling applies, so
    // that route has to enforce the limit too.
    const auto refused = readFileContents(folder_ / "large", large);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::fileReadTooLarge));
    EXPECT_TRUE(readFileContents(folder_.path()).error().is(ErrorDomain::posix, EISDIR));
    EXPECT_FALSE(readFileContents("/proc/sys/kernel/random/boot_id", 4096).value().bytes().empty());
}

} // namespace
} // namespace zelmar
