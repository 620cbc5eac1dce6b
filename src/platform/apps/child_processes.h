#pragma once

// ChildProcesses: starting an outside program as a child of this one, with an argument vector and
// no shell, standard input from the null device and standard output and error into one pipe.
//
// - `launch` gives the started child, or the launch's error (a POSIX error: ENOENT for a missing
//   file, EACCES for one that may not be run).
// - A child started with `ownProcessGroup` leads a process group of its own, so that it and its
//   descendants can be signalled together.
// - The handlers run on a thread of the child's own, one at a time: `onReadable` whenever its output
//   is readable or at its end, `onTermination` once with the termination status when it has ended
//   (it is reaped then). A handler replaced or removed is never called again once the call that
//   replaced it returned, unless it was already running.
// - `readOutput` reads what is there without blocking: a count, 0 at the end, or an errno.
// Safe from any thread.

#include "platform/identifiers.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelmar::platform {

struct ChildProcessLaunch {
    std::string executable;
    std::vector<std::string> arguments;
    bool ownProcessGroup = true;
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    virtual Pid processIdentifier() const = 0;
    // The child's process group, while it runs.
    virtual std::optional<Pid> processGroup() const = 0;
    virtual bool isRunning() const = 0;
    // SIGTERM to the child alone.
    virtual void terminate() = 0;
    // `signal` to the child or to its whole group; 0 or the errno of the refusal.
    virtual int signalProcess(int signal) = 0;
    virtual int signalGroup(Pid group, int signal) = 0;

    virtual void setReadabilityHandler(std::function<void()> onReadable) = 0;
    virtual void setTerminationHandler(std::function<void(std::int32_t status)> onTermination) = 0;
    virtual Expected<std::size_t, int> readOutput(std::span<std::uint8_t> buffer) = 0;
    // Closes this process's end of the output pipe; 0 or the close's errno.
    virtual int closeOutput() = 0;
};

class ChildProcesses {
public:
    virtual ~ChildProcesses() = default;
    virtual Expected<std::shared_ptr<ChildProcess>, Error> launch(const ChildProcessLaunch& request) = 0;
};

} // namespace zelmar::platform
