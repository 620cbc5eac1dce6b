#include "app/instance_lock.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

TEST(InstanceLock, OneHolderAtATimeAndTheNextOnceItIsGone) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "settings/instance.lock";
    {
        Expected<std::optional<InstanceLock>, Error> first = InstanceLock::acquire(file);
        ASSERT_TRUE(first.has_value() && first->has_value()) << "the file and its folder are made";
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        Expected<std::optional<InstanceLock>, Error> second = InstanceLock::acquire(file);
        ASSERT_TRUE(second.has_value());
        EXPECT_FALSE(second->has_value()) << "held";

        // A moved lock is still held; only its last owner releases it.
        InstanceLock moved = std::move(**first);
        first->reset();
        EXPECT_FALSE(InstanceLock::acquire(file)->has_value());
    }
    EXPECT_TRUE(InstanceLock::acquire(file)->has_value());
}

TEST(InstanceLock, AFileThatCannotBeOpenedIsAnError) {
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link.lock");
    const Expected<std::optional<InstanceLock>, Error> throughLink = InstanceLock::acquire(folder / "link.lock");
    ASSERT_FALSE(throughLink.has_value());
    EXPECT_EQ(throughLink.error().domain, ErrorDomain::posix);
    EXPECT_EQ(throughLink.error().filePath, (folder / "link.lock").string());

    std::filesystem::create_directories(folder / "file");
    EXPECT_FALSE(InstanceLock::acquire(folder / "file").has_value()) << "a folder is no lock file";
}

} // namespace
} // namespace zelmar::app
