#pragma once

// SimTrash: the Trash of the simulated Mac, the user's ".Trash" folder in the World's home.
// `recycle` moves each item there through the simulated Finder (a taken name is numbered), and
// answers on the main executor. An item that a fault rule on "Trash.recycle" (argument: the item's
// path) fails, or that cannot be moved, stays where it is and its error is the answer's (the first
// one); the others are moved, so a rule on one path gives a partial move, and a cancellation error
// in a rule is the user's cancel. Each call is logged with the paths and the error's description.

#include "platform/files/trash.h"

namespace zelmar::platform::sim {

class World;

class SimTrash final : public Trash {
public:
    explicit SimTrash(World& world) : world_(world) {}

    std::optional<Url> trashDirectory() const override;
    void recycle(std::vector<Url> urls, TrashRecycleCompletion completion) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
