#pragma once

// SimProcessControl: signals to the simulated Mac's virtual processes; nothing ever reaches a real
// process of the machine the simulation runs on.
//
// - A World process (an application of WorldApps, or a plain process of WorldProcesses) exists;
//   every other process identifier answers ESRCH. A plain process ends at SIGKILL or SIGTERM.
// - SIGKILL and SIGTERM end the World process at once, as an exit that the workspace announces;
//   signal 0 and every other signal leave it running. The Dock's process comes back in a later
//   main-executor turn under a new pid (launchd restarts it), reading its domain again.
// - Faults (World faults, operation "ProcessControl.kill", argument the process identifier in
//   decimal): `fail(error)` answers the error and sends nothing (use a POSIX EPERM for a process
//   that may not be signalled); `drop()` answers success and sends nothing, as a process that
//   survives the signal.
// Calls are logged as "ProcessControl.kill" with the pid and the signal, and the answer ("0" or the
// error's code). `kill` is main thread only, as the World is.
//
// Inspection (start time, executable, mapped regions) reads the World's process facts
// (world_process_facts.h) and is safe from any thread. Every other process answers ESRCH, except
// this program's own process and its children, which are real and are read from the system
// (LinuxProcessControl). Faults: "ProcessControl.startTime", "ProcessControl.executablePath" and
// "ProcessControl.forEachMappedRegion" with the pid in decimal fail those calls.

#include "platform/apps/process_control.h"
#include "platform/linux/processes/linux_process_control.h"

namespace zelmar::platform::sim {

class World;

class SimProcessControl final : public ProcessControl {
public:
    explicit SimProcessControl(World& world) : world_(world) {}

    Expected<void, Error> kill(Pid pid, int signal) override;
    Expected<ProcessStartTime, Error> startTime(Pid pid) const override;
    Expected<std::string, Error> executablePath(Pid pid) const override;
    Expected<void, Error> forEachMappedRegion(Pid pid,
                                              const std::function<bool(const MappedRegion&)>& visit) const override;

private:
    Expected<void, Error> deliver(Pid pid, int signal);
    std::optional<Error> fault(std::string_view operation, Pid pid) const;
    bool isOwnProcess(Pid pid) const;

    World& world_;
    LinuxProcessControl system_;
};

} // namespace zelmar::platform::sim
