/*
 * Ends simulated processes and answers questions about them and about this program's own real
 * ones. A signal runs from kill into deliver, which looks for the process, then for a scripted
 * fault, and only then ends anything; kill logs the outcome. The const queries share one order of
 * sources: scripted failure, the World's facts, the real system for this program and its direct
 * children, and finally ESRCH.
 */
#include "platform/sim/apps/sim_process_control.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_processes.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>

namespace zelmar::platform::sim {

// Logging follows delivery because the entry carries the answer; a signal to an unknown pid is
// therefore logged too, with the error's code.
Expected<void, Error> SimProcessControl::kill(Pid pid, int signal) {
    Expected<void, Error> answer = deliver(pid, signal);
    world_.calls().record("ProcessControl", "kill", {std::to_string(pid), std::to_string(signal)},
                          answer ? "0" : std::to_string(answer.error().code));
    return answer;
}

Expected<void, Error> SimProcessControl::deliver(Pid pid, int signal) {
    // Existence is settled before the fault lookup, so a rule written for a pid that the World
    // lacks does not change its ESRCH.
    if (!world_.processes().exists(pid)) {
        return unexpected(Error::posix(ESRCH));
    }
    // Any fault kind other than fail ends here as success, before the signal has had an effect.
    if (auto fault = world_.faults().take("ProcessControl.kill", std::to_string(pid))) {
        if (fault->kind == FaultAction::Kind::fail) {
            return unexpected(fault->error);
        }
        return {};
    }
    // Plain processes exit through the process list directly, while the rest must quit through the
    // apps. Other signals match neither branch and fall through to success, so signal 0 works as
    // an existence probe.
    if ((signal == SIGKILL || signal == SIGTERM) && world_.processes().isPlain(pid)) {
        world_.processes().exit(pid);
    } else if (signal == SIGKILL || signal == SIGTERM) {
        // Compared before the quit, while the pid still names the running process.
        const bool dock = pid == world_.dock().pid();
        world_.apps().quit(pid);
        // launchd starts a new Dock a moment after the old one went, as a new process that reads
        // its domain again.
        if (dock) {
            world_.dock().runEnded();
            // The turn runs later, so it checks the pid again: if the Dock was already restarted,
            // say from 300 to 310, 310 no longer equals the captured 300 and no second relaunch
            // happens.
            world_.mainExecutor().post(world_.guarded([&world = world_, pid] {
                if (world.dock().pid() == pid) {
                    world.dock().relaunch();
                }
            }));
        }
    }
    return {};
}

// A rule of another kind is taken but ignored, and the query goes on to its normal answer.
std::optional<Error> SimProcessControl::fault(std::string_view operation, Pid pid) const {
    if (auto fault = world_.faults().take("ProcessControl." + std::string(operation), std::to_string(pid));
        fault && fault->kind == FaultAction::Kind::fail) {
        return fault->error;
    }
    return std::nullopt;
}

// Only direct children count, not grandchildren. A failed parent lookup means false, which callers
// turn into ESRCH.
bool SimProcessControl::isOwnProcess(Pid pid) const {
    const Pid self = ::getpid();
    if (pid == self) {
        return true;
    }
    const Expected<Pid, Error> parent = system_.parentProcess(pid);
    return parent && *parent == self;
}

// World facts come before the real system, so if a simulated pid equals a real one, the simulated
// process answers. The pid > 0 test keeps zero and negative values out of the system lookups.
Expected<ProcessStartTime, Error> SimProcessControl::startTime(Pid pid) const {
    if (std::optional<Error> failure = fault("startTime", pid)) {
        return unexpected(std::move(*failure));
    }
    if (const std::optional<WorldProcessFacts::Facts> facts = world_.apps().processFacts().facts(pid)) {
        return facts->startTime;
    }
    if (pid > 0 && isOwnProcess(pid)) {
        return system_.startTime(pid);
    }
    return unexpected(Error::posix(ESRCH));
}

Expected<std::string, Error> SimProcessControl::executablePath(Pid pid) const {
    if (std::optional<Error> failure = fault("executablePath", pid)) {
        return unexpected(std::move(*failure));
    }
    if (const std::optional<WorldProcessFacts::Facts> facts = world_.apps().processFacts().facts(pid)) {
        return facts->executablePath;
    }
    if (pid > 0 && isOwnProcess(pid)) {
        return system_.executablePath(pid);
    }
    return unexpected(Error::posix(ESRCH));
}

Expected<void, Error>
SimProcessControl::forEachMappedRegion(Pid pid, const std::function<bool(const MappedRegion&)>& visit) const {
    if (std::optional<Error> failure = fault("forEachMappedRegion", pid)) {
        return unexpected(std::move(*failure));
    }
    if (const std::optional<WorldProcessFacts::Facts> facts = world_.apps().processFacts().facts(pid)) {
        // A visitor that returns false stops the walk early, and the call still succeeds.
        for (const MappedRegion& region : facts->regions) {
            if (!visit(region)) {
                break;
            }
        }
        return {};
    }
    if (pid > 0 && isOwnProcess(pid)) {
        return system_.forEachMappedRegion(pid, visit);
    }
    return unexpected(Error::posix(ESRCH));
}

} // namespace zelmar::platform::sim
