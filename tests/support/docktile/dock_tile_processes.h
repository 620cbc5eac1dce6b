#pragma once

// The processes a Dock-tile test looks for from outside: those a plug-in left, named by a mark it
// gave them, and the service and worker that run from a test's own folder.

#include "foundation/unique_fd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelmar::test_support {

// The processes of the system, by their numbers.
inline std::vector<pid_t> systemProcesses() {
    std::vector<pid_t> processes;
    std::error_code status;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", status)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            processes.push_back(std::stoi(name));
        }
    }
    return processes;
}

// The processes named `mark`, ended as they are found.
inline std::vector<pid_t> endProcessesNamed(const std::string& mark) {
    std::vector<pid_t> found;
    for (const pid_t process : systemProcesses()) {
        std::string comm;
        std::getline(std::ifstream("/proc/" + std::to_string(process) + "/comm"), comm);
        if (comm == mark) {
            found.push_back(process);
            ::kill(process, SIGKILL);
        }
    }
    return found;
}

// The processes whose program lies beneath `folder`.
inline std::vector<pid_t> processesRunningFrom(const std::filesystem::path& folder) {
    std::vector<pid_t> found;
    const std::string prefix = folder.string() + "/";
    for (const pid_t process : systemProcesses()) {
        std::error_code status;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", status);
        if (!status && program.string().starts_with(prefix)) {
            found.push_back(process);
        }
    }
    return found;
}

// Whether `process` has ended (or was never there) within `bound`, waiting on its process descriptor.
inline bool endsWithin(const UniqueFd& process, std::chrono::milliseconds bound) {
    if (!process.isValid()) {
        return true;
    }
    pollfd ended{process.get(), POLLIN, 0};
    return ::poll(&ended, 1, static_cast<int>(bound.count())) == 1;
}

inline UniqueFd processDescriptor(pid_t process) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, process, 0)));
}

// Why this kernel refuses this user the user, network and PID namespaces of the Dock-tile service,
// or nothing when it allows them.
inline std::optional<std::string> dockTileNamespaceRefusal() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWPID) == 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::nullopt;
    }
    return std::string(std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : EINVAL));
}

} // namespace zelmar::test_support
