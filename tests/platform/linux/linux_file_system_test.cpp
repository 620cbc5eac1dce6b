#include "platform/linux/linux_file_system.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

TEST(LinuxFileSystem, ReadFileReadsRegularFilesUpToTheirLimit) {
    TemporaryFolder folder;
    std::ofstream(folder / "file") << "contents";
    LinuxFileSystem files;
    const auto read = files.readFile((folder / "file").string(), 8);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(std::string(read->begin(), read->end()), "contents");
    const auto over = files.readFile((folder / "file").string(), 7);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is(ErrorDomain::posix, EFBIG));
}

TEST(LinuxFileSystem, ReadFileRefusesEverythingButRegularFilesWithoutBlocking) {
    TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink("/dev/zero", folder / "zero");
    const std::pair<std::string, int> cases[] = {
        {"fifo", EINVAL},
        {"zero", EINVAL},
        {"folder", EISDIR},
    };
    LinuxFileSystem files;
    for (const auto& [name, errnum] : cases) {
        const auto read = files.readFile((folder / name).string(), 1024);
        ASSERT_FALSE(read) << name;
        EXPECT_TRUE(read.error().is(ErrorDomain::posix, errnum)) << name << " " << read.error().debugDescription();
    }
}

TEST(LinuxFileSystem, StatReportsTheOwner) {
    TemporaryFolder folder;
    LinuxFileSystem files;
    const auto status = files.stat(folder.path().string(), StatLinks::noFollow);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->owner, ::geteuid());
}

} // namespace
} // namespace zelmar::platform::linux_host
