/*
 * Composes the texts of transfer issues and derives the key that identifies an issue.
 */
#include "items/file_operations/moves/file_transfer_issue.h"

namespace zelmar {

std::string FileTransferIssue::localizedDescription() const {
    return message + "\n" + details;
}

std::string issueKey(const FileTransferIssue& issue) {
    // The recovery record wins for every kind; an interrupted issue falls back to its destination
    // when it has no record.
    if (issue.recoveryRecordURL) {
        return issue.recoveryRecordURL->standardized().absoluteString();
    }
    if (issue.kind == FileTransferIssue::Kind::interrupted) {
        return issue.destination.standardized().absoluteString();
    }
    return issue.id.uuidString();
}

std::string FileTransferError::localizedDescription() const {
    std::string text;
    for (const auto& issue : issues) {
        if (!text.empty() || &issue != &issues.front()) {
            text += "\n\n";
        }
        text += issue.localizedDescription();
    }
    return text;
}

} // namespace zelmar
