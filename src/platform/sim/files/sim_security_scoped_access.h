#pragma once

// SimSecurityScopedAccess: security-scoped access on the simulated Mac. Access is granted unless a
// fault rule on "SecurityScopedAccess.start" (argument: the path) denies it; every call is counted
// in the World's access counts (World::accessCounts) and logged. A lease given back after the World
// is gone (a task dropped at teardown) is not counted.

#include "platform/files/security_scoped_access.h"

#include <memory>

namespace zelmar::platform::sim {

class World;

class SimSecurityScopedAccess final : public SecurityScopedAccess {
public:
    explicit SimSecurityScopedAccess(World& world);

    bool start(const Url& url) override;
    void stop(const Url& url) override;

private:
    World& world_;
    std::weak_ptr<bool> alive_;
};

} // namespace zelmar::platform::sim
