/*
 * Tries a plain rename and confirms it by comparing the identities read before and after. When the
 * refusal is one that parking the original can get round, or both names are one object, a
 * RecoveryReplacement takes over with a prepared record. It parks the original, installs the
 * source and deletes the original, checking the locations between moves and saving the phase as it
 * advances. Failures are sorted by isIndeterminateFileError: an indeterminate one stops the work
 * with the items left where they are, while a definite one leads to verifying or restoring them
 * and closing the record.
 */
#include "items/file_operations/recovery/file_replacement.h"

#include "items/file_operations/moves/file_move_attempt.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace zelmar {
namespace {

using Phase = FileMoveRecoveryRecord::Phase;
using Kind = FileTransferIssue::Kind;
using Identity = std::optional<FileMoveEntryIdentity>;
using Outcome = Expected<void, FileOperationFailure>;

// ESTALE matters here beyond what the system returns: stale() uses it for an identity mismatch.
// Without it, a mismatch found after parking would lead to a restore attempt instead of leaving
// the items as they are.
constexpr std::array kIndeterminatePosixCodes{EINTR,        EIO,          ENXIO,        EPIPE,    ENETDOWN,
                                              ENETUNREACH,  ECONNABORTED, ECONNRESET,   ENOTCONN, ETIMEDOUT,
                                              ECONNREFUSED, EHOSTDOWN,    EHOSTUNREACH, ESTALE};

constexpr std::string_view kUnconfirmedMove =
    "The move's outcome could not be confirmed. Review both locations before trying again.";
constexpr std::string_view kNotPrepared = "The original could not be safely prepared for replacement. Review the "
                                          "recovery folder before trying again.";
// Used when both items were verified in place but closing the record failed, so the text can say
// where they are.
constexpr std::string_view kNotBegun = "The replacement did not begin. The original items remain in place.";
constexpr std::string_view kUnconfirmedReplacement = "The replacement's outcome could not be confirmed. The retained "
                                                     "original has been left in the recovery folder.";
constexpr std::string_view kRestored = "The original was restored, but its recovery folder could not be cleaned up.";
// Chosen over the next text when the restore's own error is indeterminate, since the original may
// then be in either place.
constexpr std::string_view kRestoreUnconfirmed = "The replacement failed and restoration could not be confirmed. "
                                                 "Review the destination and recovery folder before trying again.";
constexpr std::string_view kNotRestored = "The replacement failed and the original could not be restored. The "
                                          "retained item is in the recovery folder.";
constexpr std::string_view kFinalLocationsChanged = "The replacement's final locations changed before they could be "
                                                    "confirmed. Review the retained original before trying again.";
constexpr std::string_view kLeftover = "The replacement completed, but the displaced original could not be fully "
                                       "cleaned up. The recovery folder may contain leftover items.";

Error stale() {
    return platform::posixError(ESTALE);
}

bool isFolder(const FileMoveEntryIdentity& identity) {
    return (identity.type & S_IFMT) == S_IFDIR;
}

// The errors after which a rename may still succeed by moving the original aside first.
bool mayNeedRecoveryFolder(const Error& error) {
    // Judges the code alone, without touching the disk; needsRecoveryFolder then checks that it
    // fits the items. EACCES, for example, stops here and goes back to the caller unchanged.
    return error.domain == ErrorDomain::posix &&
           (error.code == EEXIST || error.code == ENOTDIR || error.code == EISDIR || error.code == ENOTEMPTY);
}

// The replacement through a recovery folder, for one prepared record.
class RecoveryReplacement {
public:
    // The file system, store and move operation are held by reference and must outlive this
    // object, which replaceWithRecovery uses as a temporary within one call.
    RecoveryReplacement(platform::FileSystem& files, const FileMoveRecoveryStore& store,
                        const FileMoveOperation& moveExclusively, FileMoveRecoveryRecord record)
        : files_(files), store_(store), moveExclusively_(moveExclusively), record_(std::move(record)),
          retained_(record_.retainedItem()) {}

