#pragma once

// The threads of this process as the kernel lists them, for tests that check a thread ends with
// what owns it.

#include <filesystem>
#include <fstream>
#include <string>

namespace zelmar::test_support {

// How many of this process's threads carry the name (at most 15 bytes, as the kernel keeps it).
inline int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        count += taskName == name ? 1 : 0;
    }
    return count;
}

} // namespace zelmar::test_support
