#pragma once

// locateDockTilePlugIn: the Dock-tile plug-in bundle an application declares under
// "NSDockTilePlugIn", when it lies inside the application's own bundle: first in its built-in
// plug-ins folder (Contents/PlugIns), then in its resources folder (Contents/Resources). Every
// refusal answers nothing; only a plug-in whose resolved path leaves the application bundle is
// logged. The lookup reads the disk; safe from any thread.

#include "foundation/url.h"

#include <optional>

namespace zelmar {

std::optional<Url> locateDockTilePlugIn(const Url& applicationURL);

// The path with symbolic links resolved as far as it exists, then standardized.
std::string resolvedStandardizedPath(const std::string& path);

} // namespace zelmar
