#pragma once

// SimPermissions: the Permissions facility of the simulated Mac: Accessibility is the World's
// trust, Screen Recording its window server's capture permission.

#include "platform/system/permissions.h"

namespace zelmar::platform::sim {

class World;

class SimPermissions final : public Permissions {
public:
    explicit SimPermissions(World& world) : world_(world) {}

    bool isAccessibilityTrusted() const override;
    bool preflightScreenCapture() const override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
