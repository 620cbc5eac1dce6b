#pragma once

// FileMetadata: what the file system says about a location without opening it: its kind flags in
// one request, and the name the file manager shows for a path. Every call is synchronous, may
// block on the disk, and is safe from any thread.
//
// - `resourceValues` reads every flag in one request. A flag the system cannot give is absent; a
//   failed request (the location does not exist, no permission) is an error and gives no flag.
// - Applications are ".app" folders holding Contents/Info.plist; packages are folders with a
//   registered package extension (applications included); a volume is a mount point; alias files
//   are those of the AliasFiles facility (symbolic links count).
// - `displayName` is the last path component, with the extension the file manager hides (that of
//   applications) left out; the root folder is named by its volume when the volume has a name.
// - `localizedName` is the name shown to the user in the host's languages: a volume root's
//   localized volume name, an application's localized display name (its InfoPlist strings for the
//   first of the languages it has, else CFBundleDisplayName of its Info.plist); everything else,
//   and a host that localizes nothing, answers `displayName`.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <optional>
#include <string>

namespace zelmar::platform {

struct FileResourceValues {
    std::optional<bool> isDirectory;
    std::optional<bool> isRegularFile;
    std::optional<bool> isSymbolicLink;
    std::optional<bool> isApplication;
    std::optional<bool> isPackage;
    std::optional<bool> isVolume;
    std::optional<bool> isAliasFile;

    bool operator==(const FileResourceValues&) const = default;
};

class FileMetadata {
public:
    virtual ~FileMetadata() = default;

    virtual Expected<FileResourceValues, Error> resourceValues(const Url& url) const = 0;
    virtual std::string displayName(const std::string& path) const = 0;
    virtual std::string localizedName(const std::string& path) const { return displayName(path); }
};

} // namespace zelmar::platform
