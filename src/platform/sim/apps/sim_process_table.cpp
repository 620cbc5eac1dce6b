/*
 * Serves process listings, names and watches from the World's process list. Both listings go
 * through answer, which fills what fits but returns the full count, so a caller can size with an
 * empty buffer and then list.
 */
#include "platform/sim/apps/sim_process_table.h"

#include "platform/sim/apps/world_processes.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zelmar::platform::sim {
namespace {

// What a table that grew between sizing and listing answers more.
constexpr std::size_t kGrowth = 64;

} // namespace

Expected<std::size_t, int> SimProcessTable::listAllPids(std::span<Pid> buffer) const {
    return answer("listAllPids", 0, world_.processes().all(), buffer);
}

Expected<std::size_t, int> SimProcessTable::listChildPids(Pid pid, std::span<Pid> buffer) const {
    return answer("listChildPids", pid, world_.processes().children(pid), buffer);
}

Expected<std::size_t, int> SimProcessTable::answer(std::string_view operation, Pid pid, const std::vector<Pid>& pids,
                                                   std::span<Pid> buffer) const {
    // Checked before copying, so a failed listing leaves the buffer untouched.
    if (auto fault = world_.faults().take("ProcessTable." + std::string(operation), std::to_string(pid))) {
        return unexpected(fault->error.code);
    }
    // With five pids and room for three, three are written and five is returned.
    const std::size_t written = std::min(buffer.size(), pids.size());
    std::copy_n(pids.begin(), written, buffer.begin());
    std::size_t count = pids.size();
    // The empty-buffer test comes first, so a sizing call does not take the growth rule. With ten
    // pids the listing then returns 74, though at most ten entries were written.
    if (!buffer.empty() && world_.faults().take("ProcessTable.grow", "0")) {
        count += kGrowth;
    }
    return count;
}

Expected<std::size_t, int> SimProcessTable::name(Pid pid, std::span<char> buffer) const {
    const Expected<std::string, int> name = world_.processes().name(pid);
    if (!name) {
        return unexpected(name.error());
    }
    if (buffer.empty()) {
        return std::size_t{0};
    }
    // One byte is held back for the NUL: "Finder" in a buffer of four becomes "Fin" and returns 3.
    // The empty buffer has already returned, otherwise size() - 1 would wrap around.
    const std::size_t length = std::min(name->size(), buffer.size() - 1);
    std::memcpy(buffer.data(), name->data(), length);
    buffer[length] = '\0';
    return length;
}

std::unique_ptr<ProcessWatch> SimProcessTable::watch(Pid pid, std::function<void()> registered,
                                                     std::function<void(std::uint32_t events)> event) {
    return world_.processes().watch(pid, std::move(registered), std::move(event));
}

} // namespace zelmar::platform::sim
