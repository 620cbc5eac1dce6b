#pragma once

// SimSystemInfo: the SystemInfo facility of the simulated Mac. The OS version, user, home and
// environment are the World's; macOS paths map into the World's root; the preferences folder is
// the World's. Calls are not logged. SimMemoryPressure gives the World's memory-pressure reports.

#include "platform/system/system_info.h"

namespace zelmar::platform::sim {

class World;

class SimSystemInfo final : public SystemInfo {
public:
    explicit SimSystemInfo(World& world) : world_(world) {}

    OSVersion osVersion() const override;
    BundleInfo mainBundle() const override;
    Expected<std::filesystem::path, Error> homeDirectory() const override;
    Expected<std::string, Error> userName() const override;
    // Fault "SystemInfo.loginHomeDirectory".
    Expected<std::filesystem::path, Error> loginHomeDirectory() const override;
    std::filesystem::path preferencesFolder() const override;
    std::filesystem::path systemPath(std::string_view macPath) const override;
    std::optional<std::string> environment(std::string_view name) const override;
    Expected<Uuid, Error> bootSessionUUID() const override;

private:
    World& world_;
};

// The World's memory pressure (World::pressure).
class SimMemoryPressure final : public MemoryPressure {
public:
    explicit SimMemoryPressure(World& world) : world_(world) {}

    Signal<MemoryPressureLevels>& reports() override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