    // Up to the confirmed parking, a failure goes to notInstalled; from the save of the installing
    // phase to the install, to installationFailed, which can move the original back; after the
    // install nothing is moved back.
    Outcome run() {
        // The record's identities were taken earlier, so this catches an item swapped since then.
        // The empty third identity requires that nothing is at the parking place yet.
        if (auto checked = expectLocations(record_.sourceIdentity, record_.originalIdentity, std::nullopt); !checked) {
            return notInstalled(checked.error());
        }
        // Until the next save the record on disk still says prepared, so a record in that phase
        // can belong to an original that is already parked.
        if (auto parked = moveExclusively_(record_.destination, retained_); !parked) {
            return notInstalled(parked.error());
        }
        if (auto parked = expectLocations(record_.sourceIdentity, std::nullopt, record_.originalIdentity); !parked) {
            return notInstalled(parked.error());
        }
        // Saved before the source moves, so a record still marked prepared means that no install
        // was attempted. If the save fails with ENOSPC, the original is moved back and ENOSPC is
        // returned; with EIO it stays parked.
        record_.phase = Phase::installing;
        if (auto saved = store_.save(record_); !saved) {
            return installationFailed(saved.error());
        }
        // Checked again because the save blocks on the disk and the locations can change
        // meanwhile.
        if (auto parked = expectLocations(record_.sourceIdentity, std::nullopt, record_.originalIdentity); !parked) {
            return installationFailed(parked.error());
        }
        // The exclusive move keeps an item that has appeared at the destination from being
        // overwritten. It fails with EEXIST, and if that item is still there the restore fails the
        // same way, leaving the original in the recovery folder.
        if (auto installed = moveExclusively_(record_.source, record_.destination); !installed) {
            return installationFailed(installed.error());
        }
        // A failure here is reported as uncertain whatever its error, and no restore is tried: the
        // source may already be at the destination, and the parked original may be the remaining
        // copy of the old content.
        if (auto installed = expectLocations(std::nullopt, record_.sourceIdentity, record_.originalIdentity);
            !installed) {
            logDirectMoveFailure(installed.error(), record_.source, record_.destination, false);
            return unexpected(issue(Kind::uncertain, kFinalLocationsChanged, installed.error()));
        }
        return cleanUp();
    }

private:
    Outcome cleanUp() {
        // The installed phase must be on disk before the original is deleted. Otherwise a crash
        // during the deletion would leave a record that says installing with the original partly
        // or wholly gone.
        record_.phase = Phase::installed;
        if (auto saved = store_.save(record_); !saved) {
            return leftover(saved.error());
        }
        // This is the one step that destroys data. It is reached after the source was seen at the
        // destination and the original at its parking place.
        if (auto removed = files_.removeItem(retained_.path()); !removed) {
            return leftover(removed.error());
        }
        // Comes after the removal because finish takes away the staging folder only when it is
        // empty.
        if (auto closed = store_.finish(record_); !closed) {
            return leftover(closed.error());
        }
        return {};
    }

    // An empty expected identity means that nothing may be there. A failed read is passed on as an
    // error, so it counts neither as a match nor as an absence.
    Expected<bool, Error> matches(const Url& url, const Identity& expected) const {
        auto found = FileMoveEntryIdentity::read(files_, url);
        if (!found) {
            return unexpected(found.error());
        }
        return *found == expected;
    }

    // Stops at the first mismatch or read error and returns it as it is, so callers must tell
    // false from an error. Later locations are then not read.
    Expected<bool, Error> allMatch(std::initializer_list<std::pair<const Url*, Identity>> checks) const {
        for (const auto& [url, expected] : checks) {
            auto match = matches(*url, expected);
            if (!match || !*match) {
                return match;
            }
        }
        return true;
    }

