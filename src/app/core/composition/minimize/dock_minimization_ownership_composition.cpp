#include "app/core/composition/minimize/dock_minimization_ownership_composition.h"

#include <unistd.h>

namespace zelmar::app {

DockMinimizationOwnership minimizationOwnership(const platform::Host& host) {
    std::filesystem::path folder = host.systemInfo->systemPath("/private/tmp");
    // A runtime folder is the user's own and private; a relative one is no folder at all.
    if (const std::optional<std::string> runtime = host.systemInfo->environment("XDG_RUNTIME_DIR");
        runtime && std::filesystem::path(*runtime).is_absolute()) {
        folder = *runtime;
    }
    return DockMinimizationOwnership::of(std::make_shared<DockMinimizationProcessLock>(
        host.fileSystem, DockMinimizationProcessLock::path(folder, ::getuid())));
}

} // namespace zelmar::app
