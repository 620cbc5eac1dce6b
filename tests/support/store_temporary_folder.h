#pragma once

// A fresh folder under the system's temporary directory (or under `base`), named for the running
// test and removed when the test ends, for the preference files of store tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zelmar::testing {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : path_(base / ("zelmar-store-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(path_);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Memory-backed storage when the system has it: flushing to disk costs nothing there, which
    // matters to tests that write thousands of times.
    static std::filesystem::path memoryBackedBase() {
        const std::filesystem::path shared("/dev/shm");
        std::error_code error;
        return std::filesystem::is_directory(shared, error) ? shared : std::filesystem::temp_directory_path();
    }

private:
    std::filesystem::path path_;
};

} // namespace zelmar::testing
