#pragma once

// The one place that starts the Icon Composer exporter: `runIconComposerProcess` runs one command
// as a child in a process group of its own (argument vector, no shell, input from the null device,
// output and errors into one pipe), captures the last 64 KiB of what it writes, and gives its exit
// status with that text, whatever the status (a non-zero one is logged). When the time-out passes,
// the calling task is cancelled or a read fails, the command is asked to terminate and half a second
// later it is killed, with its whole group when it leads one; only then does the call give the
// failure, so that no exporter outlives the call.
//
// - A time-out not above zero fails with `timedOut` at once; a task cancelled before the call
//   throws CancellationError without starting anything or logging.
// - Cancellation is thrown as CancellationError; every other failure is the Error given.
// - `waitForTimeout` waits out the time-out (the program sleeps on the continuous clock); the kill
//   step sleeps on `clock`. Both timers are tasks on `timers`, apart from the caller's.

#include "platform/apps/child_processes.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelmar {

struct IconComposerProcessResult {
    std::int32_t exitStatus = 0;
    // Output and errors interleaved, at most the last 65,536 bytes, invalid UTF-8 replaced.
    std::string output;

    bool operator==(const IconComposerProcessResult&) const = default;
};

namespace IconComposerProcessError {
inline constexpr std::string_view domain = "ZelmarVek.IconComposerProcessError";
inline constexpr std::int64_t timedOut = 0;
Error timedOutError();
} // namespace IconComposerProcessError

struct IconComposerProcessEnvironment {
    platform::ChildProcesses* processes = nullptr;
    Executor* timers = nullptr;
    Clock* clock = nullptr;
};

inline constexpr std::size_t kIconComposerOutputLimit = 65536;
inline constexpr Duration kIconComposerDefaultTimeout = std::chrono::seconds(30);
inline constexpr Duration kIconComposerKillGrace = std::chrono::milliseconds(500);

Task<Expected<IconComposerProcessResult, Error>>
runIconComposerProcess(IconComposerProcessEnvironment environment, Url executableURL,
                       std::vector<std::string> arguments, Duration timeout,
                       std::function<Task<void>(Duration)> waitForTimeout);

// The same with the 30-second time-out, waited out on the environment's continuous clock.
Task<Expected<IconComposerProcessResult, Error>> runWithDefaultTimeout(IconComposerProcessEnvironment environment,
                                                                       Url executableURL,
                                                                       std::vector<std::string> arguments);

} // namespace zelmar
