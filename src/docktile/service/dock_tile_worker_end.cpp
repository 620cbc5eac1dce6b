#include "docktile/service/dock_tile_worker_end.h"

#include <csignal>

namespace zelmar {

bool endedAtCpuBound(const DockTileWorkerEnd& end, std::uint64_t cpuBound) {
    if (!end.wasSignalled) {
        return false;
    }
    if (end.status == SIGXCPU) {
        return true;
    }
    // Past the soft limit only the kernel's kill at the hard one ends a worker by a SIGKILL the
    // service did not send, unless another process sends one in that second.
    const bool reachedSoftLimit = end.sawSoftCpuLimit || end.processorSeconds >= static_cast<double>(cpuBound);
    return end.status == SIGKILL && !end.killedByService && reachedSoftLimit;
}

} // namespace zelmar
