/*
 * Tells what items on disk are and what to call them, opens bundles, and reads and writes alias
 * files. An alias is either a symbolic link or a regular file made of a marker followed by
 * bookmark bytes; the alias methods first look at the item itself, without following links, and
 * branch on its kind. Resource values combine the file system's status with answers from the
 * volumes and the alias files. A localized name comes from the volume or the application's own
 * strings, with the plain display name as the fallback.
 */
#include "platform/linux/linux_file_metadata.h"

#include "platform/files/bundle_localizations.h"

#include "foundation/plist/property_list.h"
#include "foundation/plist/strings_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace zelmar::platform::linux_host {

namespace {

// createAliasFile writes these four bytes before the bookmark and aliasFileContents strips them,
// so changing them makes existing alias files unrecognizable.
constexpr std::string_view kAliasMarker = "ZVAL";
// The limit counts the marker too: a bookmark of up to 65536 - 4 = 65532 bytes can be read back.
constexpr std::size_t kMaxAliasFileSize = 64 * 1024;

// Entries are lower case because they are compared with a lowercased extension. The count has to
// match the list: a larger one would leave empty entries at the end, and an empty extension would
// then match.
constexpr std::array<std::string_view, 18> kPackageExtensions = {
    "app",   "bundle",   "framework", "plugin",      "pkg",        "mpkg",          "rtfd", "kext",  "xpc",
    "appex", "prefpane", "saver",     "qlgenerator", "mdimporter", "photoslibrary", "key",  "pages", "numbers"};

Error notFound(const std::string& path) {
    return Error::cocoa(CocoaError::fileNoSuchFile, "The alias's target could not be found.", path);
}

std::string lowercased(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The contents of a marker alias file, or nothing when the file at `path` is no such file or did
// not answer within the read deadline. Read through the file system facility, which refuses a FIFO
// or a device swapped in.
std::optional<Bytes> aliasFileContents(const FileSystem& files, const std::string& path) {
    const Expected<Bytes, Error> contents = files.readFile(path, kMaxAliasFileSize);
    // The size is checked before the comparison, which reads four bytes of the contents. A file of
    // exactly the marker passes and gives empty bytes, which is still an alias file to
    // isAliasFile.
    if (!contents || contents->size() < kAliasMarker.size() ||
        !std::equal(kAliasMarker.begin(), kAliasMarker.end(), contents->begin())) {
        return std::nullopt;
    }
    return Bytes(contents->begin() + static_cast<std::ptrdiff_t>(kAliasMarker.size()), contents->end());
}

DirectoryHint hintFor(bool isDirectory) {
    return isDirectory ? DirectoryHint::isDirectory : DirectoryHint::notDirectory;
}

// A non-empty text value of a dictionary.
std::optional<std::string> textValue(const PlistDictionary& dictionary, std::string_view key) {
    const PlistValue* value = dictionary.find(key);
    const std::string* text = value != nullptr ? value->asString() : nullptr;
    return text != nullptr && !text->empty() ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

LinuxAliasFiles::LinuxAliasFiles(std::shared_ptr<FileSystem> fileSystem, std::shared_ptr<Bookmarks> bookmarks)
    : fileSystem_(std::move(fileSystem)), bookmarks_(std::move(bookmarks)) {}

// A link counts as an alias even when it dangles, since it is not followed. Only a failed status
// is an error; a regular file that cannot be read is simply no alias.
Expected<bool, Error> LinuxAliasFiles::isAliasFile(const Url& url) const {
    const Expected<FileStatus, Error> status = fileSystem_->stat(url.path(), StatLinks::noFollow);
    if (!status) {
        return unexpected(status.error());
    }
    if (S_ISLNK(status->mode)) {
        return true;
    }
    return S_ISREG(status->mode) && aliasFileContents(*fileSystem_, url.path()).has_value();
}

Expected<Url, Error> LinuxAliasFiles::resolve(const Url& url, std::uint64_t options) const {
    const std::string path = url.path();
    const Expected<FileStatus, Error> status = fileSystem_->stat(path, StatLinks::noFollow);
    if (!status) {
        return unexpected(status.error());
    }
    if (S_ISLNK(status->mode)) {
        // Loops and dangling links both fail here.
        const Expected<FileStatus, Error> target = fileSystem_->stat(path, StatLinks::follow);
        // A link resolves to itself only when its resolution failed.
        const std::string resolved = target ? fileSystem_->resolvingSymlinks(path) : path;
        if (resolved == path) {
            return unexpected(notFound(path));
        }
        // The target's status is present here: when it failed, `resolved` was set to `path` and
        // the call has returned. The hint describes the target, not the link.
        return Url::fileURL(resolved, hintFor(S_ISDIR(target->mode)));
    }
    const std::optional<Bytes> data = S_ISREG(status->mode) ? aliasFileContents(*fileSystem_, path) : std::nullopt;
    if (!data) {
        return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "The file is not an alias.", path));
    }
    auto resolution = bookmarks_->resolve(*data, options);
    if (!resolution) {
        return unexpected(resolution.error());
    }
    return resolution->url;
}

// For a link this makes a new bookmark, so its target must resolve. For a marker file it returns
// the stored bytes without resolving them, so the target may be gone.
Expected<Bytes, Error> LinuxAliasFiles::bookmarkData(const Url& url) const {
    const std::string path = url.path();
    const Expected<FileStatus, Error> status = fileSystem_->stat(path, StatLinks::noFollow);
    if (!status) {
        return unexpected(status.error());
    }
    if (S_ISLNK(status->mode)) {
        auto target = resolve(url, 0);
        if (!target) {
            return unexpected(target.error());
        }
        return bookmarks_->create(*target, kBookmarkCreationWithoutImplicitSecurityScope, true);
    }
    if (std::optional<Bytes> data = S_ISREG(status->mode) ? aliasFileContents(*fileSystem_, path) : std::nullopt) {
        return *std::move(data);
    }
    return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "The file is not an alias.", path));
}

