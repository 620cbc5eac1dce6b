/*
 * Collects what is worth saving about a mounted volume: its identity, a bookmark for mounting it
 * again and its icon. inspectVolume starts a reference from the root's properties;
 * captureMountedVolume takes such a reference, adds the bookmark and hands it to retainVolumeIcon,
 * which turns to systemVolumeIconData when the volume's own icon file is of no use. Errors are not
 * passed on, so callers see only empty results or fields left as they were.
 */
#include "items/volumes/volume_capture.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cerrno>

namespace zelmar {

namespace {

// Volume icons are small; a larger file is not read.
constexpr std::size_t kMaxVolumeIconSize = 32 * 1024 * 1024;

Expected<Bytes, Error> readIconFile(const platform::FileSystem& files, const std::string& path) {
    Expected<Bytes, Error> contents = files.readFile(path, kMaxVolumeIconSize);
    if (contents) {
        return contents;
    }
    // The POSIX errors become Cocoa ones here. ENOENT matters most: it becomes the code by which
    // retainVolumeIcon tells a missing icon from a broken one.
    if (contents.error().is(ErrorDomain::posix, EFBIG)) {
        return unexpected(Error::cocoa(CocoaError::fileReadTooLarge, {}, path));
    }
    const std::int64_t code =
        contents.error().is(ErrorDomain::posix, ENOENT) ? CocoaError::fileReadNoSuchFile : CocoaError::fileReadUnknown;
    return unexpected(Error::cocoa(code, {}, path).withUnderlying(std::move(contents).error()));
}

bool isNoSuchFile(const Error& error) {
    return error.is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile);
}

} // namespace

std::optional<VolumeReference> inspectVolume(const Url& url, const platform::Volumes& volumes) {
    // Rebuilt from the path alone. Its last component also serves as the name when the volume
    // reports none, so /Volumes/Backup becomes "Backup".
    const Url fileURL = Url::fileURL(url.path());
    auto info = volumes.inspect(fileURL);
    if (!info) {
        Loggers::items.debug("Could not inspect volume at %{public}s: %{public}@", url.path(), info.error());
        return std::nullopt;
    }
    if (!info->isVolume) {
        return std::nullopt;
    }
    VolumeReference reference{info->localizedName.value_or(fileURL.lastPathComponent())};
    reference.uuid = info->uuid;
    if (info->remountURL) {
        reference.remountURLString = info->remountURL->absoluteString();
    }
    reference.isStartupDisk = info->isRootFileSystem;
    return reference;
}

// Works on its own copy of the reference. A failed bookmark does not stop the icon from being
// refreshed.
VolumeReference captureMountedVolume(const Url& url, VolumeReference reference, const VolumeCaptureServices& services) {
    auto bookmark = services.bookmarks->create(url, platform::kBookmarkCreationWithoutImplicitSecurityScope, true);
    if (bookmark) {
        reference.mountBookmark = std::move(*bookmark);
    } else {
        Loggers::items.error("Could not save mount bookmark for %{public}s: %{public}@", url.path(), bookmark.error());
    }
    retainVolumeIcon(url, reference, services);
    return reference;
}

void retainVolumeIcon(const Url& url, VolumeReference& reference, const VolumeCaptureServices& services) {
    const Url iconURL = url.appendingPathComponent(".VolumeIcon.icns");
    Expected<Bytes, Error> contents = readIconFile(*services.fileSystem, iconURL.path());
    // Having no icon file is normal, so it is not logged. The system icon replaces a stored one
    // here, unlike in the failure case at the end.
    if (!contents && isNoSuchFile(contents.error())) {
        if (auto systemIcon = systemVolumeIconData(url, *services.workspace, *services.codec)) {
            reference.iconData = std::move(*systemIcon);
        }
        return;
    }
    if (contents) {
        // Decoding only validates; the file's own bytes are stored, not a re-encoded image.
        auto image = services.codec->decode(*contents);
        if (image && !image->representations().empty()) {
            reference.iconData = std::move(*contents);
            return;
        }
        // Puts an undecodable file on the same error path as an unreadable one.
        contents = unexpected(Error::cocoa(CocoaError::fileReadCorruptFile, {}, iconURL.path()));
    }
    Loggers::items.error("Could not retain volume icon for %{public}s: %{public}@", url.path(), contents.error());
    if (!reference.iconData) {
        reference.iconData = systemVolumeIconData(url, *services.workspace, *services.codec);
    }
}

std::optional<Bytes> systemVolumeIconData(const Url& url, const platform::Workspace& workspace,
                                          const platform::ImageCodec& codec) {
    const Image icon = workspace.iconForFile(url.path());
    // Picks by byte count: of 4096, 65536 and 16384 the second wins. An icon without
    // representations gives the end iterator and is logged like a failed encoding.
    const auto largest = std::max_element(
        icon.representations().begin(), icon.representations().end(),
        [](const ImageRepresentation& a, const ImageRepresentation& b) { return a.byteCount() < b.byteCount(); });
    if (largest != icon.representations().end()) {
        if (auto tiff = codec.encodeTIFF(*largest)) {
            return std::move(*tiff);
        }
    }
    Loggers::items.error("Could not encode system volume icon for %{public}s", url.path());
    return std::nullopt;
}

} // namespace zelmar
