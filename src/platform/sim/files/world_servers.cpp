/*
 * Plays network mounts from scripts on the World's clock. `start` copies the script for the URL
 * into a request and schedules its end; the timer and `cancel` both work through `requests_`,
 * where a missing ID means the request is over. The volume is mounted only when the timer fires,
 * in `finalStatus`, so a name clash is judged at that moment.
 */
#include "platform/sim/files/world_servers.h"

#include "platform/sim/world.h"

#include <cerrno>

namespace zelmar::platform::sim {

// The key must equal the URL's `absoluteString()`. A later script replaces the earlier one, but
// requests under way keep their own copy.
void WorldServers::script(const std::string& url, ServerScript script) {
    scripts_[url] = std::move(script);
}

std::int32_t WorldServers::finalStatus(const ServerScript& script, bool forcesUI) {
    const bool mounts = script.outcome == ServerScript::Outcome::mount ||
                        (script.outcome == ServerScript::Outcome::requireFreshCredentials && forcesUI);
    if (!mounts) {
        return script.status;
    }
    auto mounted = world_.volumes().mount(script.volume);
    return mounted ? 0 : (mounted.error().is(ErrorDomain::posix, EEXIST) ? EEXIST : EIO);
}

NetworkMountStart WorldServers::start(const Url& url, const PlistDictionary& openOptions,
                                      NetworkMounts::Completion completion) {
    auto found = scripts_.find(url.absoluteString());
    // An unscripted URL still starts with status 0 and an ID; EHOSTUNREACH reaches the completion,
    // scheduled with zero delay.
    ServerScript script =
        found != scripts_.end()
            ? found->second
            : ServerScript{ServerScript::Outcome::fail, EHOSTUNREACH, false, Duration{0}, 0, false, {}};
    if (script.failsAtStart) {
        return NetworkMountStart{script.status, std::nullopt};
    }
    const PlistValue* uiOption = openOptions.find("UIOption");
    const bool forcesUI = uiOption != nullptr && uiOption->asString() != nullptr && *uiOption->asString() == "ForceUI";
    const NetworkMountRequest id = nextRequest_++;
    Request request{Timer(), script};
    if (script.outcome != ServerScript::Outcome::neverComplete) {
        request.timer =
            world_.clock().schedule(world_.clock().now() + script.delay, world_.mainExecutor(),
                                    world_.guarded([this, id, forcesUI, completion = std::move(completion)] {
                                        auto pending = requests_.find(id);
                                        if (pending == requests_.end()) {
                                            return;
                                        }
                                        // The script is copied out because erasing destroys it,
                                        // and the entry goes first so that the completion already
                                        // sees the request as ended.
                                        const ServerScript finished = pending->second.script;
                                        requests_.erase(pending);
                                        completion(finalStatus(finished, forcesUI));
                                    }));
    }
    requests_.emplace(id, std::move(request));
    return NetworkMountStart{0, id};
}

std::int32_t WorldServers::cancel(NetworkMountRequest request) {
    auto found = requests_.find(request);
    if (found == requests_.end()) {
        return ENOENT;
    }
    const std::int32_t status = found->second.script.cancelStatus;
    // An entry left here is still found by its timer, so the completion runs and the request
    // counts as outstanding until then.
    if (!found->second.script.completesAfterCancel) {
        requests_.erase(found);
    }
    return status;
}

} // namespace zelmar::platform::sim
