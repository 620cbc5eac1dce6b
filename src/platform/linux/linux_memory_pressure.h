#pragma once

// LinuxMemoryPressure: the kernel's pressure stall information for memory (PSI) as MemoryPressure
// reports. Two triggers on /proc/pressure/memory: warning when some tasks wait for memory 15% of a
// two-second window, critical when all of them do. A descriptor poller's thread (the one given,
// else one of its own) waits for their events (POLLPRI) and reports each change of level to the
// main executor; while the level is raised, a quiet stretch with no event (a timer descriptor in
// the same wait) reports normal again.
//
// - The windows are two seconds long: the kernel takes only multiples of that from a process
//   without privileges.
// - Where the file is missing or takes no trigger (no PSI in the kernel, a sandbox), nothing is
//   reported: one error line says why, and the program runs on without.
// - The watch posts to the main executor and reads the facility's descriptors, so it must not
//   outlive either: `stop()` ends it and waits for a pass that runs, and the destructor stops it
//   too. The owner
//   that knows when the main executor goes (the program's host) stops it then, whoever still
//   holds the facility. Reports posted before a stop are dropped when they run.
// - Main thread only, construction, stop and destruction included: a report's emission runs
//   there, and a destruction elsewhere could free the signal under it.

#include "platform/system/system_info.h"

#include "foundation/async/executors/descriptor_poller.h"
#include "foundation/async/executors/executor.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

// What the triggers' events mean: critical while its trigger fires, else warning while that one
// does, and normal after a quiet stretch. Each answer is the report to make, none when the level
// stays.
class MemoryPressureLevelTracker {
public:
    std::optional<MemoryPressureLevels> events(bool warning, bool critical);
    std::optional<MemoryPressureLevels> quiet();
    bool isRaised() const { return level_ != MemoryPressureLevel::normal; }

private:
    std::optional<MemoryPressureLevels> become(MemoryPressureLevel level);

    MemoryPressureLevel level_ = MemoryPressureLevel::normal;
};

struct LinuxMemoryPressureOptions {
    std::filesystem::path file = "/proc/pressure/memory";
    std::string warningTrigger = "some 300000 2000000";
    std::string criticalTrigger = "full 300000 2000000";
    // Two windows without an event.
    std::chrono::milliseconds quietStretch{4000};
};

class LinuxMemoryPressure final : public MemoryPressure {
public:
    explicit LinuxMemoryPressure(MainExecutor& mainExecutor, LinuxMemoryPressureOptions options = {},
                                 std::shared_ptr<DescriptorPoller> poller = nullptr);
    ~LinuxMemoryPressure() override;
    LinuxMemoryPressure(const LinuxMemoryPressure&) = delete;
    LinuxMemoryPressure& operator=(const LinuxMemoryPressure&) = delete;

    Signal<MemoryPressureLevels>& reports() override { return reports_; }
    // Whether the triggers are set and watched.
    bool isWatching() const;
    // Ends the watch and waits for a pass of it that runs, and lets go of the poller; nothing is
    // reported from then on. Idempotent.
    void stop();

private:
    // One pass over what the wait found: the triggers' events, or the quiet stretch's end.
    void heard(const std::vector<std::uint32_t>& events);
    void armQuietStretch(bool raised);
    // Ends the watch, from main or from a pass of its own.
    void endWatch();
    void report(MemoryPressureLevels levels);

    MainExecutor& mainExecutor_;
    LinuxMemoryPressureOptions options_;
    Signal<MemoryPressureLevels> reports_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int warning_ = -1;
    int critical_ = -1;
    int quietTimer_ = -1;
    // The poller's thread only.
    MemoryPressureLevelTracker tracker_;
    std::shared_ptr<DescriptorPoller> poller_;
    mutable std::mutex watchMutex_;
    DescriptorPoller::Watch watch_;
};

} // namespace zelmar::platform::linux_host
