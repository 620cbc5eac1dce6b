#pragma once

// CrashSafeReplacement: replaces the item at a destination by a source so that a crash or power
// loss at any moment loses neither item. The original is parked in a staging folder beside the
// destination, the source is renamed into place, and the parked original is removed last; before
// each step the recovery record is saved with the phase reached, and every step is confirmed by
// the identities of the items before the next one.
//
// It returns normally only when the destination holds the source. Otherwise:
// - the guard's refusal, or a failure before anything moved (with its staging folder removed
//   again), is the plain error;
// - anything else is a FileTransferIssue saying what is where. `sourceCanBeRetried` is true only
//   when the source and the original were verified back in their places; an issue whose record
//   stays names it as `recoveryRecordURL`, and the recovery review reports it later.
// Blocks on the disk; run it off the main thread.

#include "items/file_move_recovery_store.h"
#include "items/file_operation_failure.h"
#include "platform/file_system.h"

#include <functional>

namespace zelmar {

class CrashSafeReplacement {
public:
    // The moments after each durable step; tests stop a process there.
    enum class Step { prepared, originalParked, installingSaved, sourceInstalled, installedSaved, originalRemoved };
    using StepHook = std::function<void(Step)>;

    CrashSafeReplacement(platform::FileSystem& files, FileMoveRecoveryStore store, StepHook stepHook = {})
        : files_(files), store_(std::move(store)), stepHook_(std::move(stepHook)) {}

    Expected<void, FileOperationFailure> replaceItem(const Url& source, const Url& destination) const;

private:
    // Expected identities; nothing means "no entry there".
    struct Expectation {
        std::optional<FileMoveEntryIdentity> source;
        std::optional<FileMoveEntryIdentity> destination;
        std::optional<FileMoveEntryIdentity> retained;
    };

    bool confirm(const FileMoveRecoveryRecord& record, const Expectation& expected, bool checksSource = true) const;
    void reached(Step step) const;
    Expected<void, FileOperationFailure> notBegun(const FileMoveRecoveryRecord& record, Error error) const;
    FileTransferIssue restoreOriginal(const FileMoveRecoveryRecord& record, const Error& error,
                                      bool sourceInPlace) const;
    FileTransferIssue issue(const FileMoveRecoveryRecord& record, FileTransferIssue::Kind kind,
                            std::optional<Url> recoveryURL, bool keepsRecord, std::string message,
                            const Error& error) const;

    platform::FileSystem& files_;
    FileMoveRecoveryStore store_;
    StepHook stepHook_;
};

} // namespace zelmar
