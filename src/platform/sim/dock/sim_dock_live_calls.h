#pragma once

// SimDockLiveCalls: the DockLiveCalls facility of the simulated Mac, a view of WorldDockLive.
// Setter calls are logged as "DockLiveCalls.<name>" with their arguments and answered status.

#include "platform/dock/dock_live_calls.h"

namespace zelmar::platform::sim {

class World;

class SimDockLiveCalls final : public DockLiveCalls {
public:
    explicit SimDockLiveCalls(World& world) : world_(world) {}

    bool resolves(std::string_view name) override;
    float getTileSize() override;
    Status setTileSize(std::int32_t phase, float size) override;
    Status getOrientationAndPinning(std::int32_t* orientation, std::int32_t* pinning) override;
    Status setOrientationAndPinning(std::int32_t orientation, std::int32_t pinning) override;
    std::uint8_t getAutoHideEnabled() override;
    Status setAutoHideEnabled(std::uint8_t enabled) override;
    Status getEffect(std::int32_t* effect) override;
    Status setEffect(std::int32_t effect) override;
    Status copyPreferences(const std::vector<std::string>& keys, std::optional<PlistDictionary>* out,
                           const void* reserved) override;
    Status setPreferences(const PlistDictionary& preferences) override;

private:
    Status logged(std::string_view operation, std::vector<std::string> arguments, Status status);

    World& world_;
};

} // namespace zelmar::platform::sim
