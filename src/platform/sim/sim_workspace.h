#pragma once

// SimWorkspace: the workspace of the simulated Mac. `open` accepts every URL unless a fault rule
// on "Workspace.open" (argument: the URL's text) refuses it; opens are logged. Icons are drawn
// plainly: a grey disk for volume roots, blue for folders, white for other files, each at 32 and
// 64 pixels for 32 points.

#include "platform/workspace.h"

namespace zelmar::platform::sim {

class World;

class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(World& world) : world_(world) {}

    bool open(const Url& url) override;
    Image iconForFile(const std::string& path) const override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
