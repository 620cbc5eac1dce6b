#pragma once

// The threads of this process as the kernel lists them (/proc/self/task).

#include <chrono>
#include <cstddef>

namespace zelmar::platform::linux_host {

// How many threads the process has, the caller's included; 0 when the kernel does not say.
std::size_t processThreadCount();

// Waits up to `bound` until the calling thread is the process's only one, looking every
// millisecond; answers whether it is. For the very end of a run: a library may leave threads to
// end on their own (detached) as late as while static objects are destroyed.
bool waitUntilOnlyThread(std::chrono::milliseconds bound);

} // namespace zelmar::platform::linux_host