Expected<void, Error> LinuxAliasFiles::createAliasFile(const Url& at, std::span<const std::uint8_t> bookmark) {
    // Marker and bookmark go into one buffer because the atomic write takes the whole contents: a
    // 100-byte bookmark gives 104 bytes, with the bookmark starting at offset 4.
    Bytes contents(kAliasMarker.size() + bookmark.size());
    std::copy(kAliasMarker.begin(), kAliasMarker.end(), contents.begin());
    std::copy(bookmark.begin(), bookmark.end(), contents.begin() + static_cast<std::ptrdiff_t>(kAliasMarker.size()));
    return fileSystem_->writeAtomically(at.path(), contents);
}

LinuxFileMetadata::LinuxFileMetadata(std::shared_ptr<const FileSystem> fileSystem,
                                     std::shared_ptr<const Volumes> volumes,
                                     std::shared_ptr<const AliasFiles> aliasFiles, std::vector<std::string> languages)
    : fileSystem_(std::move(fileSystem)), volumes_(std::move(volumes)), aliasFiles_(std::move(aliasFiles)),
      languages_(std::move(languages)) {}

Expected<FileResourceValues, Error> LinuxFileMetadata::resourceValues(const Url& url) const {
    const std::string path = url.standardized().path();
    const Expected<FileStatus, Error> link = fileSystem_->stat(path, StatLinks::noFollow);
    if (!link) {
        return unexpected(link.error());
    }
    FileResourceValues values;
    values.isSymbolicLink = S_ISLNK(link->mode);
    // As on the Mac, the kind flags describe what a link leads to; a dangling link is a file.
    const Expected<FileStatus, Error> target = fileSystem_->stat(path, StatLinks::follow);
    const std::uint32_t mode = target ? target->mode : link->mode;
    values.isDirectory = S_ISDIR(mode);
    values.isRegularFile = S_ISREG(mode);
    const std::string extension = lowercased(url.pathExtension());
    // A folder "Tool.APP" with an Info.plist is both application and package; without one it is a
    // package only. The folder flag must be set before this line, which reads it.
    const bool isApplication = *values.isDirectory && extension == "app" &&
                               fileSystem_->stat(path + "/Contents/Info.plist", StatLinks::follow).has_value();
    values.isApplication = isApplication;
    values.isPackage = *values.isDirectory && std::find(kPackageExtensions.begin(), kPackageExtensions.end(),
                                                        extension) != kPackageExtensions.end();
    const std::optional<Url> mountPoint = volumes_->mountPoint(path);
    // If the mount point found for /mnt/disk/photos is /mnt/disk, the paths differ and the folder
    // is no volume; /mnt/disk itself is one.
    values.isVolume = mountPoint && mountPoint->standardized().path() == path;
    // A failed alias check leaves the value as it was and does not fail the whole query.
    if (const Expected<bool, Error> alias = aliasFiles_->isAliasFile(url)) {
        values.isAliasFile = *alias;
    }
    return values;
}

