#include "platform/linux/file_bookmarks.h"

#include "foundation/plist/property_list.h"
#include "platform/linux/linux_file_system.h"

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
    // Nanoseconds since the epoch; absent where the file system keeps no birth time, and in data
    // made before it was recorded.
    std::optional<std::int64_t> creationTime;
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
    if (const PlistValue* creationTime = plist->find("creationTime")) {
        record.creationTime = creationTime->asInt64();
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
    if (record.creationTime) {
        plist.set("creationTime", *record.creationTime);
    }
    auto body = writePlist(plist, PlistFormat::binary);
    if (!body) {
        return unexpected(std::move(body).error());
    }
    Bytes data(kMagic.begin(), kMagic.end());
    data.insert(data.end(), body->begin(), body->end());
    return data;
}

// What identifies a file: its device and inode, which the system hands to another file once this one
// is gone, and its birth time, which tells the two apart.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::int64_t> creationTime;
    bool isDirectory = false;
};

// The file at `path` when it exists, read through the file system facility, within its deadline.
Expected<FileIdentity, Error> identityAt(const FileSystem& files, const std::string& path,
                                         StatLinks links = StatLinks::follow) {
    const Expected<FileStatus, Error> status = files.stat(path, links);
    if (!status) {
        return unexpected(status.error());
    }
    FileIdentity identity;
    identity.device = status->device;
    identity.inode = status->inode;
    identity.isDirectory = S_ISDIR(status->mode);
    // A file system that keeps no birth time reports none as zero.
    if (status->birth != FileTime{}) {
        identity.creationTime = status->birth.seconds * 1'000'000'000 + status->birth.nanoseconds;
    }
    return identity;
}

bool didNotAnswer(const Error& error) {
    return error.is(ErrorDomain::posix, ETIMEDOUT);
}

bool hasRecordedIdentity(const Record& record, const FileIdentity& found) {
    return found.device == record.device && found.inode == record.inode;
}

// Whether a file with the recorded identity is the recorded file, and not one made later that the
// system gave the same identity: only a birth time recorded and found alike says so.
bool isRecordedFile(const Record& record, const FileIdentity& found) {
    return hasRecordedIdentity(record, found) && record.creationTime && found.creationTime == record.creationTime;
}

// A file moved within its volume: searched for by its identity outward from its recorded folder, up
// to the volume's root, without following links or crossing into other devices, and over a bounded
// number of entries so that a large volume cannot stall a resolution. The volume must be the
// recorded one, and the file found must be born when the recorded one was: a disk made anew, or a
// file deleted, hands its identity to another file, and following it would silently put another
// file in the recorded one's place.
constexpr std::size_t kMaxMoveSearchEntries = 20000;

// The walk of one folder's tree, depth first, in the order a directory listing gives.
class MoveSearch {
public:
    MoveSearch(const FileSystem& files, const Record& record) : files_(files), record_(record) {}

    // The recorded file's path, when the search finds it below `folder`.
    std::optional<std::string> below(const std::string& folder) {
        const Expected<std::vector<std::string>, Error> names = files_.listDirectory(folder);
        if (!names) {
            ended_ = ended_ || didNotAnswer(names.error());
            return std::nullopt;
        }
        for (const std::string& name : *names) {
            if (ended_ || ++visited_ > kMaxMoveSearchEntries) {
                ended_ = true;
                return std::nullopt;
            }
            const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
            const Expected<FileIdentity, Error> found = identityAt(files_, path, StatLinks::noFollow);
            if (!found) {
                ended_ = didNotAnswer(found.error());
                continue;
            }
            if (found->device != record_.device) {
                continue;
            }
            // One file at a time holds an identity on a device: this one, or none, is the recorded file.
            if (hasRecordedIdentity(record_, *found)) {
                ended_ = true;
                return isRecordedFile(record_, *found) ? std::optional(path) : std::nullopt;
            }
            if (found->isDirectory) {
                if (std::optional<std::string> inside = below(path); inside || ended_) {
                    return inside;
                }
            }
        }
        return std::nullopt;
    }

    // Whether the search is over: the file was told, too many entries were looked at, or the file
    // system did not answer within its read deadline, so that nothing more is asked of it.
    bool ended() const { return ended_; }

private:
    const FileSystem& files_;
    const Record& record_;
    std::size_t visited_ = 0;
    bool ended_ = false;
};

std::optional<std::string> findMovedFile(const Record& record, const Volumes& volumes, const FileSystem& files) {
    namespace fs = std::filesystem;
    if (!record.creationTime) {
        return std::nullopt;
    }
    const auto volume = identityAt(files, record.volumePath);
    if (!volume || volume->device != record.device) {
        return std::nullopt;
    }
    if (record.volumeUUID) {
        const auto mounted = volumes.inspect(Url::fileURL(record.volumePath, DirectoryHint::isDirectory));
        if (!mounted || !mounted->isVolume || mounted->uuid != record.volumeUUID) {
            return std::nullopt;
        }
    }
    MoveSearch search(files, record);
    const fs::path root(record.volumePath);
    for (fs::path folder = fs::path(record.path).parent_path();; folder = folder.parent_path()) {
        if (std::optional<std::string> found = search.below(folder.string()); found || search.ended()) {
            return found;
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

FileBookmarks::FileBookmarks(const Volumes& volumes, VolumeMounter mountVolume, std::shared_ptr<const FileSystem> files)
    : volumes_(volumes), mountVolume_(std::move(mountVolume)),
      files_(files ? std::move(files) : std::make_shared<LinuxFileSystem>()) {}

Expected<Bytes, Error> FileBookmarks::create(const Url& url, std::uint64_t options, bool includesRemountURL) {
    if (!url.isFileURL()) {
        return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "Only file locations can be bookmarked."));
    }
    const std::string path = url.standardized().path();
    const auto info = identityAt(*files_, path);
    if (!info) {
        return unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile, {}, path).withUnderlying(info.error()));
    }
    Record record;
    record.path = path;
    record.device = info->device;
    record.inode = info->inode;
    record.creationTime = info->creationTime;
    record.isDirectory = info->isDirectory;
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
        // At its own path an identity without birth times to compare is trusted: nothing is retargeted.
        const auto info = identityAt(*files_, record->path);
        if (info && hasRecordedIdentity(*record, *info) &&
            (!record->creationTime || !info->creationTime || isRecordedFile(*record, *info))) {
            return BookmarkResolution{Url::fileURL(record->path, directoryHint(record->isDirectory)), false};
        }
        return std::nullopt;
    };
    if (auto found = recordedFile()) {
        return *found;
    }
    if (const std::optional<std::string> moved = findMovedFile(*record, volumes_, *files_)) {
        return BookmarkResolution{Url::fileURL(*moved, directoryHint(record->isDirectory)), true};
    }
    const auto atPath = identityAt(*files_, record->path);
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
            if (const auto found = identityAt(*files_, candidate)) {
                return BookmarkResolution{Url::fileURL(candidate, directoryHint(found->isDirectory)), true};
            }
        } else if (!atPath) {
            return unexpected(Error::cocoa(CocoaError::fileNoSuchFile,
                                           "The volume “" + record->volumeName + "” is not mounted.", record->path));
        }
    }
    if (atPath) {
        return BookmarkResolution{Url::fileURL(record->path, directoryHint(atPath->isDirectory)), true};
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
