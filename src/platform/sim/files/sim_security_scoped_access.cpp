/*
 * Answers access requests from the World's fault rules and records both ends of each access.
 */
#include "platform/sim/files/sim_security_scoped_access.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

SimSecurityScopedAccess::SimSecurityScopedAccess(World& world) : world_(world), alive_(world.lifetime()) {}

bool SimSecurityScopedAccess::start(const Url& url) {
    // The presence of a matching rule is what denies access; its kind and error are not looked at.
    const bool granted = !world_.faults().take("SecurityScopedAccess.start", url.path());
    world_.accessCounts().recordStart(url, granted);
    world_.calls().record("SecurityScopedAccess", "start", {url.path()}, granted ? "true" : "false");
    return granted;
}

void SimSecurityScopedAccess::stop(const Url& url) {
    // Must come before any use of `world_`, a reference that dangles once the World is gone.
    if (alive_.expired()) {
        return;
    }
    world_.accessCounts().recordStop(url);
    world_.calls().record("SecurityScopedAccess", "stop", {url.path()});
}

} // namespace zelmar::platform::sim
