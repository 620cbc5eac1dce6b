#include "platform/sim/apps/sim_process_control.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <cerrno>
#include <csignal>
#include <string>

namespace zelmar::platform::sim {

Expected<void, Error> SimProcessControl::kill(Pid pid, int signal) {
    Expected<void, Error> answer = deliver(pid, signal);
    world_.calls().record("ProcessControl", "kill", {std::to_string(pid), std::to_string(signal)},
                          answer ? "0" : std::to_string(answer.error().code));
    return answer;
}

Expected<void, Error> SimProcessControl::deliver(Pid pid, int signal) {
    if (pid <= 0 || !world_.apps().process(pid)) {
        return unexpected(Error::posix(ESRCH));
    }
    if (auto fault = world_.faults().take("ProcessControl.kill", std::to_string(pid))) {
        if (fault->kind == FaultAction::Kind::fail) {
            return unexpected(fault->error);
        }
        return {};
    }
    if (signal == SIGKILL || signal == SIGTERM) {
        const bool dock = pid == world_.dock().pid();
        world_.apps().quit(pid);
        // launchd starts a new Dock a moment after the old one went, as a new process that reads
        // its domain again.
        if (dock) {
            world_.mainExecutor().post([&world = world_, pid] {
                if (world.dock().pid() == pid) {
                    world.dock().relaunch();
                }
            });
        }
    }
    return {};
}

} // namespace zelmar::platform::sim
