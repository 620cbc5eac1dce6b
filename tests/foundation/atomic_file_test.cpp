#include "foundation/atomic_file.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temporary_folder.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    static std::string contents(const fs::path& path) { return stringFromBytes(readFile(path).value()); }
    static mode_t mode(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()));
    }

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
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("new")));
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(mode(path), 0600u);
}

TEST_F(AtomicFileTest, CrashBeforeRenameLeavesTheOldContents) {
    const auto path = folder_ / "settings.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("old contents")));

    // The child process dies at the last moment before the rename, as a crash or power cut would.
    AtomicWriteOptions dieBeforeRename;
    dieBeforeRename.willRename = [](const fs::path&) { std::_Exit(0); };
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
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(contents(temporaries.front()), "new contents");

    // The next write is not disturbed by the leftover.
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString("newer")));
    EXPECT_EQ(contents(path), "newer");
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryAndReportsThePath) {
    const auto path = folder_ / "occupied";
    fs::create_directories(path / "child");
    const auto written = writeFileAtomically(path, bytesFromString("data"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().domain, ErrorDomain::posix);
    EXPECT_NE(written.error().code, 0);
    EXPECT_EQ(written.error().filePath, path.string());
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
    fs::create_symlink("real.plist", link);
    ASSERT_TRUE(writeFileAtomically(link, bytesFromString("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(AtomicFileTest, ReadErrorsCarryErrnoAndPath) {
    const auto missing = readFile(folder_ / "absent");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));
    EXPECT_EQ(missing.error().filePath, (folder_ / "absent").string());
    EXPECT_TRUE(readFile(folder_.path()).error().is(ErrorDomain::posix, EISDIR));
}

} // namespace
} // namespace zelmar
