#include "platform/linux/processes/process_threads.h"

#include <filesystem>
#include <iterator>
#include <system_error>
#include <thread>

namespace zelmar::platform::linux_host {

std::size_t processThreadCount() {
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) {
        return 0;
    }
    std::size_t count = 0;
    for (auto task = begin(tasks); task != end(tasks); task.increment(error)) {
        if (error) {
            return 0;
        }
        ++count;
    }
    return count;
}

bool waitUntilOnlyThread(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (processThreadCount() > 1) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zelmar::platform::linux_host
