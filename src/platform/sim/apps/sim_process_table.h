#pragma once

// SimProcessTable: the simulated Mac's process table (WorldProcesses) as the kernel's listing,
// naming and process events answer it.
//
// - Listings answer the World's processes in ascending pid order; names are the raw bytes the
//   World keeps, cut to the buffer less one byte for the NUL, as the kernel cuts them.
// - Faults (World faults, argument the pid in decimal, or "0" for the whole list):
//   "ProcessTable.listAllPids" and "ProcessTable.listChildPids" fail with the error's code;
//   "ProcessTable.grow" with argument "0" makes the next listing answer 64 processes more than it
//   lists, as a table that grew between the sizing call and the listing.
// Main thread only, as the World is.

#include "platform/apps/process_table.h"

namespace zelmar::platform::sim {

class World;

class SimProcessTable final : public ProcessTable {
public:
    explicit SimProcessTable(World& world) : world_(world) {}

    Expected<std::size_t, int> listAllPids(std::span<Pid> buffer) const override;
    Expected<std::size_t, int> listChildPids(Pid pid, std::span<Pid> buffer) const override;
    Expected<std::size_t, int> name(Pid pid, std::span<char> buffer) const override;
    std::unique_ptr<ProcessWatch> watch(Pid pid, std::function<void()> registered,
                                        std::function<void(std::uint32_t events)> event) override;

private:
    Expected<std::size_t, int> answer(std::string_view operation, Pid pid, const std::vector<Pid>& pids,
                                      std::span<Pid> buffer) const;

    World& world_;
};

} // namespace zelmar::platform::sim
