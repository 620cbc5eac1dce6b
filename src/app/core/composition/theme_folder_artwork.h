#pragma once

// The folder artwork of the icon caches on Linux: the bundled artwork, and where the bundle lacks
// its folder images ("folder.png", "folder-full.png"), the desktop icon theme's "folder" and
// "folder-open" icons in their place. The theme is asked once, as this is made, on the main thread
// (Qt draws theme icons only there); the result is safe from any thread.

#include "foundation/bytes.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar::app {

using ArtworkFiles = std::function<std::optional<Bytes>(const std::string& fileName)>;
// A theme icon by name, as PNG bytes; none when the theme has no such icon.
using ThemeIcons = std::function<std::optional<Bytes>(const std::string& iconName)>;

ArtworkFiles withThemeFolderArtwork(ArtworkFiles bundled, const ThemeIcons& theme);
// The current icon theme's icon at 256 pixels; none without a GUI application or such an icon.
std::optional<Bytes> themeIconPNG(const std::string& iconName);

} // namespace zelmar::app
