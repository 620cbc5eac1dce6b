/*
 * Finds the icon for a path, or for a kind of item, and returns it decoded with a rendering key. A
 * path is classified by stat calls: a folder with a usable Info.plist tries its own icon file, and
 * whatever has none falls back to bundled artwork. Both decoding routes look in their map under
 * the mutex, release it to read and decode, then lock again to store. Two threads may therefore
 * decode the same icon at once, and the storing step has to cope with an entry that appeared
 * meanwhile.
 */
#include "icons/cache/native/workspace_icons.h"

#include "foundation/uuid.h"
#include "icons/sources/icon_files.h"

#include <sys/stat.h>

#include <vector>

namespace zelmar {

namespace {

// Counted for each kind separately: with four kinds, at most 12 artwork entries are held.
constexpr std::size_t kArtworkSizesKept = 3;
// The decoded application icons kept: those the palettes show, at a size or two each.
constexpr std::size_t kDecodedIconBytesKept = 8 * 1024 * 1024;

// The icon file names an Info.plist's icon key may mean: as given, or with the usual extensions.
std::vector<std::string> iconFileCandidates(const std::string& name) {
    // A dot anywhere counts as an extension: "Icon.v2" is tried only as it stands, while "AppIcon"
    // is tried as "AppIcon.icns", "AppIcon.png" and "AppIcon", in that order.
    if (name.find('.') != std::string::npos) {
        return {name};
    }
    return {name + ".icns", name + ".png", name};
}

// The icon key is the bundle's own text: only a plain file name stays inside its resources.
bool isPlainFileName(const std::string& name) {
    // "." and ".." contain no slash, so they need tests of their own; "../x.icns" is refused by
    // its slash.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

const char* artworkFileName(WorkspaceArtwork kind) {
    switch (kind) {
    case WorkspaceArtwork::folder:
        return "folder.png";
    case WorkspaceArtwork::document:
        return "file.png";
    case WorkspaceArtwork::volume:
        return "volume.png";
    case WorkspaceArtwork::application:
        break;
    }
    return "application.png";
}

} // namespace

IconFileIdentity IconFileIdentity::of(const platform::FileStatus& status) {
    // The change time also catches a file rewritten in place whose size and modification time were
    // set back.
    return {status.device, status.inode, status.size, status.modification, status.change};
}

WorkspaceIcons::WorkspaceIcons(std::shared_ptr<const platform::FileSystem> files,
                               std::shared_ptr<const platform::Bundles> bundles,
                               std::shared_ptr<const platform::ImageCodec> codec, ArtworkReader readArtwork)
    : files_(std::move(files)), bundles_(std::move(bundles)), codec_(std::move(codec)),
      readArtwork_(std::move(readArtwork)) {}

std::optional<WorkspaceIcon> WorkspaceIcons::fileIcon(const std::string& path, int pixelDimension) {
    // Links are followed, so a link to a folder is treated as a folder and a dangling link gives
    // no icon.
    const Expected<platform::FileStatus, Error> status = files_->stat(path, platform::StatLinks::follow);
    if (!status) {
        return std::nullopt;
    }
    if (!S_ISDIR(status->mode)) {
        return artwork(WorkspaceArtwork::document, pixelDimension);
    }
    const Url url = Url::fileURL(path, DirectoryHint::isDirectory);
    const Expected<platform::FileStatus, Error> info =
        files_->stat(platform::infoPlistPath(url), platform::StatLinks::follow);
    // Checked before the bundle is opened. A plist that is absent, not a regular file or over the
    // limit makes this an ordinary folder; one exactly at the limit still counts.
    if (!info || !S_ISREG(info->mode) || info->size > static_cast<std::int64_t>(platform::kInfoPlistSizeLimit)) {
        return artwork(WorkspaceArtwork::folder, pixelDimension);
    }
    if (std::optional<WorkspaceIcon> own = applicationIcon(url, pixelDimension)) {
        return own;
    }
    return artwork(WorkspaceArtwork::application, pixelDimension);
}

std::optional<WorkspaceIcon> WorkspaceIcons::applicationIcon(const Url& bundleURL, int pixelDimension) {
    const std::optional<platform::Bundle> bundle = bundles_->open(bundleURL);
    const PlistValue* iconFile = bundle ? bundle->infoValue("CFBundleIconFile") : nullptr;
    const std::string* iconName = iconFile ? iconFile->asString() : nullptr;
    // A bundle that does not open, an absent key and a value that is not text all arrive here as
    // null.
    if (!iconName || !isPlainFileName(*iconName)) {
        return std::nullopt;
    }
    // The first candidate that decodes wins; one that is absent or fails only passes the turn to
    // the next.
    for (const std::string& name : iconFileCandidates(*iconName)) {
        const std::string path = bundleURL.path() + "/Contents/Resources/" + name;
        const Expected<platform::FileStatus, Error> status = files_->stat(path, platform::StatLinks::follow);
        if (!status) {
            continue;
        }
        // Taken before the file is read. If the file changes in between, the result is stored
        // under the older identity, and the next lookup sees a mismatch and decodes again.
        const IconFileIdentity identity = IconFileIdentity::of(*status);
        {
            // Held only for the two map lookups, so a slow disk or decode does not block other
            // threads.
            std::lock_guard lock(mutex_);
            if (const auto known = failedFiles_.find(path); known != failedFiles_.end() && known->second == identity) {
                continue;
            }
            if (std::optional<WorkspaceIcon> kept = keptIcon(path, pixelDimension, identity)) {
                return kept;
            }
        }
        const Expected<Bytes, Error> bytes = readIconFile(*files_, path);
        // A read error is carried into `image`, so an unreadable file is remembered as failed just
        // like an undecodable one.
        Expected<Image, Error> image = bytes ? codec_->decodeIcon(*bytes, pixelDimension) : unexpected(bytes.error());
        if (image && image->isValid()) {
            WorkspaceIcon icon{std::move(*image), "#nativeIcon:" + Uuid::random().uuidString()};
            std::lock_guard lock(mutex_);
            keep(path, pixelDimension, identity, icon);
            return icon;
        }
        std::lock_guard lock(mutex_);
        failedFiles_.insert_or_assign(path, identity);
    }
    return std::nullopt;
}

std::optional<WorkspaceIcon> WorkspaceIcons::keptIcon(const std::string& path, int pixelDimension,
                                                      const IconFileIdentity& identity) {
    const auto found = decoded_.find(path);
    // There is one entry for each path, so asking for another pixel size is a miss, and the decode
    // that follows replaces the entry.
    if (found == decoded_.end() || found->second.pixelDimension != pixelDimension ||
        !(found->second.identity == identity)) {
        return std::nullopt;
    }
    found->second.lastUse = ++uses_;
    return found->second.icon;
}

void WorkspaceIcons::keep(const std::string& path, int pixelDimension, const IconFileIdentity& identity,
                          const WorkspaceIcon& icon) {
    const std::size_t bytes = icon.image.byteCost();
    // The old entry goes first, so that its bytes are not counted against the budget when room is
    // made for its successor.
    if (const auto old = decoded_.find(path); old != decoded_.end()) {
        decodedBytes_ -= old->second.bytes;
        decoded_.erase(old);
    }
    // An icon larger than the whole budget would empty the map and still not fit. The caller gets
    // it all the same; it is just not kept.
    if (bytes > kDecodedIconBytesKept) {
        return;
    }
    // With 7 MiB held and a 2 MiB icon coming in, entries go, least recently used first, until at
    // most 6 MiB remain.
    while (decodedBytes_ + bytes > kDecodedIconBytesKept && !decoded_.empty()) {
        auto oldest = decoded_.begin();
        for (auto entry = decoded_.begin(); entry != decoded_.end(); ++entry) {
            oldest = entry->second.lastUse < oldest->second.lastUse ? entry : oldest;
        }
        decodedBytes_ -= oldest->second.bytes;
        decoded_.erase(oldest);
    }
    decodedBytes_ += bytes;
    decoded_.insert_or_assign(path, DecodedIcon{identity, pixelDimension, icon, bytes, ++uses_});
}

std::optional<WorkspaceIcon> WorkspaceIcons::artwork(WorkspaceArtwork kind, int pixelDimension) {
    {
        std::lock_guard lock(mutex_);
        // The stored value may be an empty optional: artwork that could not be read or decoded is
        // remembered too, and not tried again at that size while the entry stays.
        if (const auto found = artwork_.find({kind, pixelDimension}); found != artwork_.end()) {
            return found->second;
        }
    }
    std::optional<WorkspaceIcon> icon;
    if (readArtwork_) {
        if (const std::optional<Bytes> bytes = readArtwork_(artworkFileName(kind))) {
            if (Expected<Image, Error> image = codec_->decodeIcon(*bytes, pixelDimension); image && image->isValid()) {
                icon = WorkspaceIcon{std::move(*image), "#nativeIcon:" + Uuid::random().uuidString()};
            }
        }
    }
    std::lock_guard lock(mutex_);
    // A few sizes of each artwork are kept: sizes change as icon sizes are edited.
    std::size_t sizes = 0;
    // The map is ordered by kind, then size, so the first entry met for a kind is its smallest.
    // With 32, 64 and 128 kept, storing 256 drops 32.
    auto smallest = artwork_.end();
    for (auto entry = artwork_.begin(); entry != artwork_.end(); ++entry) {
        if (entry->first.first == kind) {
            ++sizes;
            smallest = smallest == artwork_.end() ? entry : smallest;
        }
    }
    if (sizes >= kArtworkSizesKept && smallest != artwork_.end()) {
        artwork_.erase(smallest);
    }
    // An entry another thread stored meanwhile, if still present, wins over this one, so both
    // callers share its rendering key.
    return artwork_.try_emplace({kind, pixelDimension}, std::move(icon)).first->second;
}

std::size_t WorkspaceIcons::failedFileCount() const {
    std::lock_guard lock(mutex_);
    return failedFiles_.size();
}

} // namespace zelmar
