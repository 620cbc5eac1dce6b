#pragma once

// FileTransferIssue: one state a file transfer leaves for the user to review (something not
// moved, an outcome not confirmed, an original parked in a recovery folder), and
// FileTransferError: the issues of a transfer over several items, in the order they arose.
//
// Plain values: never stored. The description of an issue is its message, a line feed and its
// details (the line feed is written also for empty details); an error joins its issues'
// descriptions with one empty line between them, and describes itself as "" with no issues.
//
// `issueKey` recognizes one issue across reports and scans: the standardized URL of its recovery
// record, else (an interrupted replacement) that of its destination, else its id in upper case.

#include "foundation/url.h"
#include "foundation/uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct FileTransferIssue {
    enum class Kind { recovery, cleanup, uncertain, direct, finder, trash, open, interrupted };

    Uuid id;
    Kind kind = Kind::direct;
    Url destination;
    std::optional<Url> recoveryURL;
    std::optional<Url> recoveryRecordURL;
    bool sourceCanBeRetried = false;
    std::string message;
    std::string details;

    std::string localizedDescription() const;
    bool operator==(const FileTransferIssue&) const = default;
};

std::string issueKey(const FileTransferIssue& issue);

struct FileTransferError {
    std::vector<FileTransferIssue> issues;

    std::string localizedDescription() const;
    bool operator==(const FileTransferError&) const = default;
};

} // namespace zelmar
