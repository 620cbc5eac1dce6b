/*
 * Decides whether two file URLs reach the same item, trying the cheap answer first. Each location
 * resolves its path once, when constructed; referToSameItem compares those paths and asks for
 * device and inode only when they differ. The identifiers are cached in the locations, which is
 * why it takes them by non-const reference.
 */
#include "platform/files/file_url_location.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

namespace zelmar {

FileURLLocation::FileURLLocation(const Url& url, const platform::FileSystem& files)
    : files_(&files), resolvedURL_(Url::fileURL(files.resolvingSymlinks(url.standardized().path()),
                                                directoryHint(url.hasDirectoryPath()))) {}

std::optional<FileResourceIdentifier> FileURLLocation::loadResourceIdentifier() {
    if (didLoadResourceIdentifier_) {
        // Also empty after an earlier failed stat.
        return cachedResourceIdentifier_;
    }
    // Marked before reading, so that a failed read is not repeated.
    didLoadResourceIdentifier_ = true;
    const std::string path = resolvedURL_.path();
    auto status = files_->stat(path, platform::StatLinks::follow);
    if (!status) {
        Loggers::items.debug("Could not read file resource identifier for %{public}s: %{public}@", path,
                             status.error());
        return std::nullopt;
    }
    cachedResourceIdentifier_ = FileResourceIdentifier{status->device, status->inode};
    return cachedResourceIdentifier_;
}

bool FileURLLocation::hasSamePath(const FileURLLocation& other) const {
    return canonicallyEqual(resolvedURL_.path(), other.resolvedURL_.path());
}

bool referToSameItem(FileURLLocation& a, FileURLLocation& b) {
    if (a.hasSamePath(b)) {
        return true;
    }
    // An item without an identifier matches nothing, so b is not read when this fails.
    const auto first = a.loadResourceIdentifier();
    if (!first) {
        return false;
    }
    const auto second = b.loadResourceIdentifier();
    // Two hard links to one file have different paths but equal device and inode, so they match
    // here; equal inodes on different devices do not.
    return second && *first == *second;
}

bool fileURLsReferToSameItem(const platform::FileSystem& files, const Url& a, const Url& b) {
    FileURLLocation first(a, files);
    FileURLLocation second(b, files);
    return referToSameItem(first, second);
}

} // namespace zelmar
