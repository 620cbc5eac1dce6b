#pragma once

// The system artwork the icon cache draws the Trash from, over this system's facilities.
//
// - `loadSystemArtworkBundle` opens the bundle `name` ("CoreTypes.bundle", "Dock.app") of the
//   system's CoreServices folder. Without that folder it logs "Could not locate CoreServices for
//   artwork bundle %{public}s" with the name; when the bundle does not open (missing, or no
//   information property list) it logs "Could not load system artwork bundle %{public}s" with its
//   path. Both go to the "items" category at error level; it neither caches nor retries.
// - A bundle's resources are regular files of Contents/Resources; its image resource `name` is the
//   file "name.png", else "name.icns".
// - `readArtworkFile` reads an icon file as every outside icon file is read (icon_files.h) and
//   decodes it with the codec's bounded icon decode for the pixel size; nothing when either fails.
// Synchronous, safe from any thread.

#include "icons/cache/state/icon_cache_state.h"

#include "platform/files/bundles.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"
#include "platform/system/system_info.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

struct SystemArtworkFacilities {
    std::shared_ptr<const platform::SystemInfo> systemInfo;
    std::shared_ptr<const platform::Bundles> bundles;
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::ImageCodec> imageCodec;
};

std::optional<SystemArtworkBundle> loadSystemArtworkBundle(const std::string& name,
                                                           const SystemArtworkFacilities& facilities);
std::optional<Image> readArtworkFile(const Url& file, int pixelDimension, const SystemArtworkFacilities& facilities);

} // namespace zelmar