// Works from the path alone except for "/", where the volume is asked: "/opt/Editor.app" gives
// "Editor", while "/opt/notes.txt" keeps its extension.
std::string LinuxFileMetadata::displayName(const std::string& path) const {
    const Url url = Url::fileURL(path);
    if (url.standardized().path() == "/") {
        if (const Expected<VolumeInfo, Error> volume = volumes_->inspect(Url::fileURL("/", DirectoryHint::isDirectory));
            volume && volume->localizedName && !volume->localizedName->empty()) {
            return *volume->localizedName;
        }
        return "/";
    }
    if (lowercased(url.pathExtension()) == "app") {
        return url.deletingPathExtension().lastPathComponent();
    }
    return url.lastPathComponent();
}

std::string LinuxFileMetadata::localizedName(const std::string& path) const {
    const Url url = Url::fileURL(path);
    const std::string standardized = url.standardized().path();
    // The mount point test comes first, so a volume whose folder ends in ".app" is never read as
    // an application. A volume without a usable name falls through to displayName.
    if (const std::optional<Url> mountPoint = volumes_->mountPoint(standardized);
        mountPoint && mountPoint->standardized().path() == standardized) {
        if (const Expected<VolumeInfo, Error> volume =
                volumes_->inspect(Url::fileURL(standardized, DirectoryHint::isDirectory));
            volume && volume->localizedName && !volume->localizedName->empty()) {
            return *volume->localizedName;
        }
    } else if (lowercased(url.pathExtension()) == "app") {
        if (std::optional<std::string> name = localizedApplicationName(standardized)) {
            return *std::move(name);
        }
    }
    return displayName(path);
}

std::optional<std::string> LinuxFileMetadata::localizedApplicationName(const std::string& path) const {
    const Expected<Bytes, Error> data = readInfoPlistData(*fileSystem_, Url::fileURL(path, DirectoryHint::isDirectory));
    if (!data) {
        return std::nullopt;
    }
    const Expected<PlistValue, Error> info = readPlist(*data);
    const PlistDictionary* dictionary = info ? info->asDictionary() : nullptr;
    if (dictionary == nullptr) {
        return std::nullopt;
    }
    // A bundle the user renamed shows the name the user gave it.
    const std::string fileName = displayName(path);
    const std::optional<std::string> plainName = textValue(*dictionary, "CFBundleDisplayName");
    // "Editor.app" matches a bundle name "Editor" and goes on to its translations. Renamed to "My
    // Editor.app" it matches neither name, so localizedName falls back to "My Editor". An absent
    // key never equals the file name.
    if (fileName != plainName && fileName != textValue(*dictionary, "CFBundleName")) {
        return std::nullopt;
    }
    // As the system does, the first localization the bundle has decides; a key it lacks falls back
    // to the Info.plist value, not to the next localization.
    for (const std::string& localization :
         bundleLocalizationCandidates(languages_, textValue(*dictionary, "CFBundleDevelopmentRegion"))) {
        const Expected<Bytes, Error> strings = fileSystem_->readFile(
            path + "/Contents/Resources/" + localization + ".lproj/InfoPlist.strings", kInfoPlistSizeLimit);
        if (!strings) {
            continue;
        }
        // A strings file that is missing or cannot be parsed is passed over; the first one that
        // parses ends the search, with or without the key.
        if (const std::optional<StringsTable> table = readStringsTable(*strings)) {
            if (const auto found = table->find("CFBundleDisplayName");
                found != table->end() && !found->second.empty()) {
                return found->second;
            }
            break;
        }
    }
    // This is nothing when the file name matched only CFBundleName; the caller then uses
    // displayName.
    return plainName;
}

LinuxBundles::LinuxBundles(std::shared_ptr<const FileSystem> fileSystem) : fileSystem_(std::move(fileSystem)) {}

// The property list is read through the standardized URL, but the bundle keeps the URL as the
// caller gave it. An unreadable list and one that is not a dictionary both give nothing.
std::optional<Bundle> LinuxBundles::open(const Url& url) const {
    const Expected<Bytes, Error> data = readInfoPlistData(*fileSystem_, url.standardized());
    if (!data) {
        return std::nullopt;
    }
    Expected<PlistValue, Error> info = readPlist(*data);
    if (!info || !info->isDictionary()) {
        return std::nullopt;
    }
    return Bundle{url, *std::move(info)};
}

} // namespace zelmar::platform::linux_host
