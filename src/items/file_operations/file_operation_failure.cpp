/*
 * Flattens a failure of any of the three alternatives into a single error object.
 */
#include "items/file_operations/file_operation_failure.h"

namespace zelmar {

Error platformError(const FileOperationFailure& failure) {
    if (const auto* error = std::get_if<Error>(&failure)) {
        return *error;
    }
    if (const auto* issue = std::get_if<FileTransferIssue>(&failure)) {
        return Error{"ZelmarVek.FileTransferIssue", 0, issue->localizedDescription(), {}, {}, {}, {}};
    }
    // Only the move attempt is left here; the domain and code of its underlying error are not
    // carried over, just the description.
    const auto& attempt = std::get<FileMoveAttemptFailure>(failure);
    return Error{"ZelmarVek.FileMoveAttemptFailure", 0, attempt.underlyingError.localizedDescription(), {}, {}, {}, {}};
}

} // namespace zelmar