    // Turns a plain mismatch into ESTALE, which makes callers treat it as indeterminate.
    Expected<void, Error> expectEach(std::initializer_list<std::pair<const Url*, Identity>> checks) const {
        auto match = allMatch(checks);
        if (!match) {
            return unexpected(match.error());
        }
        return *match ? Expected<void, Error>{} : unexpected(stale());
    }

    // Whether the recovery folder is the one made and the three locations hold exactly what is expected.
    Expected<bool, Error> locationsMatch(const Identity& source, const Identity& destination,
                                         const Identity& retained) const {
        return allMatch({{&record_.directory, record_.directoryIdentity},
                         {&record_.source, source},
                         {&record_.destination, destination},
                         {&retained_, retained}});
    }

    Expected<void, Error> expectLocations(const Identity& source, const Identity& destination,
                                          const Identity& retained) const {
        return expectEach({{&record_.directory, record_.directoryIdentity},
                           {&record_.source, source},
                           {&record_.destination, destination},
                           {&retained_, retained}});
    }

    // Nothing installed yet: the plain error when both items are verified in place and the record
    // is closed, an issue otherwise.
    Outcome notInstalled(const Error& error) const {
        logDirectMoveFailure(error, record_.destination, retained_, false);
        // With an indeterminate error the rename may still have taken effect, so the record and
        // folder stay for the review. An EACCES goes on to the check below and, once both items
        // are seen in place and the record is closed, is returned plainly.
        if (isIndeterminateFileError(error)) {
            return unexpected(issue(Kind::uncertain, kNotPrepared, error));
        }
        auto untouched = locationsMatch(record_.sourceIdentity, record_.originalIdentity, std::nullopt);
        if (!untouched || !*untouched) {
            return unexpected(issue(Kind::uncertain, kNotPrepared, error));
        }
        if (auto closed = closeOrReport(kNotBegun); !closed) {
            return closed;
        }
        return unexpected(error);
    }

    Outcome installationFailed(const Error& error) const {
        logDirectMoveFailure(error, record_.source, record_.destination, false);
        // Tested before the restore: if the install may have happened, moving the original back
        // could collide with the new item.
        if (isIndeterminateFileError(error)) {
            return unexpected(issue(Kind::uncertain, kUnconfirmedReplacement, error));
        }
        // Both errors go into the issue's details, but the restore's error alone picks the kind.
        // An install refused with EACCES and a restore refused with EEXIST give a recovery issue
        // with kNotRestored.
        if (auto restored = restoreOriginal(); !restored) {
            const Error& failure = restored.error();
            logDirectMoveFailure(failure, retained_, record_.destination, false);
            const bool unconfirmed = isIndeterminateFileError(failure);
            return unexpected(issue(unconfirmed ? Kind::uncertain : Kind::recovery,
                                    unconfirmed ? kRestoreUnconfirmed : kNotRestored, error, failure));
        }
        if (auto closed = closeOrReport(kRestored); !closed) {
            return closed;
        }
        return unexpected(error);
    }

    Expected<void, Error> restoreOriginal() const {
        // The destination is left out of this check because the exclusive move below refuses an
        // occupied one itself.
        if (auto ready = expectEach({{&record_.source, record_.sourceIdentity},
                                     {&retained_, record_.originalIdentity},
                                     {&record_.directory, record_.directoryIdentity}});
            !ready) {
            return ready;
        }
        if (auto moved = moveExclusively_(retained_, record_.destination); !moved) {
            return moved;
        }
        // A mismatch after the move back gives ESTALE, so it is reported as an unconfirmed restore
        // and the record stays open.
        return expectLocations(record_.sourceIdentity, record_.originalIdentity, std::nullopt);
    }

    // The source is already at the destination here, so the failure concerns the cleanup alone and
    // sourceCanBeRetried stays false.
    Outcome leftover(const Error& error) const {
        logDirectMoveFailure(error, retained_, record_.destination, false);
        return unexpected(issue(Kind::cleanup, kLeftover, error));
    }

