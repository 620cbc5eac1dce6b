/*
 * Passes mount starts and cancels on to the World's servers and logs each one with the status they
 * answered.
 */
#include "platform/sim/files/sim_network_mounts.h"

#include "platform/sim/files/world_servers.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

NetworkMountStart SimNetworkMounts::start(const Url& url, const PlistDictionary& openOptions, Completion completion) {
    // Called before logging because the log entry needs the status; `completion` is moved away
    // here and cannot be used below.
    const NetworkMountStart started = world_.servers().start(url, openOptions, std::move(completion));
    std::vector<std::string> arguments = {url.absoluteString()};
    // The URL stays the first argument, and each option follows it as "key=value".
    for (const auto& [key, value] : openOptions) {
        arguments.push_back(key + "=" + value.summary());
    }
    world_.calls().record("NetworkMounts", "start", std::move(arguments), std::to_string(started.status));
    return started;
}

std::int32_t SimNetworkMounts::cancel(NetworkMountRequest request) {
    const std::int32_t status = world_.servers().cancel(request);
    world_.calls().record("NetworkMounts", "cancel", {std::to_string(request)}, std::to_string(status));
    return status;
}

} // namespace zelmar::platform::sim
