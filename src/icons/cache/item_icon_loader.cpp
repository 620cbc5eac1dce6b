/*
 * Finds the picture for one icon source and decodes it for a pixel size. An application goes
 * through its Info.plist to a few candidate files, and the first one that decodes wins; artwork is
 * a single read and decode. Failures never throw here: they leave the result's image empty, and
 * missing services do the same.
 */
#include "icons/cache/item_icon_loader.h"

#include <vector>

#include "platform/files/bundles.h"
#include "platform/system/image_codec.h"

namespace zelmar {
namespace {

constexpr std::size_t kLargestIconFile = 16 * 1024 * 1024;

// The icon file names an Info.plist's icon key may mean: as given, or with the usual extensions.
std::vector<std::string> iconFileCandidates(const std::string& name) {
    // A name with a dot is tried as it stands. "AppIcon" gives "AppIcon.icns", "AppIcon.png" and
    // then "AppIcon", in that order.
    if (name.find('.') != std::string::npos) {
        return {name};
    }
    return {name + ".icns", name + ".png", name};
}

// The icon key is the bundle's own text: only a plain file name stays inside its resources.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

IconLookupResult lookUpApplicationIcon(const ItemIconCacheServices& services, const Url& bundleURL, int pixelDimension,
                                       const FailedIconFiles& knownFailures) {
    IconLookupResult result;
    if (!services.bundles || !services.fileSystem || !services.imageCodec) {
        return result;
    }
    const std::optional<platform::Bundle> bundle = services.bundles->open(bundleURL);
    const PlistValue* iconFile = bundle ? bundle->infoValue("CFBundleIconFile") : nullptr;
    const std::string* iconName = iconFile ? iconFile->asString() : nullptr;
    if (!iconName || !isPlainFileName(*iconName)) {
        return result;
    }
    for (const std::string& name : iconFileCandidates(*iconName)) {
        const std::string path = bundleURL.path() + "/Contents/Resources/" + name;
        const Expected<platform::FileStatus, Error> status =
            services.fileSystem->stat(path, platform::StatLinks::follow);
        // A file that cannot be examined, or below cannot be read, is not recorded as failed, so
        // the next lookup tries it again. Only a failed decode is remembered.
        if (!status) {
            continue;
        }
        // Taken before the read. If the file is replaced in between, the recorded identity is the
        // old one and the next lookup does not pass over the new file.
        const IconFileIdentity identity = IconFileIdentity::of(*status);
        if (const auto known = knownFailures.find(path); known != knownFailures.end() && known->second == identity) {
            continue;
        }
        const Expected<Bytes, Error> bytes = services.fileSystem->readFile(path, kLargestIconFile);
        if (!bytes) {
            continue;
        }
        Expected<Image, Error> image = services.imageCodec->decodeIcon(*bytes, pixelDimension);
        if (image) {
            result.image = std::move(*image);
            return result;
        }
        // Holds new failures only: known ones that were passed over are not repeated, so a caller
        // replacing its record with this one would forget them.
        result.failedFiles.insert_or_assign(path, identity);
    }
    return result;
}

} // namespace

IconFileIdentity IconFileIdentity::of(const platform::FileStatus& status) {
    return {status.device, status.inode, status.size, status.modification, status.change};
}

IconLookupResult lookUpIcon(const ItemIconCacheServices& services, const ItemIconSource& source, int pixelDimension,
                            const FailedIconFiles& knownFailures) {
    if (const auto* application = std::get_if<ApplicationIconSource>(&source)) {
        return lookUpApplicationIcon(services, application->bundleURL, pixelDimension, knownFailures);
    }
    IconLookupResult result;
    if (!services.readArtwork || !services.imageCodec) {
        return result;
    }
    // The variant has two alternatives and the application was handled above, so std::get finds
    // the artwork.
    if (const std::optional<Bytes> bytes = services.readArtwork(artworkFileName(std::get<ItemArtwork>(source)))) {
        if (Expected<Image, Error> image = services.imageCodec->decodeIcon(*bytes, pixelDimension)) {
            result.image = std::move(*image);
        }
    }
    return result;
}

} // namespace zelmar
