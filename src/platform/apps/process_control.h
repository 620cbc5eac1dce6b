#pragma once

// ProcessControl: signals to processes by process identifier.
//
// - `kill(pid, signal)` sends one signal and answers success, or the POSIX error of the refusal:
//   ESRCH when no such process exists, EPERM when it exists but may not be signalled. Signal 0
//   sends nothing and only asks, so "alive" is success or EPERM.
// - Callers refuse process identifiers not greater than 0 themselves: on a real system those name
//   process groups, and a facility is not asked to tell the difference.
// Safe from any thread.

#include "platform/identifiers.h"

#include "foundation/error.h"
#include "foundation/expected.h"

namespace zelmar::platform {

class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    virtual Expected<void, Error> kill(Pid pid, int signal) = 0;
};

} // namespace zelmar::platform
