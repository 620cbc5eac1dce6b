#include "platform/linux/file_bookmarks.h"

#include "foundation/plist/property_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>

namespace zelmar::platform::linux_host {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'Z', 'V', 'B', 'M'};
constexpr std::int64_t kVersion = 1;
// Far above any real bookmark; longer data is refused before it is parsed.
constexpr std::size_t kMaxBookmarkSize = 1 << 20;

struct Record {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool isDirectory = false;
    std::string volumePath;
    std::string volumeRelativePath;
    std::string volumeName;
    std::optional<std::string> volumeUUID;
    std::optional<bool> isLocal;
    std::optional<std::string> remountURL;
    std::uint64_t options = 0;
};

Error damaged(std::string_view reason) {
    return Error::cocoa(CocoaError::fileReadCorruptFile, "The bookmark data is damaged: " + std::string(reason) + ".");
}

const std::string* stringAt(const PlistValue& plist, std::string_view key) {
    const PlistValue* value = plist.find(key);
    return value != nullptr ? value->asString() : nullptr;
}

std::optional<std::string> optionalString(const PlistValue& plist, std::string_view key) {
    const std::string* text = stringAt(plist, key);
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

Expected<Record, Error> parseRecord(std::span<const std::uint8_t> data) {
    if (data.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), data.begin())) {
        return unexpected(damaged("it is not a bookmark"));
    }
    if (data.size() > kMaxBookmarkSize) {
        return unexpected(damaged("it is too long"));
    }
    auto plist = readPlist(data.subspan(kMagic.size()));
    if (!plist || !plist->isDictionary()) {
        return unexpected(damaged("its contents cannot be read"));
    }
    const PlistValue* version = plist->find("version");
    if (version == nullptr || version->asInt64() != kVersion) {
        return unexpected(damaged("it was made by another version"));
    }
    const std::string* path = stringAt(*plist, "path");
    const std::string* volumePath = stringAt(*plist, "volumePath");
    const std::string* relative = stringAt(*plist, "volumeRelativePath");
    const PlistValue* device = plist->find("device");
    const PlistValue* inode = plist->find("inode");
    const PlistValue* isDirectory = plist->find("isDirectory");
    if (path == nullptr || path->empty() || path->front() != '/' || volumePath == nullptr || relative == nullptr ||
        device == nullptr || !device->asUInt64() || inode == nullptr || !inode->asUInt64() || isDirectory == nullptr ||
        !isDirectory->asBool()) {
        return unexpected(damaged("a required value is missing"));
    }
    Record record;
    record.path = *path;
    record.device = *device->asUInt64();
    record.inode = *inode->asUInt64();
    record.isDirectory = *isDirectory->asBool();
    record.volumePath = *volumePath;
    record.volumeRelativePath = *relative;
    record.volumeName = optionalString(*plist, "volumeName").value_or(std::string());
    record.volumeUUID = optionalString(*plist, "volumeUUID");
    record.remountURL = optionalString(*plist, "remountURL");
    if (const PlistValue* isLocal = plist->find("isLocal")) {
        record.isLocal = isLocal->asBool();
    }
    if (const PlistValue* options = plist->find("options")) {
        record.options = options->asUInt64().value_or(0);
    }
    return record;
}

Expected<Bytes, Error> writeRecord(const Record& record) {
    PlistValue plist = PlistValue::dictionary({
        {"version", kVersion},
        {"path", record.path},
        {"device", record.device},
        {"inode", record.inode},
        {"isDirectory", record.isDirectory},
        {"volumePath", record.volumePath},
        {"volumeRelativePath", record.volumeRelativePath},
        {"volumeName", record.volumeName},
        {"options", record.options},
    });
    if (record.volumeUUID) {
        plist.set("volumeUUID", *record.volumeUUID);
    }
    if (record.isLocal) {
        plist.set("isLocal", *record.isLocal);
    }
    if (record.remountURL) {
        plist.set("remountURL", *record.remountURL);
    }
    auto body = writePlist(plist, PlistFormat::binary);
    if (!body) {
        return unexpected(std::move(body).error());
    }
    Bytes data(kMagic.begin(), kMagic.end());
    data.insert(data.end(), body->begin(), body->end());
    return data;
}

// The file at `path` when it exists: its device, inode and kind.
std::optional<struct stat> statPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// A file moved within its volume: searched for by its identity (device and inode) outward from its
// recorded folder, up to the volume's root, without following links or crossing into other
// devices, and over a bounded number of entries so that a large volume cannot stall a resolution.
constexpr std::size_t kMaxMoveSearchEntries = 20000;

std::optional<std::string> findMovedFile(const Record& record) {
    namespace fs = std::filesystem;
    const auto volume = statPath(record.volumePath);
    if (!volume || static_cast<std::uint64_t>(volume->st_dev) != record.device) {
        return std::nullopt;
    }
    std::size_t visited = 0;
    const fs::path root(record.volumePath);
    for (fs::path folder = fs::path(record.path).parent_path();; folder = folder.parent_path()) {
        std::error_code error;
        fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
            if (++visited > kMaxMoveSearchEntries) {
                return std::nullopt;
            }
            struct stat info {};
            if (::lstat(entries->path().c_str(), &info) != 0) {
                continue;
            }
            if (static_cast<std::uint64_t>(info.st_dev) != record.device) {
                entries.disable_recursion_pending();
                continue;
            }
            if (static_cast<std::uint64_t>(info.st_ino) == record.inode) {
                return entries->path().string();
            }
        }
        if (folder == root || folder == folder.parent_path() || folder.string().size() <= root.string().size()) {
            return std::nullopt;
        }
    }
}