    // Success means the record is closed and the caller goes on to return its own plain error. On
    // failure the issue carries the closing error, not the one that stopped the replacement.
    Outcome closeOrReport(std::string_view message) const {
        auto closed = store_.finish(record_);
        if (closed) {
            return {};
        }
        logDirectMoveFailure(closed.error(), retained_, record_.destination, false);
        FileTransferIssue report = issue(Kind::cleanup, message, closed.error());
        report.sourceCanBeRetried = record_.phase != Phase::installed && sourceCanBeRetried();
        return unexpected(std::move(report));
    }

    // The recovery folder is not checked, since finish may have removed it before failing to
    // retire the record. A read error counts as no.
    bool sourceCanBeRetried() const {
        auto inPlace = allMatch({{&record_.source, record_.sourceIdentity},
                                 {&record_.destination, record_.originalIdentity},
                                 {&retained_, std::nullopt}});
        if (!inPlace) {
            logDirectMoveFailure(inPlace.error(), record_.source, record_.destination, false);
            return false;
        }
        return *inPlace;
    }

    // Takes the record's own ID and URL, so the issue can be traced to the file in the registry.
    // Retrying is off by default; closeOrReport turns it on after its check.
    FileTransferIssue issue(Kind kind, std::string_view message, const Error& error,
                            const std::optional<Error>& restoreFailure = std::nullopt) const {
        std::string details = "Source: " + record_.source.path() + "\nDestination: " + record_.destination.path() +
                              "\nRecovery folder: " + record_.directory.path() + "\n" + error.localizedDescription();
        if (restoreFailure) {
            details += "\n" + restoreFailure->localizedDescription();
        }
        return FileTransferIssue{record_.id,
                                 kind,
                                 record_.destination,
                                 record_.directory,
                                 store_.recordURL(record_),
                                 false,
                                 std::string(message),
                                 std::move(details)};
    }

    platform::FileSystem& files_;
    const FileMoveRecoveryStore& store_;
    const FileMoveOperation& moveExclusively_;
    // Must stay declared before retained_, whose initializer reads it: members are initialized in
    // declaration order.
    FileMoveRecoveryRecord record_;
    Url retained_;
};

// No record exists at this stage, so the ID is random and the folder and record URLs are empty.
FileTransferIssue unconfirmedMove(const Url& source, const Url& destination, const Error& error) {
    return FileTransferIssue{Uuid::random(),
                             Kind::uncertain,
                             destination,
                             std::nullopt,
                             std::nullopt,
                             false,
                             std::string(kUnconfirmedMove),
                             "Source: " + source.path() + "\nDestination: " + destination.path() + "\n" +
                                 error.localizedDescription()};
}

struct Identities {
    Identity source;
    Identity destination;
};

// A missing item gives an empty identity, not an error, so callers must test both levels.
Expected<Identities, Error> readIdentities(platform::FileSystem& files, const Url& source, const Url& destination) {
    auto sourceIdentity = FileMoveEntryIdentity::read(files, source);
    if (!sourceIdentity) {
        return unexpected(sourceIdentity.error());
    }
    auto destinationIdentity = FileMoveEntryIdentity::read(files, destination);
    if (!destinationIdentity) {
        return unexpected(destinationIdentity.error());
    }
    return Identities{*sourceIdentity, *destinationIdentity};
}

Expected<void, Error> confirmDirectMove(platform::FileSystem& files, const Url& source, const Url& destination,
                                        const Identity& sourceBefore) {
    auto now = readIdentities(files, source, destination);
    if (!now) {
        return unexpected(now.error());
    }
    // The first test keeps a source that was missing from the start from passing: with the
    // destination missing too, two empty identities would compare equal.
    const bool confirmed = sourceBefore && !now->source && now->destination == sourceBefore;
    return confirmed ? Expected<void, Error>{} : unexpected(stale());
}

// After a refused plain rename: whether moving the original aside can do what the rename could not.
Expected<bool, Error> needsRecoveryFolder(platform::FileSystem& files, const Url& source, const Url& destination,
                                          const Error& error) {
    // Read afresh, because the items may have changed since the rename was refused. If either is
    // gone, the caller gets the original error.
    auto now = readIdentities(files, source, destination);
    if (!now) {
        return unexpected(now.error());
    }
    if (!now->source || !now->destination) {
        return false;
    }
    const bool sourceIsFolder = isFolder(*now->source);
    const bool destinationIsFolder = isFolder(*now->destination);
    if (sourceIsFolder && destinationIsFolder) {
        return error.code == EEXIST || error.code == ENOTEMPTY;
    }
    // A file renamed onto a folder gives EISDIR, and a folder onto a file ENOTDIR. Two non-folders
    // end up false, as a plain rename can replace one with the other.
    return sourceIsFolder != destinationIsFolder && (error.code == ENOTDIR || error.code == EISDIR);
}

} // namespace

