#pragma once

// ProcessTable: the system's list of processes, their short names, and watches of one process's
// forks, execs and exit (the kernel's process listing and naming, and a process event source).
//
// - `listAllPids(buffer)` and `listChildPids(pid, buffer)` write process identifiers into `buffer`
//   and answer how many processes there are, which may be more than the buffer holds (then only
//   the buffer is filled); an empty buffer only sizes. A refusal answers its errno.
// - `name(pid, buffer)` writes the process's short name as the kernel keeps it (raw bytes, not
//   always UTF-8, cut to the buffer) and answers its length; a process without a name answers 0.
//   A refusal answers its errno: ESRCH for a process that is gone, EPERM for one that may not be
//   inspected.
// - `watch(pid, registered, event)` delivers, on the main executor, `registered` once the watch is
//   in place and then `event` with the bits of `ProcessEvent` that fired since the last delivery.
//   Destroying the answered watch ends it: nothing is delivered once that returned, not even an
//   event already queued.
// Listing and naming are safe from any thread; watches are made and ended on the main thread.

#include "platform/identifiers.h"

#include "foundation/expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zelmar::platform {

// The bits of a process watch's events, as the system's process source names them.
namespace ProcessEvent {
inline constexpr std::uint32_t exit = 0x80000000;
inline constexpr std::uint32_t fork = 0x40000000;
inline constexpr std::uint32_t exec = 0x20000000;
} // namespace ProcessEvent

class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    virtual Expected<std::size_t, int> listAllPids(std::span<Pid> buffer) const = 0;
    virtual Expected<std::size_t, int> listChildPids(Pid pid, std::span<Pid> buffer) const = 0;
    virtual Expected<std::size_t, int> name(Pid pid, std::span<char> buffer) const = 0;
    virtual std::unique_ptr<ProcessWatch> watch(Pid pid, std::function<void()> registered,
                                                std::function<void(std::uint32_t events)> event) = 0;
};

} // namespace zelmar::platform
