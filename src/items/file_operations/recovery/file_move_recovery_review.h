#pragma once

// FileMoveRecoveryReview: turns the recovery records that interrupted replacements left in the
// registry folder into issues for the user.
//
// - It only reads: nothing is moved, deleted or rewritten.
// - Only "*.json" files of the registry count, in path order; records of `excludingSession` (the
//   running process) are skipped.
// - Records in a folder that is not private to the user (recovery_registry_folder.h) may be
//   planted: such a folder counts as unreadable and none of its records is read.
// - It never fails: an unreadable registry is one issue with a fresh id, a damaged or forged record
//   an issue naming the record file, each with an error line.
// An immutable value over a FileSystem; calls block on the disk and are safe from several threads.

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "platform/files/file_system.h"

#include <optional>
#include <vector>

namespace zelmar {

class FileMoveRecoveryReview {
public:
    FileMoveRecoveryReview(Url root, const platform::FileSystem& files) : root_(std::move(root)), files_(&files) {}

    std::vector<FileTransferIssue> recoveryIssues(const Uuid& excludingSession) const;

private:
    std::optional<FileTransferIssue> issueForRecord(const Url& url, const Uuid& excludingSession) const;

    Url root_;
    const platform::FileSystem* files_;
};

} // namespace zelmar
