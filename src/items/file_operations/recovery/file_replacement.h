#pragma once

// replaceWithRecovery: puts a source at a destination's place, replacing what is there, so that a
// crash or power loss at any moment loses neither item.
//
// - A plain rename is tried first. Where it cannot work (a non-empty folder at the destination, a
//   file and a folder, or two names of one object) the original is moved aside into a recovery
//   folder beside the destination, the source is installed, and only then is the original
//   deleted. The recovery record is written with the phase reached before each step, and every
//   step is confirmed by file identities before the next; a state other than the expected one is
//   ESTALE, which counts as indeterminate.
// - It returns normally only when the destination holds the source. Otherwise it fails with the
//   validation refusal, with the plain error of a step after which everything is verified back in
//   place (and the record and folder removed), or with a FileTransferIssue that says what is
//   where; an issue whose record stays names it as `recoveryRecordURL` for the recovery review.
// - `renameItem` and `renameItemExclusively` are the two default move operations: rename(2), and
//   the rename that never replaces anything (EEXIST).
// Synchronous and stateless; blocks on the disk, so run it off the main thread.

#include "foundation/url.h"
#include "items/file_operations/file_operation_failure.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "platform/files/file_system.h"

#include <functional>

namespace zelmar {

using FileMoveOperation = std::function<Expected<void, Error>(const Url& from, const Url& to)>;

Expected<void, FileOperationFailure> replaceWithRecovery(platform::FileSystem& files, const Url& source,
                                                         const Url& destination, const FileMoveRecoveryStore& store,
                                                         const FileMoveOperation& move,
                                                         const FileMoveOperation& moveExclusively);

Expected<void, Error> renameItem(platform::FileSystem& files, const Url& from, const Url& to);
Expected<void, Error> renameItemExclusively(platform::FileSystem& files, const Url& from, const Url& to);

// Whether an error leaves open if a file operation took effect: decided by the underlying error
// alone when there is one; POSIX interruption, I/O, device, pipe, network and stale-handle codes
// and Cocoa's unknown read and write failures are indeterminate.
bool isIndeterminateFileError(const Error& error);

} // namespace zelmar
