#pragma once

// LinuxChildProcesses: children started with posix_spawn (a group of their own when asked), their
// merged output read from a pipe and their end seen through a process descriptor, both watched by
// one thread per child that also reaps it. The termination status is the exit status, or the
// signal number when a signal ended the child.

#include "platform/apps/child_processes.h"

namespace zelmar::platform {

class LinuxChildProcesses final : public ChildProcesses {
public:
    Expected<std::shared_ptr<ChildProcess>, Error> launch(const ChildProcessLaunch& request) override;
};

} // namespace zelmar::platform