std::optional<Url> parsedURL(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

std::string joined(const std::string& root, const std::string& relative) {
    if (relative.empty()) {
        return root;
    }
    return root == "/" ? "/" + relative : root + "/" + relative;
}

} // namespace

Expected<Bytes, Error> FileBookmarks::create(const Url& url, std::uint64_t options, bool includesRemountURL) {
    if (!url.isFileURL()) {
        return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "Only file locations can be bookmarked."));
    }
    const std::string path = url.standardized().path();
    const auto info = statPath(path);
    if (!info) {
        return unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile, {}, path).withUnderlying(Error::posix(errno)));
    }
    Record record;
    record.path = path;
    record.device = static_cast<std::uint64_t>(info->st_dev);
    record.inode = static_cast<std::uint64_t>(info->st_ino);
    record.isDirectory = S_ISDIR(info->st_mode);
    record.options = options;
    record.volumePath = volumes_.mountPoint(path).value_or(Url::fileURL("/", DirectoryHint::isDirectory)).path();
    record.volumeRelativePath = path == record.volumePath  ? std::string()
                                : record.volumePath == "/" ? path.substr(1)
                                                           : path.substr(record.volumePath.size() + 1);
    if (auto volume = volumes_.inspect(Url::fileURL(record.volumePath, DirectoryHint::isDirectory));
        volume && volume->isVolume) {
        record.volumeUUID = volume->uuid;
        record.isLocal = volume->isLocal;
        record.volumeName = volume->localizedName.value_or(std::string());
        if (includesRemountURL && volume->remountURL) {
            record.remountURL = volume->remountURL->absoluteString();
        }
    }
    return writeRecord(record);
}

std::optional<Url> FileBookmarks::mountedVolume(const std::string& uuid) const {
    for (const Url& root : volumes_.mountedVolumeURLs()) {
        if (auto volume = volumes_.inspect(root); volume && volume->uuid == uuid) {
            return root;
        }
    }
    return std::nullopt;
}

Expected<BookmarkResolution, Error> FileBookmarks::resolve(std::span<const std::uint8_t> data, std::uint64_t options) {
    auto record = parseRecord(data);
    if (!record) {
        return unexpected(std::move(record).error());
    }
    const auto recordedFile = [&]() -> std::optional<BookmarkResolution> {
        const auto info = statPath(record->path);
        if (info && static_cast<std::uint64_t>(info->st_dev) == record->device &&
            static_cast<std::uint64_t>(info->st_ino) == record->inode) {
            return BookmarkResolution{Url::fileURL(record->path, directoryHint(record->isDirectory)), false};
        }
        return std::nullopt;
    };
    if (auto found = recordedFile()) {
        return *found;
    }
    if (const std::optional<std::string> moved = findMovedFile(*record)) {
        return BookmarkResolution{Url::fileURL(*moved, directoryHint(record->isDirectory)), true};
    }
    const auto atPath = statPath(record->path);
    if (record->volumeUUID) {
        std::optional<Url> root = mountedVolume(*record->volumeUUID);
        const bool mayMount = (options & kBookmarkResolutionWithoutMounting) == 0 && mountVolume_;
        if (!root && !atPath && mayMount &&
            mountVolume_(BookmarkVolume{record->volumeUUID, record->volumeName, parsedURL(record->remountURL)})) {
            if (auto found = recordedFile()) {
                return *found;
            }
            root = mountedVolume(*record->volumeUUID);
        }
        if (root) {
            const std::string candidate = joined(root->path(), record->volumeRelativePath);
            if (const auto found = statPath(candidate)) {
                return BookmarkResolution{Url::fileURL(candidate, directoryHint(S_ISDIR(found->st_mode))), true};
            }
        } else if (!atPath) {
            return unexpected(Error::cocoa(CocoaError::fileNoSuchFile,
                                           "The volume “" + record->volumeName + "” is not mounted.", record->path));
        }
    }
    if (atPath) {
        return BookmarkResolution{Url::fileURL(record->path, directoryHint(S_ISDIR(atPath->st_mode))), true};
    }
    return unexpected(
        Error::cocoa(CocoaError::fileNoSuchFile, "The bookmarked file could not be found.", record->path));
}

RecordedVolumeInfo FileBookmarks::recordedVolumeInfo(std::span<const std::uint8_t> data) const {
    auto record = parseRecord(data);
    if (!record) {
        return {};
    }
    return RecordedVolumeInfo{record->isLocal, parsedURL(record->remountURL)};
}

} // namespace zelmar::platform::linux_host

namespace zelmar::platform::linux_host {

std::optional<bool> FileBookmarks::recordedIsDirectory(std::span<const std::uint8_t> data) const {
    auto record = parseRecord(data);
    return record ? std::optional<bool>(record->isDirectory) : std::nullopt;
}

} // namespace zelmar::platform::linux_host
