#pragma once

// SimNetworkMounts: NetworkMounts on the simulated Mac, a view of WorldServers. Starts and cancels
// are logged with the share URL and the open options.

#include "platform/files/network_mounts.h"

namespace zelmar::platform::sim {

class World;

class SimNetworkMounts final : public NetworkMounts {
public:
    explicit SimNetworkMounts(World& world) : world_(world) {}

    NetworkMountStart start(const Url& url, const PlistDictionary& openOptions, Completion completion) override;
    std::int32_t cancel(NetworkMountRequest request) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
