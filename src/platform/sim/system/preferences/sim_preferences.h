#pragma once

// SimPreferences: the Preferences facility of the simulated Mac. It serves the World's preference
// files (WorldPreferences::store) and adds what a test needs around them: every call is logged
// ("Preferences.<operation>", the domain and key as arguments) and the faults
// "Preferences.synchronize", "Preferences.setValue" (drop) and "Preferences.suite" are honoured,
// matched by domain name.

#include "platform/system/preferences.h"

namespace zelmar::platform::sim {

class World;

class SimPreferences final : public Preferences {
public:
    explicit SimPreferences(World& world) : world_(world) {}

    std::shared_ptr<PreferenceDomain> domain(std::string_view name) override;
    std::shared_ptr<PreferenceDomain> suite(std::string_view name) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
