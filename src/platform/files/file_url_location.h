#pragma once

// FileURLLocation and fileURLsReferToSameItem: whether two file URLs name the same item on disk.
//
// - A location holds its URL standardized ("." and ".." removed) and with the symbolic links on its
//   path resolved. Two locations whose paths are canonically equal name the same item without any
//   further read.
// - The file resource identifier (device and inode of the item the path reaches) is read at most
//   once per location, lazily: a failed read is remembered as absent after one debug line, so an
//   unreadable item never names the same item as anything else by identifier.
// - A location is made for one comparison or one scan and never shared between threads.

#include "foundation/url.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <optional>

namespace zelmar {

struct FileResourceIdentifier {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileResourceIdentifier&) const = default;
};

class FileURLLocation {
public:
    // `files` must outlive the location.
    FileURLLocation(const Url& url, const platform::FileSystem& files);

    const Url& resolvedURL() const { return resolvedURL_; }
    bool didLoadResourceIdentifier() const { return didLoadResourceIdentifier_; }
    std::optional<FileResourceIdentifier> loadResourceIdentifier();

    // Whether the two resolved paths are canonically equal; reads nothing.
    bool hasSamePath(const FileURLLocation& other) const;

private:
    const platform::FileSystem* files_;
    Url resolvedURL_;
    bool didLoadResourceIdentifier_ = false;
    std::optional<FileResourceIdentifier> cachedResourceIdentifier_;
};

bool fileURLsReferToSameItem(const platform::FileSystem& files, const Url& a, const Url& b);

// Whether `b` names the same item as `a`, by path first and only then by identifier; `a`'s
// identifier is read at most once however often it is compared.
bool referToSameItem(FileURLLocation& a, FileURLLocation& b);

} // namespace zelmar
