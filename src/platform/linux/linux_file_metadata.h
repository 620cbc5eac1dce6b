#pragma once

// The file metadata, bundles and alias files of this host, over its file system, volumes and
// bookmarks (which must outlive them). See FileMetadata, Bundles and AliasFiles for the contracts;
// the host's own choices:
// - packages are folders whose extension is one of a fixed list of package extensions;
// - application bundles are ".app" folders holding Contents/Info.plist (see readInfoPlist);
// - symbolic links stand in for alias files beside the "ZVAL" marker files;
// - localized names come from the languages given at construction (most preferred first, as
//   "de_DE", "de-DE" or "de"); a bundle's Contents/Resources/<language>.lproj/InfoPlist.strings is
//   looked for in those languages, then in its development region, "en" and "Base", each read with
//   the Info.plist's size limit.

#include "platform/files/alias_files.h"
#include "platform/files/bookmarks.h"
#include "platform/files/bundles.h"
#include "platform/files/file_metadata.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

class LinuxAliasFiles final : public AliasFiles {
public:
    LinuxAliasFiles(std::shared_ptr<FileSystem> fileSystem, std::shared_ptr<Bookmarks> bookmarks);

    Expected<bool, Error> isAliasFile(const Url& url) const override;
    Expected<Url, Error> resolve(const Url& url, std::uint64_t options) const override;
    Expected<Bytes, Error> bookmarkData(const Url& url) const override;
    Expected<void, Error> createAliasFile(const Url& at, std::span<const std::uint8_t> bookmark) override;

private:
    std::shared_ptr<FileSystem> fileSystem_;
    std::shared_ptr<Bookmarks> bookmarks_;
};

class LinuxFileMetadata final : public FileMetadata {
public:
    LinuxFileMetadata(std::shared_ptr<const FileSystem> fileSystem, std::shared_ptr<const Volumes> volumes,
                      std::shared_ptr<const AliasFiles> aliasFiles, std::vector<std::string> languages = {});

    Expected<FileResourceValues, Error> resourceValues(const Url& url) const override;
    std::string displayName(const std::string& path) const override;
    std::string localizedName(const std::string& path) const override;

private:
    // The localized display name of the application bundle at `path`; nothing when it is none.
    std::optional<std::string> localizedApplicationName(const std::string& path) const;

    std::shared_ptr<const FileSystem> fileSystem_;
    std::shared_ptr<const Volumes> volumes_;
    std::shared_ptr<const AliasFiles> aliasFiles_;
    std::vector<std::string> languages_;
};

class LinuxBundles final : public Bundles {
public:
    explicit LinuxBundles(std::shared_ptr<const FileSystem> fileSystem);

    std::optional<Bundle> open(const Url& url) const override;

private:
    std::shared_ptr<const FileSystem> fileSystem_;
};

} // namespace zelmar::platform::linux_host
