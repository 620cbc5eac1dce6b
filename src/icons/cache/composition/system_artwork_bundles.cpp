/*
 * Turns the name of a bundle under CoreServices into its URL and two lookups, one for a resource's
 * file and one for its decoded image. The bundle is opened just to prove that it opens; the
 * lookups build resource paths from its URL and test the disk again on every call. They carry
 * their own copies of the shared facilities, so they stay usable after the call that made them
 * returns.
 */
#include "icons/cache/composition/system_artwork_bundles.h"

#include "icons/sources/icon_files.h"

#include "foundation/logging/loggers.h"

#include <sys/stat.h>

namespace zelmar {

namespace {

std::optional<Url> resourceFile(const SystemArtworkFacilities& facilities, const Url& bundle, const std::string& name,
                                const std::string& extension) {
    const std::string path = bundle.path() + "/Contents/Resources/" + name + "." + extension;
    // Links are followed, so a link to a regular file counts, while a directory of that name or a
    // broken link gives nothing.
    const Expected<platform::FileStatus, Error> status = facilities.fileSystem->stat(path, platform::StatLinks::follow);
    if (!status || !S_ISREG(status->mode)) {
        return std::nullopt;
    }
    return Url::fileURL(path);
}

} // namespace

std::optional<Image> readArtworkFile(const Url& file, int pixelDimension, const SystemArtworkFacilities& facilities) {
    const Expected<Bytes, Error> bytes = readIconFile(*facilities.fileSystem, file.path());
    if (!bytes) {
        return std::nullopt;
    }
    Expected<Image, Error> image = facilities.imageCodec->decodeIcon(*bytes, pixelDimension);
    return image && image->isValid() ? std::optional(std::move(*image)) : std::nullopt;
}

std::optional<SystemArtworkBundle> loadSystemArtworkBundle(const std::string& name,
                                                           const SystemArtworkFacilities& facilities) {
    // Null system info gives an empty path, which takes the same logged exit as a CoreServices
    // folder that was not found.
    const std::filesystem::path coreServices = facilities.systemInfo
                                                   ? facilities.systemInfo->systemPath("/System/Library/CoreServices")
                                                   : std::filesystem::path();
    if (coreServices.empty()) {
        Loggers::items.error("Could not locate CoreServices for artwork bundle %{public}s", name);
        return std::nullopt;
    }
    const Url url = Url::fileURL((coreServices / name).string(), DirectoryHint::isDirectory);
    if (!facilities.bundles || !facilities.bundles->open(url)) {
        Loggers::items.error("Could not load system artwork bundle %{public}s", url.path());
        return std::nullopt;
    }
    SystemArtworkBundle bundle{url, {}, {}};
    bundle.urlForResource = [facilities, url](const std::string& resource, const std::string& extension) {
        return resourceFile(facilities, url, resource, extension);
    };
    bundle.imageResource = [facilities, url](const std::string& resource, int pixels) -> std::optional<Image> {
        for (const char* extension : {"png", "icns"}) {
            // The first file that exists decides: when a PNG is there but does not decode, the
            // answer is nothing and the icns is not tried.
            if (const std::optional<Url> file = resourceFile(facilities, url, resource, extension)) {
                return readArtworkFile(*file, pixels, facilities);
            }
        }
        return std::nullopt;
    };
    return bundle;
}

} // namespace zelmar
