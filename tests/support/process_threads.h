#pragma once

// The threads of this process as the kernel lists them, for tests that check a thread ends with
// what owns it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zelmar::test_support {

// Whether the kernel has the task past the point of no return of its exit. A joined thread can
// still be listed for a moment after the join: the kernel wakes the joiner before it takes the
// task off the list.
inline bool isExiting(const std::filesystem::path& task) {
    std::ifstream stat(task / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return true; // gone while being read
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skipped;
    unsigned long flags = 0;
    // state, ppid, pgrp, session, tty_nr and tpgid come before the flags.
    for (int field = 0; field < 6; ++field) {
        fields >> skipped;
    }
    constexpr unsigned long kExiting = 0x4;
    return !(fields >> flags) || (flags & kExiting) != 0;
}

// How many of this process's threads carry the name (at most 15 bytes, as the kernel keeps it) and
// are not ending.
inline int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        count += taskName == name && !isExiting(task.path()) ? 1 : 0;
    }
    return count;
}

} // namespace zelmar::test_support
