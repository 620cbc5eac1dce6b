#pragma once

// WorldProcessFacts: what each virtual process of the simulated Mac is, as an inspection of it
// reads: its start time, the executable it runs and the files mapped into its memory. WorldApps
// keeps it in step with its launches and quits; tests map files into a process (a program run
// under Wine maps its ".exe"). Safe from any thread, because inspections run on work queues.

#include "platform/apps/process_control.h"
#include "platform/identifiers.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class WorldProcessFacts {
public:
    struct Facts {
        ProcessStartTime startTime;
        std::string executablePath;
        // In address order, without gaps between them.
        std::vector<MappedRegion> regions;
    };

    void add(Pid pid, Facts facts);
    void remove(Pid pid);
    // The process takes another identifier; the facts of any process under that one go.
    void move(Pid from, Pid to);
    // Maps `path` (a host path; empty for anonymous memory) after the process's last region;
    // false when no such process is known.
    bool map(Pid pid, const std::string& path, std::uint64_t size = 0x10000);

    std::optional<Facts> facts(Pid pid) const;

private:
    mutable std::mutex mutex_;
    std::map<Pid, Facts> processes_;
};

} // namespace zelmar::platform::sim