Expected<void, FileOperationFailure> replaceWithRecovery(platform::FileSystem& files, const Url& source,
                                                         const Url& destination, const FileMoveRecoveryStore& store,
                                                         const FileMoveOperation& move,
                                                         const FileMoveOperation& moveExclusively) {
    if (auto valid = validateReplacement(files, source, destination); !valid) {
        return unexpected(valid.error());
    }
    auto before = readIdentities(files, source, destination);
    if (!before) {
        return unexpected(before.error());
    }
    // A rename between two names of one object would do nothing, so such a pair goes aside at once.
    const bool oneObject = before->source && before->source == before->destination;
    // The test for a present source above matters: two missing items would also compare equal and
    // skip the rename that reports the real error.
    if (!oneObject) {
        auto moved = move(source, destination);
        if (moved) {
            if (auto confirmed = confirmDirectMove(files, source, destination, before->source); !confirmed) {
                return unexpected(unconfirmedMove(source, destination, confirmed.error()));
            }
            return {};
        }
        const Error& error = moved.error();
        logDirectMoveFailure(error, source, destination, false);
        // Must come before the fallback, which would otherwise start moving items after a rename
        // that may have worked.
        if (isIndeterminateFileError(error)) {
            return unexpected(unconfirmedMove(source, destination, error));
        }
        if (!mayNeedRecoveryFolder(error)) {
            return unexpected(error);
        }
        auto aside = needsRecoveryFolder(files, source, destination, error);
        if (!aside) {
            return unexpected(aside.error());
        }
        if (!*aside) {
            return unexpected(error);
        }
    }
    auto prepared = store.prepare(source, destination);
    if (!prepared) {
        return unexpected(prepared.error());
    }
    return RecoveryReplacement(files, store, moveExclusively, std::move(*prepared)).run();
}

// Takes the file system as an extra first argument, so it has to be bound before it can serve as a
// FileMoveOperation.
Expected<void, Error> renameItem(platform::FileSystem& files, const Url& from, const Url& to) {
    return files.rename(from.path(), to.path());
}

Expected<void, Error> renameItemExclusively(platform::FileSystem& files, const Url& from, const Url& to) {
    return files.renameExclusive(from.path(), to.path());
}

bool isIndeterminateFileError(const Error& error) {
    // Follows the first underlying error down to the innermost one. A fileWriteUnknown that wraps
    // ENOSPC is therefore definite, though it would be indeterminate alone.
    if (!error.underlying.empty()) {
        return isIndeterminateFileError(error.underlying.front());
    }
    if (error.domain == ErrorDomain::posix) {
        return std::find(kIndeterminatePosixCodes.begin(), kIndeterminatePosixCodes.end(), error.code) !=
               kIndeterminatePosixCodes.end();
    }
    return error.is(ErrorDomain::cocoa, CocoaError::fileReadUnknown) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileWriteUnknown);
}

} // namespace zelmar
