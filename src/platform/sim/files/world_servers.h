#pragma once

// WorldServers: the network file servers the simulated Mac can reach, scripted per share URL, and
// the mount requests made to them (the NetworkMounts facility is a view of this area).
//
//     world.servers().script("smb://server/Share", {.outcome = ServerScript::Outcome::mount,
//                                                    .delay = std::chrono::seconds(2),
//                                                    .volume = {.name = "Share", .fsType = "smbfs"}});
//
// - `mount`: after `delay` on the World's clock the volume is mounted (WorldVolumes) and the
//   request completes with 0, or with EEXIST when a volume of that name is mounted already.
// - `fail`: after `delay` the request completes with `status`; with `failsAtStart` the start
//   itself answers `status` and nothing is under way.
// - `requireFreshCredentials`: tries without "UIOption" "ForceUI" fail with `status`; a try that
//   forces the authentication window mounts.
// - `neverComplete`: the request stays outstanding until it is cancelled.
// Cancelling answers `cancelStatus` and, unless `completesAfterCancel`, drops the completion.
// A share that is not scripted fails with EHOSTUNREACH. Completions run on the main executor.
// Main thread only.

#include "platform/files/network_mounts.h"
#include "platform/sim/files/world_volumes.h"

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <map>
#include <string>

namespace zelmar::platform::sim {

class World;

struct ServerScript {
    enum class Outcome { mount, fail, requireFreshCredentials, neverComplete };
    Outcome outcome = Outcome::mount;
    std::int32_t status = 0;
    bool failsAtStart = false;
    Duration delay{0};
    std::int32_t cancelStatus = 0;
    bool completesAfterCancel = false;
    SimVolume volume = {};
};

class WorldServers {
public:
    explicit WorldServers(World& world) : world_(world) {}

    void script(const std::string& url, ServerScript script);

    NetworkMountStart start(const Url& url, const PlistDictionary& openOptions, NetworkMounts::Completion completion);
    std::int32_t cancel(NetworkMountRequest request);
    // Requests started and neither completed nor cancelled.
    std::size_t outstandingCount() const { return requests_.size(); }

private:
    struct Request {
        Timer timer;
        ServerScript script;
    };
    std::int32_t finalStatus(const ServerScript& script, bool forcesUI);

    World& world_;
    std::map<std::string, ServerScript> scripts_;
    std::map<NetworkMountRequest, Request> requests_;
    NetworkMountRequest nextRequest_ = 1;
};

} // namespace zelmar::platform::sim
