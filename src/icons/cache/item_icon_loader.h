#pragma once

// lookUpIcon: what one icon lookup does on the work queue: an application's own icon file (found
// through its bundle's Info.plist) or one bundled artwork, read and decoded for a pixel size
// through the image codec's bounded icon decode. It blocks on the disk and on decoding, so it never
// runs on the main thread; it touches nothing but the services, which are safe from any thread.
//
// A file whose decode failed or was refused is reported with the identity it had (device, inode,
// size, modification and change times). Given back as a known failure, that file is passed over
// without being read while its identity stays the same; a changed file is read again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/async/executors/executor.h"
#include "foundation/bytes.h"
#include "foundation/image/image.h"
#include "icons/cache/item_icon_source.h"
#include "platform/files/file_system.h"

namespace zelmar {

namespace platform {
class Bundles;
class ImageCodec;
} // namespace platform

struct ItemIconCacheServices {
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::Bundles> bundles;
    std::shared_ptr<const platform::ImageCodec> imageCodec;
    // The bytes of one bundled artwork file; nothing when it cannot be read. Safe from any thread.
    std::function<std::optional<Bytes>(const std::string& fileName)> readArtwork;
    // Where icons are read and decoded, never the main thread, and where what was found is handed
    // back. Both outlive the cache.
    Executor* workQueue = nullptr;
    MainExecutor* mainExecutor = nullptr;
};

struct IconFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    platform::FileTime modification;
    platform::FileTime change;

    static IconFileIdentity of(const platform::FileStatus& status);
    bool operator==(const IconFileIdentity&) const = default;
};

// Icon files whose decode failed or was refused, by path.
using FailedIconFiles = std::map<std::string, IconFileIdentity>;

struct IconLookupResult {
    // Nothing when no icon could be read.
    std::optional<Image> image;
    // The files this lookup could not decode.
    FailedIconFiles failedFiles;
};

IconLookupResult lookUpIcon(const ItemIconCacheServices& services, const ItemIconSource& source, int pixelDimension,
                            const FailedIconFiles& knownFailures);

} // namespace zelmar
