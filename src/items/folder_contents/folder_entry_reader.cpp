#include "items/folder_contents/folder_entry_reader.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

namespace zelmar {

namespace {

constexpr std::string_view kFinderInfo = "com.apple.FinderInfo";
constexpr std::string_view kDateAdded = "com.apple.metadata:kMDItemDateAdded";
// Finder flags, the big-endian word at byte 8 of the Finder info.
constexpr std::uint8_t kInvisibleFlag = 0x40;

using Entries = std::vector<FolderContentsEntry>;
using Date = std::chrono::system_clock::time_point;

Date date(const platform::FileTime& time) {
    return Date(std::chrono::seconds(time.seconds)) +
           std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(time.nanoseconds));
}

bool errnoIs(const Error& error, int number) {
    return error.is(ErrorDomain::posix, number) ||
           std::any_of(error.underlying.begin(), error.underlying.end(),
                       [number](const Error& cause) { return cause.is(ErrorDomain::posix, number); });
}

// The listing failure as the file manager reports it.
Error listingError(const Error& error, const std::string& path) {
    if (error.domain == ErrorDomain::cocoa) {
        return error;
    }
    if (errnoIs(error, ENOENT) || errnoIs(error, ENOTDIR)) {
        return Error::cocoa(CocoaError::fileReadNoSuchFile, "The folder doesn’t exist.", path).withUnderlying(error);
    }
    if (errnoIs(error, EACCES) || errnoIs(error, EPERM)) {
        return Error::cocoa(CocoaError::fileReadNoPermission,
                            "The folder couldn’t be opened because you don’t have permission to see its contents.",
                            path)
            .withUnderlying(error);
    }
    return Error::cocoa(CocoaError::fileReadUnknown, "The folder couldn’t be opened.", path).withUnderlying(error);
}

struct FinderFacts {
    bool isInvisible = false;
    std::optional<int> labelNumber;
    std::optional<Date> dateAdded;
    std::optional<bool> mayHaveExtendedAttributes;
};

FinderFacts finderFacts(const platform::ExtendedAttributes* attributes, const std::string& path) {
    FinderFacts facts;
    if (!attributes) {
        return facts;
    }
    const Expected<std::vector<std::string>, Error> names = attributes->list(path);
    if (!names) {
        return facts;
    }
    facts.mayHaveExtendedAttributes = !names->empty();
    const auto has = [&names](std::string_view name) {
        return std::find(names->begin(), names->end(), name) != names->end();
    };
    if (has(kFinderInfo)) {
        if (const auto info = attributes->read(path, kFinderInfo, platform::LinkHandling::follow, 32);
            info && *info && (*info)->size() >= 10) {
            facts.isInvisible = ((**info)[8] & kInvisibleFlag) != 0;
            facts.labelNumber = ((**info)[9] >> 1) & 0x07;
        }
    }
    if (has(kDateAdded)) {
        if (const auto stored = attributes->read(path, kDateAdded, platform::LinkHandling::follow, 1024);
            stored && *stored) {
            if (const Expected<PlistValue, Error> value = readPlist(**stored)) {
                facts.dateAdded = value->asDate();
            }
        }
    }
    return facts;
}

class Reader {
public:
    Reader(const FolderEntryReading& reading, const Url& folder) : reading_(reading), folder_(folder) {
        for (const Url& volume : reading.volumes ? reading.volumes->mountedVolumeURLs() : std::vector<Url>{}) {
            volumePaths_.insert(volume.standardized().path());
        }
    }

