/*
 * Replaces a destination item with two exclusive renames and one removal: the original goes to its
 * retained place, the source takes the destination, and the retained original is deleted last.
 * Between these steps the identities found on disk are compared with the set expected at that
 * point, because a rename's own result does not settle what is where. The saved phase moves ahead
 * of the source's rename and again ahead of the deletion. A failure before anything moved ends in
 * notBegun, a failure with the original known to be parked ends in restoreOriginal, and the rest
 * become issues that keep the record.
 */
#include "items/file_replacement.h"

#include "items/file_move_attempt.h"

namespace zelmar {
namespace {

using Phase = FileMoveRecoveryRecord::Phase;
using Kind = FileTransferIssue::Kind;

// Used while the original may be at the destination or in the recovery folder, so the text sends
// the user to look at both.
constexpr std::string_view kUnconfirmedBothPlaces =
    "The replacement's outcome could not be confirmed. Review both locations and the recovery folder before trying "
    "again.";
// Used once parking has been confirmed, so the text can say where the original is.
constexpr std::string_view kUnconfirmedParked =
    "The replacement's outcome could not be confirmed. The original is kept in the recovery folder.";
constexpr std::string_view kOriginalNotRemoved =
    "The replacement completed, but the original could not be removed from its recovery folder.";

// Supplies an error where confirm found a mismatch but no system call failed, so there is none to
// pass on.
Error unconfirmed() {
    return Error::cocoa(CocoaError::fileWriteUnknown, "The items were not where the replacement expected them.");
}

} // namespace

void CrashSafeReplacement::reached(Step step) const {
    if (stepHook_) {
        stepHook_(step);
    }
}

// Reads every place afresh. A read that fails counts as a mismatch, while an empty expected
// identity matches a place where no entry was found. The staging folder's own identity is compared
// too, so a different folder at the same path does not pass. Without checksSource the answer
// covers the original's whereabouts alone, which is enough to decide whether it can go back.
bool CrashSafeReplacement::confirm(const FileMoveRecoveryRecord& record, const Expectation& expected,
                                   bool checksSource) const {
    const auto matches = [this](const Url& url, const std::optional<FileMoveEntryIdentity>& identity) {
        auto found = FileMoveEntryIdentity::read(files_, url);
        return found && *found == identity;
    };
    return matches(record.directory, record.directoryIdentity) &&
           (!checksSource || matches(record.source, expected.source)) &&
           matches(record.destination, expected.destination) && matches(record.retainedItem(), expected.retained);
}

// With keepsRecord the issue names the recovery folder and the record's URL, so pass true exactly
// when the record has not been finished. The retry flag starts as false, and restoreOriginal is
// the one place that raises it.
FileTransferIssue CrashSafeReplacement::issue(const FileMoveRecoveryRecord& record, Kind kind,
                                              std::optional<Url> recoveryURL, bool keepsRecord, std::string message,
                                              const Error& error) const {
    std::string details = "Source: " + record.source.path() + "\nDestination: " + record.destination.path();
    if (keepsRecord) {
        details += "\nRecovery folder: " + record.directory.path();
    }
    details += "\n" + error.localizedDescription();
    std::optional<Url> recordURL;
    if (keepsRecord) {
        recordURL = store_.recordURL(record);
    }
    return FileTransferIssue{Uuid::random(), kind,  record.destination, std::move(recoveryURL),
                             recordURL,      false, std::move(message), std::move(details)};
}

// Call this only while both items are in their first places, since finishing the record gives up
// the way back. When finishing succeeds the caller's error is passed on unchanged; when it fails,
// the issue carries the finishing error instead.
Expected<void, FileOperationFailure> CrashSafeReplacement::notBegun(const FileMoveRecoveryRecord& record,
                                                                    Error error) const {
    if (auto finished = store_.finish(record); !finished) {
        return unexpected(issue(record, Kind::cleanup, record.directory, true,
                                "The replacement did not begin. The original items remain in place.",
                                finished.error()));
    }
    return unexpected(std::move(error));
}

// Renames exclusively, so an item that appeared at the destination meanwhile is not overwritten
// and the original stays retained. The record is finished only after the original is confirmed
// back, because until then it is what leads to the retained item. When sourceInPlace is false the
// source is left out of the check and the result is not offered for another try.
FileTransferIssue CrashSafeReplacement::restoreOriginal(const FileMoveRecoveryRecord& record, const Error& error,
                                                        bool sourceInPlace) const {
    const Url retained = record.retainedItem();
    auto restored = files_.renameExclusive(retained.path(), record.destination.path());
    if (!restored) {
        logDirectMoveFailure(restored.error(), retained, record.destination, false);
    }
    if (!restored || !confirm(record, {record.sourceIdentity, record.originalIdentity, std::nullopt}, sourceInPlace)) {
        return issue(record, Kind::recovery, retained, true,
                     "The replacement failed and the original could not be put back. It is kept in the recovery "
                     "folder.",
                     error);
    }
    if (auto finished = store_.finish(record); !finished) {
        return issue(record, Kind::cleanup, record.directory, true,
                     "The original was restored, but its recovery folder could not be cleaned up.", finished.error());
    }
    // The record is finished by now, so this issue names neither a recovery location nor a record.
    auto result = issue(record, Kind::direct, std::nullopt, false,
                        "The replacement could not be completed. The original was restored.", error);
    result.sourceCanBeRetried = sourceInPlace;
    return result;
}

Expected<void, FileOperationFailure> CrashSafeReplacement::replaceItem(const Url& source,
                                                                       const Url& destination) const {
    if (auto valid = validateReplacement(files_, source, destination); !valid) {
        return unexpected(valid.error());
    }
    auto prepared = store_.prepare(source, destination);
    if (!prepared) {
        return unexpected(prepared.error());
    }
    FileMoveRecoveryRecord record = std::move(*prepared);
    const Url retained = record.retainedItem();
    // With source A and original B, the source, destination and retained places should hold A, B,
    // nothing at first; then A, nothing, B once parked; then nothing, A, B once installed.
    const Expectation untouched{record.sourceIdentity, record.originalIdentity, std::nullopt};
    const Expectation parked{record.sourceIdentity, std::nullopt, record.originalIdentity};
    const Expectation installed{std::nullopt, record.sourceIdentity, record.originalIdentity};
    if (!confirm(record, untouched)) {
        return notBegun(record, unconfirmed());
    }
    reached(Step::prepared);

    if (auto parking = files_.renameExclusive(destination.path(), retained.path()); !parking) {
        logDirectMoveFailure(parking.error(), destination, retained, false);
        // The disk decides, not the error: a rename can report a failure although it took effect.
        // Only a verified untouched state lets the record be finished.
        if (confirm(record, untouched)) {
            return notBegun(record, parking.error());
        }
        return unexpected(issue(record, Kind::uncertain, record.directory, true, std::string(kUnconfirmedBothPlaces),
                                parking.error()));
    }
    if (!confirm(record, parked)) {
        // If the source alone fails the check, the original is known to be retained and the
        // destination empty, so it can go back. Any other mismatch leaves everything where it is,
        // as a further rename might move the wrong item.
        if (confirm(record, parked, false)) {
            return unexpected(restoreOriginal(record, unconfirmed(), false));
        }
        return unexpected(
            issue(record, Kind::uncertain, record.directory, true, std::string(kUnconfirmedBothPlaces), unconfirmed()));
    }
    reached(Step::originalParked);

    // Saved before the source moves, so a crash during the rename leaves a record that already
    // says installing. If saving fails the source has not been touched and only the original has
    // to go back.
    record.phase = Phase::installing;
    if (auto saved = store_.save(record); !saved) {
        return unexpected(restoreOriginal(record, saved.error(), true));
    }
    reached(Step::installingSaved);

    if (auto installing = files_.renameExclusive(source.path(), destination.path()); !installing) {
        logDirectMoveFailure(installing.error(), source, destination, false);
        // With nothing at the destination the original can always go back, even when the source
        // vanished meanwhile; it is offered for another try only when it is verified in place.
        if (confirm(record, parked, false)) {
            return unexpected(restoreOriginal(record, installing.error(), confirm(record, parked)));
        }
        return unexpected(
            issue(record, Kind::uncertain, retained, true, std::string(kUnconfirmedParked), installing.error()));
    }
    // No restoring is tried here, since the rename reported success and the destination may be
    // occupied. The issue points to the retained original instead.
    if (!confirm(record, installed)) {
        return unexpected(
            issue(record, Kind::uncertain, retained, true, std::string(kUnconfirmedParked), unconfirmed()));
    }
    reached(Step::sourceInstalled);

    // The original is deleted only after this phase is on disk. If saving fails the source is
    // already installed, so the outcome is a cleanup issue and the original is kept; callers must
    // not read every failure as "not replaced".
    record.phase = Phase::installed;
    if (auto saved = store_.save(record); !saved) {
        return unexpected(
            issue(record, Kind::cleanup, retained, true, std::string(kOriginalNotRemoved), saved.error()));
    }
    reached(Step::installedSaved);

    if (auto removed = files_.removeItem(retained.path()); !removed) {
        return unexpected(
            issue(record, Kind::cleanup, retained, true, std::string(kOriginalNotRemoved), removed.error()));
    }
    reached(Step::originalRemoved);

    // Finishing comes last because a failed removal above still needs the record to lead to the
    // retained original.
    if (auto finished = store_.finish(record); !finished) {
        return unexpected(issue(record, Kind::cleanup, record.directory, true,
                                "The replacement completed, but its recovery folder could not be cleaned up.",
                                finished.error()));
    }
    return {};
}

} // namespace zelmar
