#pragma once

// locateDockTilePlugIn: the Dock-tile plug-in bundle an application declares under
// "NSDockTilePlugIn", when it lies inside the application's own bundle: first in its built-in
// plug-ins folder (Contents/PlugIns), then in its resources folder (Contents/Resources). Every
// refusal answers nothing; only a plug-in whose resolved path leaves the application bundle is
// logged. The lookup reads the disk; safe from any thread.

#include "foundation/url.h"

#include <optional>
#include <string>

namespace zelmar {

std::optional<Url> locateDockTilePlugIn(const Url& applicationURL);

// The executable of the plug-in bundle at `bundlePath`: its Info.plist's "CFBundleExecutable" (a
// name without "/") in Contents/MacOS, when that is a regular file; nothing otherwise.
std::optional<std::string> dockTilePlugInExecutable(const std::string& bundlePath);

// The path with symbolic links resolved as far as it exists, then standardized.
std::string resolvedStandardizedPath(const std::string& path);

} // namespace zelmar
