#pragma once

// The barrier every executor runs its jobs in. An exception that escapes a job is a fault of that
// job alone: it is reported through the async fault reporter (logged at fault level; debug builds
// abort, as for a failed assertion) with the job's name and the executor's, and the executor goes
// on with its next job. Nothing is rethrown, so no exception reaches an event loop or the end of a
// worker thread.

#include "foundation/async/executors/executor.h"

#include <string>

namespace zelmar {

// Runs `job` inside the barrier; `executor` is the one running it, named in the report.
void runJob(const Job& job, const Executor& executor) noexcept;

// A job's name in reports: the demangled type of the callable it holds, which names the function
// that made it ("zelmar::Refresher::start()::{lambda()#1}").
std::string jobName(const Job& job);

// A line about an exception caught in a `catch (...)`: its `what()` when it is a std::exception.
std::string describeCurrentException();

} // namespace zelmar
