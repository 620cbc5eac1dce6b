#include "docktile/service/dock_tile_worker_end.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zelmar {
namespace {

// The kernel's kill at the hard limit comes when the worker's clock may still be well short of it
// (0.13 s short was seen for a worker of eight threads): an end is told by the soft limit reached,
// whoever saw it, and by who sent the signal, never by how near the clock came to the hard limit.
TEST(DockTileWorkerEnd, AnEndAtTheCpuBoundIsToldByTheSoftLimitReachedAndWhoKilledIt) {
    const struct {
        const char* name;
        DockTileWorkerEnd end;
        std::uint64_t cpuBound;
        bool atBound;
    } cases[] = {
        {"SIGXCPU at the soft limit", {SIGXCPU, true, false, false, 1.0}, 1, true},
        {"the kernel's kill, seen near the soft limit", {SIGKILL, true, false, true, 2.0}, 1, true},
        {"the kernel's kill 0.13 s short of the hard limit, seen", {SIGKILL, true, false, true, 1.87}, 1, true},
        {"the kernel's kill 0.13 s short of the hard limit, unseen", {SIGKILL, true, false, false, 1.87}, 1, true},
        {"the kernel's kill 0.13 s short of a minute's hard limit", {SIGKILL, true, false, false, 60.87}, 60, true},
        {"killed by another before its soft limit", {SIGKILL, true, false, false, 0.02}, 1, false},
        {"killed by another just short of its soft limit", {SIGKILL, true, false, false, 59.99}, 60, false},
        {"killed at its memory bound past its soft limit", {SIGKILL, true, true, true, 1.87}, 1, false},
        {"terminated past its hard limit's time", {SIGKILL, true, true, true, 2.0}, 1, false},
        {"another signal past its soft limit", {SIGTERM, true, false, true, 1.5}, 1, false},
        {"an exit status that is SIGKILL's number", {SIGKILL, false, false, true, 1.87}, 1, false},
        {"an exit status that is SIGXCPU's number", {SIGXCPU, false, false, true, 1.87}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endedAtCpuBound(c.end, c.cpuBound), c.atBound);
    }
}

} // namespace
} // namespace zelmar
