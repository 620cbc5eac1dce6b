/*
 * Wraps a move so that its failure can carry evidence that nothing changed. Both names are
 * recorded before the operation runs; after an unclear error they are read again, and only full
 * equality earns the verdict that lets the direct move retry the item. The same readings of device
 * and inode decide whether two URLs name one directory entry, which guards replacements and moves
 * of an item onto itself. The error helpers look inside a failed attempt, since its own error view
 * hides the original domain and code.
 */
#include "items/file_operations/moves/file_move_attempt.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <sys/stat.h>

#include <fmt/format.h>

namespace zelmar {
namespace {

using FileMoveAttempt::Entry;

// State of both names before the move. An empty destination means the name was free; a destination
// that could not be read yields no snapshot at all.
struct Snapshot {
    Entry source;
    std::optional<Entry> destination;
};

bool isFileOrLink(const Entry& entry) {
    // The mask drops the permission bits: mode 0100644 & 0170000 leaves 0100000, a regular file.
    // Folders fail the test; their entry would not show a change deeper inside them.
    const auto type = entry.mode & S_IFMT;
    return type == S_IFREG || type == S_IFLNK;
}

// Having no snapshot does not stop the move. It only rules out the "verified unchanged" verdict if
// the move then fails.
std::optional<Snapshot> takeSnapshot(const platform::FileSystem& files, const Url& source, const Url& destination) {
    auto sourceEntry = FileMoveAttempt::readEntry(files, source);
    if (!sourceEntry) {
        logDirectMoveFailure(sourceEntry.error(), source, destination, false);
        return std::nullopt;
    }
    // The first dereference opens the Expected, the second the optional entry, so a missing source
    // is caught before its mode is read.
    if (!*sourceEntry || !isFileOrLink(**sourceEntry)) {
        return std::nullopt;
    }
    auto destinationEntry = FileMoveAttempt::readEntry(files, destination);
    if (!destinationEntry) {
        logDirectMoveFailure(destinationEntry.error(), source, destination, false);
        return std::nullopt;
    }
    if (*destinationEntry && !isFileOrLink(**destinationEntry)) {
        return std::nullopt;
    }
    return Snapshot{**sourceEntry, *destinationEntry};
}

// Only a failure whose cause is unknown and not nested is worth checking against the snapshot.
bool mayBeUnchanged(const Error& error) {
    return (error.is(ErrorDomain::cocoa, CocoaError::fileReadUnknown) ||
            error.is(ErrorDomain::cocoa, CocoaError::fileWriteUnknown)) &&
           error.underlying.empty() && error.multipleUnderlying.empty();
}

// `source` and `destination` serve only the log line. A failed reading counts as changed, while a
// name that was free before and is still free compares equal, as two empty optionals do.
bool entryUnchanged(const platform::FileSystem& files, const Url& url, const std::optional<Entry>& before,
                    const Url& source, const Url& destination) {
    auto now = FileMoveAttempt::readEntry(files, url);
    if (!now) {
        logDirectMoveFailure(now.error(), source, destination, false);
        return false;
    }
    return *now == before;
}

std::string canonicalPath(const platform::FileSystem& files, const Url& url) {
    // Only the enclosing folder is resolved, because the last component may itself be a link and
    // must be compared as the link, not its target. With /a/l pointing to /b, /a/l/f becomes /b/f.
    const std::string folder = files.resolvingSymlinks(url.deletingLastPathComponent().path());
    return Url::fileURL(folder, DirectoryHint::isDirectory)
        .appendingPathComponent(url.lastPathComponent(), DirectoryHint::notDirectory)
        .standardized()
        .path();
}

} // namespace

Expected<std::optional<Entry>, Error> FileMoveAttempt::readEntry(const platform::FileSystem& files, const Url& url) {
    const std::string path = url.path();
    auto status = files.stat(path, platform::StatLinks::noFollow);
    if (!status) {
        // A missing entry is a valid answer, returned as an empty optional; other errors say
        // nothing about the entry and are passed on as failures.
        if (status.error().is(ErrorDomain::posix, ENOENT)) {
            return std::optional<Entry>{};
        }
        return unexpected(status.error());
    }
    Entry entry;
    entry.device = status->device;
    entry.inode = status->inode;
    entry.mode = static_cast<std::uint16_t>(status->mode);
    entry.size = status->size;
    // The change time also moves when permissions or ownership change, which leaves the
    // modification time as it was.
    entry.changeSeconds = status->change.seconds;
    entry.changeNanoseconds = status->change.nanoseconds;
    entry.modificationSeconds = status->modification.seconds;
    entry.modificationNanoseconds = status->modification.nanoseconds;
    entry.birthSeconds = status->birth.seconds;
    entry.birthNanoseconds = status->birth.nanoseconds;
    // The target text of a link becomes part of the entry. If it cannot be read, the whole reading
    // fails instead of giving an entry that looks complete.
    if ((status->mode & S_IFMT) == S_IFLNK) {
        auto destination = files.readLink(path);
        if (!destination) {
            return unexpected(destination.error());
        }
        entry.linkDestination = std::move(*destination);
    }
    return std::optional<Entry>{std::move(entry)};
}

Expected<void, FileMoveAttemptFailure> FileMoveAttempt::perform(const platform::FileSystem& files, const Url& source,
                                                                const Url& destination, const Operation& operation) {
    // Must stay ahead of the operation, as the earlier state cannot be read once the move has run.
    const auto snapshot = takeSnapshot(files, source, destination);
    auto moved = operation(source, destination);
    if (moved) {
        return {};
    }
    const Error& error = moved.error();
    // The order matters: the error is tested first, so a clear failure such as EEXIST costs no
    // further file access, and the snapshot is tested before it is dereferenced.
    const bool verifiedUnchanged = mayBeUnchanged(error) && snapshot &&
                                   entryUnchanged(files, source, snapshot->source, source, destination) &&
                                   entryUnchanged(files, destination, snapshot->destination, source, destination);
    return unexpected(FileMoveAttemptFailure{error, source, destination, verifiedUnchanged});
}

std::optional<DirectoryEntryIdentity> directoryEntryIdentity(const platform::FileSystem& files, const Url& url,
                                                             bool followsSymbolicLinks) {
    const std::string path = url.path();
    auto status = files.stat(path, followsSymbolicLinks ? platform::StatLinks::follow : platform::StatLinks::noFollow);
    if (!status) {
        Loggers::items.debug("Could not inspect the directory entry at %{public}s, errno %{public}d", path,
                             static_cast<int>(status.error().code));
        return std::nullopt;
    }
    // An inode number is unique only within its device, so the two are compared together.
    return DirectoryEntryIdentity{status->device, status->inode};
}

// Equal device and inode are not enough, since hard links /a/x and /b/x share both; the enclosing
// folders must match too. The entries are read without following links, the folders with following
// them. A failed reading answers false.
bool isSameDirectoryEntry(const platform::FileSystem& files, const Url& a, const Url& b) {
    const auto first = directoryEntryIdentity(files, a, false);
    if (!first) {
        return false;
    }
    const auto second = directoryEntryIdentity(files, b, false);
    if (!second || *second != *first) {
        return false;
    }
    const auto firstFolder = directoryEntryIdentity(files, a.deletingLastPathComponent(), true);
    if (!firstFolder) {
        return false;
    }
    const auto secondFolder = directoryEntryIdentity(files, b.deletingLastPathComponent(), true);
    return secondFolder && *secondFolder == *firstFolder;
}

Expected<void, Error> validateReplacement(const platform::FileSystem& files, const Url& source,
                                          const Url& destination) {
    const std::string sourcePath = canonicalPath(files, source);
    const std::string destinationPath = canonicalPath(files, destination);
    // The added slash limits the prefix tests to whole components: /a/bc does not lie inside /a/b,
    // but /a/b/c does. Both directions are refused, so neither item may contain the other. The
    // entry test also catches one item under two spellings.
    const bool refused = isSameDirectoryEntry(files, source, destination) || sourcePath == destinationPath ||
                         sourcePath.starts_with(destinationPath + "/") || destinationPath.starts_with(sourcePath + "/");
    if (refused) {
        return unexpected(Error::cocoa(CocoaError::fileWriteInvalidFileName,
                                       "An item cannot replace itself or an enclosing folder.", source.path()));
    }
    return {};
}

bool isAlreadyExistsError(const FileOperationFailure& failure) {
    // The attempt is opened before `platformError` is used, because that view would replace the
    // code looked for here with 0.
    if (const auto* attempt = std::get_if<FileMoveAttemptFailure>(&failure)) {
        return isAlreadyExistsError(attempt->underlyingError);
    }
    const Error error = platformError(failure);
    // ENOTEMPTY counts as a taken name as well: a rename onto a folder that has contents may
    // report it in place of EEXIST.
    return error.is(ErrorDomain::cocoa, CocoaError::fileWriteFileExists) || error.is(ErrorDomain::posix, EEXIST) ||
           error.is(ErrorDomain::posix, ENOTEMPTY);
}

// Builds text such as {NSFilePath = "/a"; key = "v"}, with the separator left out before the first
// pair. Of the underlying errors only the first is included.
std::string userInfoDescription(const Error& error) {
    std::string info;
    const auto append = [&info](std::string_view key, const std::string& value) {
        info += fmt::format("{}{} = \"{}\"", info.empty() ? "" : "; ", key, value);
    };
    if (!error.filePath.empty()) {
        append("NSFilePath", error.filePath);
    }
    for (const auto& [key, value] : error.userInfo) {
        append(key, value);
    }
    if (!error.underlying.empty()) {
        append("NSUnderlyingError", error.underlying.front().debugDescription());
    }
    return "{" + info + "}";
}

void logDirectMoveFailure(const FileOperationFailure& failure, const Url& source, const Url& destination,
                          bool expected) {
    // An attempt brings its own URLs, which take precedence over the arguments, and its original
    // error, so the log shows the real domain and code.
    const auto* attempt = std::get_if<FileMoveAttemptFailure>(&failure);
    const Error error = attempt ? attempt->underlyingError : platformError(failure);
    const Url& from = attempt ? attempt->source : source;
    const Url& to = attempt ? attempt->destination : destination;
    Loggers::items.log(expected ? LogLevel::info : LogLevel::error,
                       "Direct move from %{public}s to %{public}s failed. Domain: %{public}s, code: %{public}ld, "
                       "reason: %{public}s, details: %{public}s",
                       from.path(), to.path(), error.domain, static_cast<long>(error.code),
                       error.localizedDescription(), userInfoDescription(error));
}

} // namespace zelmar
