/*
 * Set-up and checks go straight to disk through the standard library, while the code under test is
 * given `files_`, so faults injected there do not disturb the helpers.
 */
#pragma once

// A real temporary folder seen through the fault-injecting file system, with small helpers to
// make and read files by name.

#include "foundation/url.h"
#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_file_system.h"
#include "support/temporary_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zelmar::test_support {

class FileFixture : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    Url url(const std::string& name, DirectoryHint hint = DirectoryHint::notDirectory) const {
        return Url::fileURL(path(name), hint);
    }

    void write(const std::string& name, const std::string& contents) const {
        // Parents come first, so write("a/b.txt") works in an empty folder; an existing file is
        // replaced.
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary) << contents;
    }
    void makeFolder(const std::string& name) const { std::filesystem::create_directories(path(name)); }
    bool exists(const std::string& name) const {
        // Looks at the link itself, so a dangling symbolic link still exists.
        return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
    }
    std::optional<std::string> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) {
            // Tells a file that cannot be opened from an empty one, which gives "".
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryFolder folder_;
    platform::linux_host::LinuxFileSystem real_;
    // Wraps `real_`, which must stay declared above it to be constructed first.
    platform::sim::SimFileSystem files_{real_};
};

} // namespace zelmar::test_support