    Expected<void, Error> read(const FolderContentsEntryBatches& onBatch) {
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        const std::chrono::nanoseconds capturedAt = reading_.clock->now().time_since_epoch();
        const std::string path = folder_.path();
        Expected<std::vector<std::string>, Error> names = reading_.fileSystem->listDirectory(path);
        if (!names) {
            return unexpected(listingError(names.error(), path));
        }
        FolderContentsBatchSizes sizes;
        Entries pending;
        std::size_t skipped = 0;
        for (const std::string& name : *names) {
            if (currentTaskIsCancelled()) {
                return unexpected(Error::cancelled());
            }
            if (name.empty() || name.front() == '.') {
                continue;
            }
            const Url url = folder_.appendingPathComponent(name);
            Expected<std::optional<FolderContentsEntry>, Error> entry = makeEntry(url, name, capturedAt);
            if (!entry) {
                if (errnoIs(entry.error(), EACCES)) {
                    // Listed but not searchable: none of its items can be looked at.
                    return unexpected(listingError(entry.error(), path));
                }
                if (skipped++ == 0) {
                    Loggers::items.error("Could not read folder entry metadata for %{public}s: %{public}@", url.path(),
                                         entry.error());
                }
                continue;
            }
            if (*entry) {
                pending.push_back(std::move(**entry));
                if (sizes.isFull(pending.size())) {
                    onBatch(std::exchange(pending, {}));
                }
            }
        }
        if (skipped > 1) {
            Loggers::items.error("Could not read folder entry metadata for %{public}ld more items of %{public}s",
                                 static_cast<long>(skipped - 1), path);
        }
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        if (!pending.empty()) {
            onBatch(std::move(pending));
        }
        return {};
    }

private:
    // None for an item the Finder hides.
    Expected<std::optional<FolderContentsEntry>, Error> makeEntry(const Url& url, const std::string& name,
                                                                  std::chrono::nanoseconds capturedAt) const {
        const std::string path = url.path();
        Expected<platform::FileStatus, Error> status = reading_.fileSystem->stat(path, platform::StatLinks::follow);
        if (!status && (errnoIs(status.error(), ENOENT) || errnoIs(status.error(), ELOOP))) {
            status = reading_.fileSystem->stat(path, platform::StatLinks::noFollow);
        }
        if (!status) {
            return unexpected(status.error());
        }
        const FinderFacts facts = finderFacts(reading_.attributes, path);
        if (facts.isInvisible) {
            return std::optional<FolderContentsEntry>();
        }
        const bool isFolder = S_ISDIR(status->mode);
        bool isPackage = false;
        bool isApplication = false;
        if (isFolder && !url.pathExtension().empty() && reading_.metadata) {
            const Url folderURL = Url::fileURL(path, DirectoryHint::isDirectory);
            if (const Expected<platform::FileResourceValues, Error> values =
                    reading_.metadata->resourceValues(folderURL)) {
                isPackage = values->isPackage.value_or(false);
                isApplication = values->isApplication.value_or(false);
            }
        }
        const bool isVolume = isFolder && volumePaths_.contains(url.standardized().path());

        FolderContentsEntry entry{
            folder_.appendingPathComponent(name, isFolder ? DirectoryHint::isDirectory : DirectoryHint::notDirectory)};
        entry.name = (isApplication || isVolume) && reading_.metadata ? reading_.metadata->localizedName(path)
                                                                      : displayedName(name);
        entry.isDirectory = isFolder && !isPackage;
        if (!isFolder) {
            entry.size = status->size;
        }
        entry.dateAdded = facts.dateAdded;
        entry.dateModified = date(status->modification);
        if (status->birth != platform::FileTime{}) {
            entry.dateCreated = date(status->birth);
        }
        if (reading_.typeDescription) {
            entry.kind = reading_.typeDescription(path, isFolder);
        }
        entry.iconKind = isApplication       ? FolderContentsIconKind::application
                         : isVolume          ? FolderContentsIconKind::volume
                         : entry.isDirectory ? FolderContentsIconKind::folder
                                             : FolderContentsIconKind::document;
        entry.dateAttributesModified = date(status->change);
        entry.appearanceHints = {facts.labelNumber, facts.mayHaveExtendedAttributes, capturedAt};
        return std::optional(std::move(entry));
    }

    const FolderEntryReading& reading_;
    const Url& folder_;
    std::set<std::string> volumePaths_;
};

} // namespace

Expected<void, Error> readFolderEntries(const FolderEntryReading& reading, const Url& folder,
                                        const FolderContentsEntryBatches& onBatch) {
    return Reader(reading, folder).read(onBatch);
}

Expected<std::vector<FolderContentsEntry>, Error> readFolderEntries(const FolderEntryReading& reading,
                                                                    const Url& folder) {
    Entries entries;
    const Expected<void, Error> read = readFolderEntries(reading, folder, [&entries](Entries batch) {
        entries.insert(entries.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    });
    if (!read) {
        return unexpected(read.error());
    }
    return entries;
}

} // namespace zelmar
