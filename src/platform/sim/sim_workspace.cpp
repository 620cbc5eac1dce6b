/*
 * Answers workspace calls from the World's fault rules and volumes, and from the real folder on
 * disk.
 */
#include "platform/sim/sim_workspace.h"

#include "platform/sim/world.h"
#include "platform/sim/world_volumes.h"

#include <filesystem>

namespace zelmar::platform::sim {

bool SimWorkspace::open(const Url& url) {
    const bool accepted = !world_.faults().take("Workspace.open", url.absoluteString());
    world_.calls().record("Workspace", "open", {url.absoluteString()}, accepted ? "true" : "false");
    return accepted;
}

Image SimWorkspace::iconForFile(const std::string& path) const {
    PremultipliedPixel color{255, 255, 255, 255};
    std::error_code status;
    // Volumes are tested first because a volume root is a folder too and would otherwise come out
    // blue.
    if (world_.volumes().volumeAt(Url::fileURL(path).standardized().path())) {
        color = {142, 142, 147, 255};
    } else if (std::filesystem::is_directory(path, status)) {
        // With an error code passed in, a missing or unreadable path gives false instead of
        // throwing, and the icon stays white.
        color = {64, 156, 255, 255};
    }
    return Image({32, 32}, {ImageRepresentation::filled(32, 32, color)->withSize({32, 32}),
                            ImageRepresentation::filled(64, 64, color)->withSize({32, 32})});
}

} // namespace zelmar::platform::sim
