#pragma once

// ProcessControl: signals to processes, and what a process is, by process identifier.
//
// - `kill(pid, signal)` sends one signal and answers success, or the POSIX error of the refusal:
//   ESRCH when no such process exists, EPERM when it exists but may not be signalled. Signal 0
//   sends nothing and only asks, so "alive" is success or EPERM.
// - Callers refuse process identifiers not greater than 0 themselves: on a real system those name
//   process groups, and a facility is not asked to tell the difference.
// - `startTime` is when the process started, to the microsecond: a process identifier reused by a
//   later process answers another time, so two equal answers around some work mean the same
//   process was there throughout.
// - `executablePath` is the file the process runs, as the system names it.
// - `forEachMappedRegion` visits the process's memory regions in address order, each once, with
//   the file that backs it (empty for anonymous memory and the system's own regions), until the
//   visitor answers false. It answers the POSIX error that kept it from reading on; regions visited
//   before it stay visited. It never holds more than one region in memory, so a process with a
//   million regions costs time, not memory.
// Failures are POSIX errors (ESRCH for a process that is gone, EACCES for one that may not be
// inspected). Safe from any thread; the inspection calls may block on the system.

#include "platform/identifiers.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zelmar::platform {

struct ProcessStartTime {
    std::uint64_t seconds = 0;
    std::uint32_t microseconds = 0;

    bool operator==(const ProcessStartTime&) const = default;
};

struct MappedRegion {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    std::string path;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    virtual Expected<void, Error> kill(Pid pid, int signal) = 0;

    virtual Expected<ProcessStartTime, Error> startTime(Pid pid) const = 0;
    virtual Expected<std::string, Error> executablePath(Pid pid) const = 0;
    virtual Expected<void, Error> forEachMappedRegion(Pid pid,
                                                      const std::function<bool(const MappedRegion&)>& visit) const = 0;
};

} // namespace zelmar::platform
