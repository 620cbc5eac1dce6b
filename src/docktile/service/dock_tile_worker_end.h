#pragma once

// DockTileWorkerEnd: what the Dock-tile service knows of a worker once it ended, and the rule that
// tells from it whether the worker ended at its CPU bound. The service starts a worker with
// `cpuBound` seconds of processor time as its soft limit and one more as its hard one: the kernel
// sends SIGXCPU at the soft limit (its default action ends the worker) and, to a worker that caught
// or ignored it, SIGKILL at the hard one. The kernel kills by its own count of the worker's time,
// which can run ahead of the worker's clock by a tenth of a second and more (a process of many
// threads, a loaded machine), so the time the ended worker is told it used says only that it
// passed its soft limit, never how near it came to the hard one.

#include <cstdint>

namespace zelmar {

struct DockTileWorkerEnd {
    // The signal that ended it when `wasSignalled`, its exit status otherwise.
    std::int32_t status = 0;
    bool wasSignalled = false;
    // Whether the service sent it SIGKILL itself: at its memory bound, or on a termination.
    bool killedByService = false;
    // Whether the service's look at the worker's processor-time clock while it ran saw it reach
    // the soft limit.
    bool sawSoftCpuLimit = false;
    // The processor time the ended worker is told it used, in its threads and in the kernel for it:
    // the same clock the service looks at, read once more at the end.
    double processorSeconds = 0;
};

// Whether the worker ended at its CPU bound: by SIGXCPU, or by a SIGKILL the service did not send
// once its clock had reached the soft limit of `cpuBound` seconds.
bool endedAtCpuBound(const DockTileWorkerEnd& end, std::uint64_t cpuBound);

} // namespace zelmar
