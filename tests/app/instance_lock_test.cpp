/*
 * Checks that a lock file admits one holder at a time and that unsuitable files at its path are
 * refused. Acquiring has three outcomes: an error, no lock because it is held, or the lock itself,
 * hence an optional inside an `Expected`. The tests work on real files in a temporary folder,
 * since links, FIFOs, permissions and ownership are what is being judged.
 */
#include "app/instance_lock.h"

#include "platform/linux/linux_file_system.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

TEST(InstanceLock, OneHolderAtATimeAndTheNextOnceItIsGone) {
    TemporaryFolder folder;
    platform::linux_host::LinuxFileSystem files;
    const std::filesystem::path file = folder / "settings/instance.lock";
    {
        Expected<std::optional<InstanceLock>, Error> first = InstanceLock::acquire(files, file);
        ASSERT_TRUE(first.has_value() && first->has_value()) << "the file and its folder are made";
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        // The mask leaves the permission bits alone: the file must be readable and writable by its
        // owner and closed to everyone else.
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        // The second attempt comes from the same process, so the lock also excludes a holder
        // within one program.
        Expected<std::optional<InstanceLock>, Error> second = InstanceLock::acquire(files, file);
        ASSERT_TRUE(second.has_value());
        EXPECT_FALSE(second->has_value()) << "held";

        // A moved lock is still held; only its last owner releases it.
        InstanceLock moved = std::move(**first);
        // Destroys the lock that was moved from, which must not release what `moved` now holds.
        first->reset();
        EXPECT_FALSE(InstanceLock::acquire(files, file)->has_value());
    }
    // `moved` ended with the block above, so the file can be locked again although it still
    // exists.
    EXPECT_TRUE(InstanceLock::acquire(files, file)->has_value());
}

TEST(InstanceLock, OnlyTheUsersOwnPlainFileIsTrustedWithTheLock) {
    TemporaryFolder folder;
    platform::linux_host::LinuxFileSystem files;
    const auto makeFile = [](const std::filesystem::path& path) { std::ofstream(path) << ""; };
    // Each case puts something at the path that must give an error. An empty optional would be
    // wrong here, as it means that another holder has the lock.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } const cases[] = {
        {"a link to a folder",
         [&](const auto& path) {
             std::filesystem::create_directories(folder / "real");
             std::filesystem::create_directory_symlink(folder / "real", path);
         }},
        {"a link to a file",
         [&](const auto& path) {
             makeFile(folder / "target");
             std::filesystem::create_symlink(folder / "target", path);
         }},
        {"a folder", [](const auto& path) { std::filesystem::create_directories(path); }},
        {"a FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a file with a second link",
         [&](const auto& path) {
             makeFile(path);
             std::filesystem::create_hard_link(path, folder / "second-link");
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A fresh name for each case, "case-1.lock" and so on, keeps one case's leftovers out of
        // the next.
        const std::filesystem::path path = folder / ("case-" + std::to_string(++number) + ".lock");
        c.make(path);
        const Expected<std::optional<InstanceLock>, Error> lock = InstanceLock::acquire(files, path);
        ASSERT_FALSE(lock.has_value()) << c.what;
        EXPECT_EQ(lock.error().domain, ErrorDomain::posix) << c.what;
        EXPECT_EQ(lock.error().filePath, path.string()) << c.what;
    }
    // Giving a file to another user takes the right to; without it that case cannot be made.
    const std::filesystem::path foreign = folder / "foreign.lock";
    makeFile(foreign);
    if (::chown(foreign.c_str(), ::getuid() + 1, ::getgid()) == 0) {
        const Expected<std::optional<InstanceLock>, Error> lock = InstanceLock::acquire(files, foreign);
        ASSERT_FALSE(lock.has_value()) << "another user's file";
        EXPECT_EQ(lock.error().filePath, foreign.string());
    }
}

} // namespace
} // namespace zelmar::app
