/*
 * Keeps the on-disk records of file replacements, so that a later run can tell the user about one
 * that was interrupted. prepare notes the identities of source and destination, makes a staging
 * folder beside the destination and saves a record; save writes it again under the same name, and
 * finish removes the folder and then the record. Decoding treats a record as untrusted input and
 * checks types, ranges, URLs and the staging folder's place before returning it. File identities,
 * not paths alone, decide whether an item is still the one recorded.
 */
#include "items/file_operations/recovery/file_move_recovery_store.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/plist_value.h"
#include "items/file_operations/recovery/file_move_recovery_review.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"

#include <array>
#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace zelmar {
namespace {

constexpr std::string_view kStagingFolderName = "Zelmar Vek Recovery";

// Serves both directions, rawValue for writing and decode for reading. The names are part of the
// file format: after renaming one, records already on disk would be refused as having an unknown
// phase.
constexpr std::array kPhases{
    std::pair{FileMoveRecoveryRecord::Phase::prepared, std::string_view("prepared")},
    std::pair{FileMoveRecoveryRecord::Phase::installing, std::string_view("installing")},
    std::pair{FileMoveRecoveryRecord::Phase::installed, std::string_view("installed")},
};

Error corrupt(std::string description) {
    return Error::cocoa(CocoaError::coderReadCorrupt, std::move(description));
}

// The keys have to match those that decodeIdentity asks for.
PlistValue encodeIdentity(const FileMoveEntryIdentity& identity) {
    return PlistValue::dictionary({{"device", identity.device},
                                   {"inode", identity.inode},
                                   {"type", identity.type},
                                   {"birthSeconds", identity.birthSeconds},
                                   {"birthNanoseconds", identity.birthNanoseconds}});
}

// Lets decode read all members without a check after each one. A missing key yields a shared
// placeholder, static so that the returned reference stays valid, and puts an error in status.
// Like the other readers it writes status only while that still holds success, so the first
// problem found is the one reported.
const PlistValue& member(const PlistValue& object, std::string_view key, Expected<void, Error>& status) {
    static const PlistValue missing;
    const PlistValue* value = object.find(key);
    if (value == nullptr && status) {
        status = unexpected(corrupt("The recovery record has no “" + std::string(key) + "”."));
    }
    return value ? *value : missing;
}

// Returns zero on failure and leaves the error in status, so the result counts only if status is
// still good at the end.
template <typename T> T number(const PlistValue& value, std::string_view key, Expected<void, Error>& status) {
    if (!value.isInteger()) {
        if (status) {
            status = unexpected(corrupt("The recovery record's “" + std::string(key) + "” is not a number."));
        }
        return T{};
    }
    if constexpr (std::is_unsigned_v<T>) {
        const auto result = value.asUInt64();
        // Checks against the target type before narrowing: for a 16-bit "type", 65535 passes and
        // 65536 is out of range instead of wrapping to 0.
        if (result && *result <= std::numeric_limits<T>::max()) {
            return static_cast<T>(*result);
        }
    } else {
        // Only the 64-bit range is checked here, so a signed T has to be std::int64_t, as it is
        // for both birth fields.
        if (const auto result = value.asInt64()) {
            return static_cast<T>(*result);
        }
    }
    if (status) {
        status = unexpected(corrupt("The recovery record's “" + std::string(key) + "” is out of range."));
    }
    return T{};
}

FileMoveEntryIdentity decodeIdentity(const PlistValue& value, Expected<void, Error>& status) {
    FileMoveEntryIdentity identity;
    identity.device = number<std::uint64_t>(member(value, "device", status), "device", status);
    identity.inode = number<std::uint64_t>(member(value, "inode", status), "inode", status);
    identity.type = number<std::uint16_t>(member(value, "type", status), "type", status);
    identity.birthSeconds = number<std::int64_t>(member(value, "birthSeconds", status), "birthSeconds", status);
    identity.birthNanoseconds =
        number<std::int64_t>(member(value, "birthNanoseconds", status), "birthNanoseconds", status);
    return identity;
}

std::string text(const PlistValue& value, std::string_view key, Expected<void, Error>& status) {
    if (const auto* string = value.asString()) {
        return *string;
    }
    if (status) {
        status = unexpected(corrupt("The recovery record's “" + std::string(key) + "” is not text."));
    }
    return {};
}

// Only plain absolute file URLs: a forged record must not steer anything through "..".
std::optional<Url> fileURL(const std::string& text) {
    // The path has to be absolute, since everything derived from the record builds on it.
    auto url = Url::parse(text);
    if (!url || !url->isFileURL() || url->path().empty() || url->path().front() != '/') {
        return std::nullopt;
    }
    // A path that changes when standardized is refused, not repaired: /V/Docs/../x would become
    // /V/x and so does not pass. A query or fragment has no meaning for a file and is refused as
    // well.
    if (url->standardized().path() != url->path() || url->query() || url->fragment()) {
        return std::nullopt;
    }
    return *url;
}

// Accepts the names makeStagingFolder produces: the bare name, or the name with a space and
// digits. "Zelmar Vek Recovery 2" passes, while "Zelmar Vek Recovery2", "Zelmar Vek Recovery 2a"
// and a name ending in the space do not.
bool isStagingFolderName(const std::string& name) {
    if (!name.starts_with(kStagingFolderName)) {
        return false;
    }
    const std::string rest = name.substr(kStagingFolderName.size());
    return rest.empty() ||
           (rest.size() > 1 && rest.front() == ' ' && rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

Error posixFromStatus(int errnum) {
    return platform::posixError(errnum);
}

} // namespace

std::string_view rawValue(FileMoveRecoveryRecord::Phase phase) {
    for (const auto& [value, name] : kPhases) {
        if (value == phase) {
            return name;
        }
    }
    return "prepared";
}

// Has three outcomes that callers must keep apart: an identity, an empty optional when nothing
// exists at the path, and an error when the item could not be examined.
Expected<std::optional<FileMoveEntryIdentity>, Error> FileMoveEntryIdentity::read(const platform::FileSystem& files,
                                                                                  const Url& url) {
    // Links are not followed, so a symbolic link is identified as itself and not as its target.
    auto status = files.stat(url.path(), platform::StatLinks::noFollow);
    if (!status) {
        if (status.error().is(ErrorDomain::posix, ENOENT)) {
            return std::optional<FileMoveEntryIdentity>{};
        }
        return unexpected(status.error());
    }
    // Only the file type bits of the mode are kept, so changing permissions does not change the
    // identity: 0100644 and 0100600 both give 0100000. The birth time tells a new file from an old
    // one whose inode number was used again.
    return std::optional<FileMoveEntryIdentity>{
        FileMoveEntryIdentity{status->device, status->inode, static_cast<std::uint16_t>(status->mode & S_IFMT),
                              status->birth.seconds, status->birth.nanoseconds}};
}

// The original keeps its name inside the staging folder: for the destination /V/Docs/a.txt and the
// folder /V/Docs/Zelmar Vek Recovery this is /V/Docs/Zelmar Vek Recovery/a.txt.
Url FileMoveRecoveryRecord::retainedItem() const {
    return directory.appendingPathComponent(destination.lastPathComponent(), DirectoryHint::notDirectory);
}

// The keys have to match those read by decode, and URLs are written in absolute form because
// fileURL accepts nothing else.
std::string FileMoveRecoveryRecord::encoded() const {
    const auto value = PlistValue::dictionary({{"id", id.uuidString()},
                                               {"sessionID", sessionID.uuidString()},
                                               {"source", source.absoluteString()},
                                               {"destination", destination.absoluteString()},
                                               {"directory", directory.absoluteString()},
                                               {"sourceIdentity", encodeIdentity(sourceIdentity)},
                                               {"originalIdentity", encodeIdentity(originalIdentity)},
                                               {"directoryIdentity", encodeIdentity(directoryIdentity)},
                                               {"phase", std::string(rawValue(phase))}});
    // Every member is a string or an integer, which always have a JSON form.
    return writeJson(value, JsonStyle::compact).value_or(std::string("{}"));
}

Expected<FileMoveRecoveryRecord, Error> FileMoveRecoveryRecord::decode(std::string_view json) {
    auto value = parseJson(json);
    if (!value) {
        return unexpected(value.error());
    }
    if (!value->isDictionary()) {
        return unexpected(corrupt("The recovery record is not a JSON object."));
    }
    Expected<void, Error> status;
    const auto uuid = [&](std::string_view key) {
        auto parsed = Uuid::fromString(text(member(*value, key, status), key, status));
        if (!parsed && status) {
            status = unexpected(corrupt("The recovery record's “" + std::string(key) + "” is not a UUID."));
        }
        return parsed.value_or(Uuid());
    };
    const auto url = [&](std::string_view key) {
        auto parsed = fileURL(text(member(*value, key, status), key, status));
        if (!parsed && status) {
            status = unexpected(corrupt("The recovery record's “" + std::string(key) + "” is not a plain file URL."));
        }
        return parsed.value_or(Url::fileURL("/"));
    };
    // Braced initializers are evaluated from left to right, so with several bad members the error
    // names the first in this order. The phase is provisional until its text has been looked up.
    FileMoveRecoveryRecord record{uuid("id"),
                                  uuid("sessionID"),
                                  url("source"),
                                  url("destination"),
                                  url("directory"),
                                  decodeIdentity(member(*value, "sourceIdentity", status), status),
                                  decodeIdentity(member(*value, "originalIdentity", status), status),
                                  decodeIdentity(member(*value, "directoryIdentity", status), status),
                                  FileMoveRecoveryRecord::Phase::prepared};
    const std::string phase = text(member(*value, "phase", status), "phase", status);
    if (!status) {
        return unexpected(status.error());
    }
    const auto known =
        std::find_if(kPhases.begin(), kPhases.end(), [&](const auto& entry) { return entry.second == phase; });
    // An unknown phase is refused, because the review words its message by the phase and would
    // otherwise describe the wrong state.
    if (known == kPhases.end()) {
        return unexpected(corrupt("The recovery record's phase “" + phase + "” is unknown."));
    }
    record.phase = known->first;
    // Ties the three paths' most sensitive one to its place: for the destination /V/Docs/a.txt,
    // /V/Docs/Zelmar Vek Recovery 2 is accepted and /V/Other/Zelmar Vek Recovery is not. The
    // review looks for the retained item inside this folder, so a record must not be able to name
    // just any directory.
    if (record.directory.deletingLastPathComponent().path() != record.destination.deletingLastPathComponent().path() ||
        !isStagingFolderName(record.directory.lastPathComponent())) {
        return unexpected(
            corrupt("The recovery record's staging folder is not a recovery folder beside its destination."));
    }
    return record;
}

// Each bundle identifier has a registry of its own, so builds with different identifiers do not
// see each other's records. Without an identifier the fixed fallback is used.
Url FileMoveRecoveryStore::sharedRoot(const std::string& applicationSupportPath,
                                      const std::optional<std::string>& bundleIdentifier) {
    return Url::fileURL(applicationSupportPath, DirectoryHint::isDirectory)
        .appendingPathComponent(bundleIdentifier.value_or("co.orvento.ZelmarVek.dev"), DirectoryHint::isDirectory)
        .appendingPathComponent("File Move Recovery", DirectoryHint::isDirectory);
}

Uuid FileMoveRecoveryStore::sessionID() {
    // Initialized once, on the first call, and then the same for the life of the process. The next
    // launch draws another id, which is how its review recognizes records from earlier runs.
    static const Uuid session = Uuid::random();
    return session;
}

std::vector<FileTransferIssue> FileMoveRecoveryStore::recoveryIssues(const Uuid& excludingSession) const {
    return FileMoveRecoveryReview(root_, *files_).recoveryIssues(excludingSession);
}

// The name depends on the id alone, so saving a record again with a later phase goes to the same
// file.
Url FileMoveRecoveryStore::recordURL(const FileMoveRecoveryRecord& record) const {
    return root_.appendingPathComponent(record.id.uuidString() + ".json", DirectoryHint::notDirectory);
}

// Tries "Zelmar Vek Recovery", then "Zelmar Vek Recovery 2", "Zelmar Vek Recovery 3" and so on
// until one can be created. Creation itself is the test for a free name, which leaves no gap
// between checking and making. Only EEXIST moves on to the next number; other errors would repeat
// for every name and end the search.
Expected<Url, Error> FileMoveRecoveryStore::makeStagingFolder(const Url& parent) const {
    for (std::int64_t n = 1;; ++n) {
        const std::string name =
            n == 1 ? std::string(kStagingFolderName) : std::string(kStagingFolderName) + " " + std::to_string(n);
        const Url candidate = parent.appendingPathComponent(name, DirectoryHint::isDirectory);
        // Mode 0700 gives access to the owner alone.
        auto made = files_->makeDirectory(candidate.path(), 0700);
        if (made) {
            return candidate;
        }
        if (!made.error().is(ErrorDomain::posix, EEXIST)) {
            return unexpected(made.error());
        }
        // Stops before the increment could overflow a signed integer, which would be undefined
        // behavior.
        if (n == std::numeric_limits<std::int64_t>::max()) {
            return unexpected(posixFromStatus(EEXIST));
        }
    }
}

// A failure is only logged, because both callers already have an error of their own to return.
void FileMoveRecoveryStore::removeUnusedStagingFolder(const Url& folder) const {
    if (auto removed = files_->removeDirectory(folder.path()); !removed) {
        Loggers::items.error("Could not remove unused recovery folder %{public}s, errno %{public}d", folder.path(),
                             static_cast<int>(removed.error().code));
    }
}

// Moves no file itself; it only sets up what a replacement needs. Both items have to exist, and
// their identities are read before the folder is made, so a missing source or destination fails
// with ENOENT and leaves nothing behind.
Expected<FileMoveRecoveryRecord, Error> FileMoveRecoveryStore::prepare(const Url& source,
                                                                       const Url& destination) const {
    auto sourceIdentity = FileMoveEntryIdentity::read(*files_, source);
    if (!sourceIdentity || !*sourceIdentity) {
        return unexpected(sourceIdentity ? posixFromStatus(ENOENT) : sourceIdentity.error());
    }
    auto originalIdentity = FileMoveEntryIdentity::read(*files_, destination);
    if (!originalIdentity || !*originalIdentity) {
        return unexpected(originalIdentity ? posixFromStatus(ENOENT) : originalIdentity.error());
    }
    // The folder goes beside the destination because decode accepts it nowhere else. From here on
    // a failure has to remove it again, since no record would point to it.
    auto directory = makeStagingFolder(destination.deletingLastPathComponent());
    if (!directory) {
        return unexpected(directory.error());
    }
    auto directoryIdentity = FileMoveEntryIdentity::read(*files_, *directory);
    if (!directoryIdentity || !*directoryIdentity) {
        removeUnusedStagingFolder(*directory);
        return unexpected(directoryIdentity ? posixFromStatus(ENOENT) : directoryIdentity.error());
    }
    FileMoveRecoveryRecord record{Uuid::random(),     sessionID(),         source,
                                  destination,        *directory,          **sourceIdentity,
                                  **originalIdentity, **directoryIdentity, FileMoveRecoveryRecord::Phase::prepared};
    if (auto saved = save(record); !saved) {
        removeUnusedStagingFolder(*directory);
        return unexpected(saved.error());
    }
    return record;
}

Expected<void, Error> FileMoveRecoveryStore::save(const FileMoveRecoveryRecord& record) const {
    // The review reads no records from a folder that is not private, so one saved there would be
    // of no use.
    if (auto isPrivate = ensurePrivateRegistryFolder(*files_, root_); !isPrivate) {
        return isPrivate;
    }
    const std::string json = record.encoded();
    // The review reads at most this many bytes, so a larger record is refused now instead of
    // turning up later as damaged.
    if (json.size() > FileMoveRecoveryRecord::kMaxEncodedSize) {
        return unexpected(Error::posix(EFBIG, "The recovery record would be larger than its review reads.",
                                       recordURL(record).path()));
    }
    return files_->writeAtomically(recordURL(record).path(), Bytes(json.begin(), json.end()));
}

// The folder goes first and the record last, so if removing the folder fails, the record is still
// there to lead the user to it. A folder that is already gone is fine, and only the record is
// retired.
Expected<void, Error> FileMoveRecoveryStore::finish(const FileMoveRecoveryRecord& record) const {
    auto identity = FileMoveEntryIdentity::read(*files_, record.directory);
    if (!identity) {
        return unexpected(identity.error());
    }
    if (*identity) {
        // Something else now stands at the recorded path, so it is left alone and the record is
        // kept.
        if (**identity != record.directoryIdentity) {
            return unexpected(posixFromStatus(ESTALE));
        }
        if (auto removed = files_->removeDirectory(record.directory.path()); !removed) {
            return removed;
        }
    }
    return retireRecord(recordURL(record));
}

Expected<void, Error> FileMoveRecoveryStore::retireRecord(const Url& url) const {
    const std::string path = url.path();
    // Only record files of this registry are ever deleted, whatever URL an issue carries.
    const bool insideRegistry =
        url.isFileURL() && url.standardized().path() == path && url.deletingLastPathComponent().path() == root_.path();
    if (!insideRegistry) {
        Error refused = posixFromStatus(EPERM);
        Loggers::items.error("Could not retire recovery record %{public}s: %{public}@", path, refused);
        return unexpected(refused);
    }
    auto removed = files_->unlink(path);
    // A record that is already gone counts as retired, so calling this twice for the same record
    // succeeds both times.
    if (removed || removed.error().is(ErrorDomain::posix, ENOENT)) {
        return {};
    }
    Loggers::items.error("Could not retire recovery record %{public}s: %{public}@", path, removed.error());
    return unexpected(removed.error());
}

} // namespace zelmar
