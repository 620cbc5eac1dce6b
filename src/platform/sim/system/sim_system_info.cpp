/*
 * Forwards system queries and memory-pressure reports to the World, so a scenario's values reach
 * callers directly. Only the login home directory consults a fault rule.
 */
#include "platform/sim/system/sim_system_info.h"

#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

OSVersion SimSystemInfo::osVersion() const {
    return world_.osVersion();
}

BundleInfo SimSystemInfo::mainBundle() const {
    return world_.mainBundle();
}

Expected<std::filesystem::path, Error> SimSystemInfo::homeDirectory() const {
    return world_.homeDirectory();
}

// Gives the same folder as homeDirectory unless a fault is taken. A caller can thus see this
// lookup fail while homeDirectory still answers.
Expected<std::filesystem::path, Error> SimSystemInfo::loginHomeDirectory() const {
    if (const std::optional<FaultAction> fault = world_.faults().take("SystemInfo.loginHomeDirectory")) {
        return unexpected(fault->error);
    }
    return world_.homeDirectory();
}

Expected<std::string, Error> SimSystemInfo::userName() const {
    return world_.userName();
}

std::filesystem::path SimSystemInfo::preferencesFolder() const {
    return world_.prefs().folder();
}

// Callers pass a macOS path and get the host path that stands for it.
std::filesystem::path SimSystemInfo::systemPath(std::string_view macPath) const {
    return world_.hostPath(macPath);
}

std::optional<std::string> SimSystemInfo::environment(std::string_view name) const {
    return world_.environment(name);
}

Expected<Uuid, Error> SimSystemInfo::bootSessionUUID() const {
    return world_.bootSessionUUID();
}

// Returns the World's own signal, so its observers share one source.
Signal<MemoryPressureLevels>& SimMemoryPressure::reports() {
    return world_.memoryPressure();
}

} // namespace zelmar::platform::sim
