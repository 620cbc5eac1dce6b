/*
 * Answers the Trash facility by moving items into the World's trash folder. `recycle` handles one
 * URL after another, asking the fault rules before the simulated Finder, then logs the call and
 * posts the completion with the moved pairs and an optional error, so the caller hears back only
 * through the main executor.
 */
#include "platform/sim/files/sim_trash.h"

#include "platform/sim/files/world_finder.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::optional<Url> SimTrash::trashDirectory() const {
    return Url::fileURL(world_.trashFolder().string(), DirectoryHint::isDirectory);
}

void SimTrash::recycle(std::vector<Url> urls, TrashRecycleCompletion completion) {
    std::vector<std::pair<Url, Url>> moved;
    std::optional<Error> error;
    std::vector<std::string> paths;
    for (const Url& url : urls) {
        paths.push_back(url.path());
        Expected<std::filesystem::path, Error> trashed = [&]() -> Expected<std::filesystem::path, Error> {
            if (std::optional<FaultAction> fault = world_.faults().take("Trash.recycle", url.path())) {
                return unexpected(std::move(fault->error));
            }
            return world_.finder().moveToTrash(url.path());
        }();
        if (trashed) {
            moved.emplace_back(url, Url::fileURL(trashed->string()));
        } else if (!error) {
            error = std::move(trashed).error();
        }
    }
    // Logging comes before the post because the lambda's captures move `error` out, and the
    // description is read from it here.
    world_.calls().record("Trash", "recycle", std::move(paths), error ? error->description : std::string());
    world_.mainExecutor().post(
        world_.guarded([completion = std::move(completion), moved = std::move(moved),
                        error = std::move(error)]() mutable { completion(std::move(moved), std::move(error)); }));
}

} // namespace zelmar::platform::sim
