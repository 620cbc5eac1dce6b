#pragma once

// What a file operation of the move and replacement code can fail with: a plain platform error,
// a failed move attempt with its verdict, or a transfer issue that says what is left where.
//
// FileMoveAttemptFailure has no message of its own: consumers unwrap it one level and work with
// its underlying error and its two URLs. `platformError` views any failure as a platform error
// object (domain, code, description, user info), as log lines and the error tests need it.

#include "foundation/error.h"
#include "foundation/url.h"
#include "items/file_operations/moves/file_transfer_issue.h"

#include <variant>

namespace zelmar {

struct FileMoveAttemptFailure {
    Error underlyingError;
    Url source;
    Url destination;
    bool verifiedUnchanged = false;

    bool operator==(const FileMoveAttemptFailure&) const = default;
};

using FileOperationFailure = std::variant<Error, FileMoveAttemptFailure, FileTransferIssue>;

Error platformError(const FileOperationFailure& failure);

} // namespace zelmar
