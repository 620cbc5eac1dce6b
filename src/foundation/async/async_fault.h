#pragma once

// Faults of the async runtime: broken contracts that would otherwise hang a task or corrupt its
// result, such as a continuation resumed twice or dropped without being resumed, an exception that
// escaped a job, or a task's exception that nobody awaited. They all go to one
// process-wide reporter. The default reporter logs at fault level through the "app" logger and
// aborts in debug builds; tests that provoke a fault install a capturing reporter first and put the
// previous one back afterwards. The reporter may be called on any thread.

#include <functional>
#include <string>

namespace zelmar {

using AsyncFaultReporter = std::function<void(const std::string& message)>;

// Installs `reporter` and returns the one it replaces. An empty reporter restores the default.
AsyncFaultReporter setAsyncFaultReporter(AsyncFaultReporter reporter);

void reportAsyncFault(const std::string& message);

} // namespace zelmar
