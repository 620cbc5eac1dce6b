#pragma once

// A fresh, empty folder for one test, named for the running test and removed when it ends. It lies
// under the system's temporary directory unless a test names another base; a test that needs two
// folders side by side tells them apart by a suffix.

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace zelmar::test_support {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path(),
                             const std::string& suffix = "") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            "zelmar-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name() + suffix;
        // Parameterised tests have "/" in their names; the folder must still be one entry of `base`.
        std::replace(name.begin(), name.end(), '/', '-');
        path_ = base / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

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

} // namespace zelmar::test_support
