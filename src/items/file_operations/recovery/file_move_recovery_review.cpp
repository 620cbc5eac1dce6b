/*
 * Reads the registry folder and turns each leftover record into an issue that says what was
 * interrupted and where to look. recoveryIssues vets the folder and lists the record files, and
 * issueForRecord then decodes each one and compares the retained item on disk with the identity in
 * the record. Failures become issues as well, so callers need no error path.
 */
#include "items/file_operations/recovery/file_move_recovery_review.h"

#include "foundation/logging/loggers.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"

#include <algorithm>
#include <cerrno>

namespace zelmar {
namespace {

// The match is case-sensitive and needs a name before the dot: "a.json" counts, while ".json",
// "a.JSON" and "a.json.tmp" do not.
bool hasJsonExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "json";
}

} // namespace

std::vector<FileTransferIssue> FileMoveRecoveryReview::recoveryIssues(const Uuid& excludingSession) const {
    auto names = files_->listDirectory(root_.path());
    // Records in a folder that others can write may be planted; none of them is read.
    if (auto isPrivate = names ? checkPrivateRegistryFolder(*files_, root_) : Expected<void, Error>(); !isPrivate) {
        names = unexpected(isPrivate.error());
    }
    if (!names) {
        // A registry that does not exist holds no records, so this is the ordinary empty case and
        // not an error.
        if (names.error().is(ErrorDomain::posix, ENOENT)) {
            return {};
        }
        Loggers::items.error("Could not read recovery registry %{public}s: %{public}@", root_.path(), names.error());
        return {FileTransferIssue{Uuid::random(), FileTransferIssue::Kind::interrupted, root_, root_, std::nullopt,
                                  false, "The file move recovery records could not be read.",
                                  names.error().localizedDescription()}};
    }
    std::vector<Url> records;
    for (const auto& name : *names) {
        if (hasJsonExtension(name)) {
            records.push_back(root_.appendingPathComponent(name, DirectoryHint::notDirectory));
        }
    }
    // Directory listings come in no promised order, so sorting keeps the issues in the same order
    // from scan to scan.
    std::sort(records.begin(), records.end(), [](const Url& a, const Url& b) { return a.path() < b.path(); });
    std::vector<FileTransferIssue> issues;
    for (const auto& url : records) {
        if (auto issue = issueForRecord(url, excludingSession)) {
            issues.push_back(std::move(*issue));
        }
    }
    return issues;
}

std::optional<FileTransferIssue> FileMoveRecoveryReview::issueForRecord(const Url& url,
                                                                        const Uuid& excludingSession) const {
    // The read is capped at the size that save enforces, so a record written by the store fits.
    auto contents = files_->readFile(url.path(), FileMoveRecoveryRecord::kMaxEncodedSize);
    auto record = contents ? FileMoveRecoveryRecord::decode(std::string(contents->begin(), contents->end()))
                           : Expected<FileMoveRecoveryRecord, Error>(unexpected(contents.error()));
    if (!record) {
        Loggers::items.error("Could not inspect recovery record %{public}s: %{public}@", url.path(), record.error());
        // The record's own id is unknown here, hence a random one. The record file is still named,
        // so the user can look at it.
        return FileTransferIssue{
            Uuid::random(),
            FileTransferIssue::Kind::interrupted,
            url,
            url,
            url,
            false,
            "An unfinished file replacement needs review. Its recovery record could not be fully inspected.",
            url.path() + "\n" + record.error().localizedDescription()};
    }
    // The running process may still be working on its own replacements, so their records are not
    // leftovers. This can be told only after decoding, so a damaged record is reported whatever
    // its session.
    if (record->sessionID == excludingSession) {
        return std::nullopt;
    }
    std::string details = "Source: " + record->source.path() + "\nDestination: " + record->destination.path() +
                          "\nRecovery folder: " + record->directory.path();
    // The folder is the default place to show. It gives way to the retained item only if that item
    // still has the identity the original had before the replacement. An absent item or a
    // different one under the same name leaves the folder.
    Url recoveryURL = record->directory;
    const Url retained = record->retainedItem();
    auto identity = FileMoveEntryIdentity::read(*files_, retained);
    if (!identity) {
        Loggers::items.error("Could not inspect retained item %{public}s: %{public}@", retained.path(),
                             identity.error());
        details += "\nThe recovery location could not be inspected. Reconnect its volume if necessary.\n" +
                   identity.error().localizedDescription();
    } else if (*identity && **identity == record->originalIdentity) {
        recoveryURL = retained;
    }
    std::string message =
        record->phase == FileMoveRecoveryRecord::Phase::installed
            ? "A replacement completed, but its recovery folder may still contain items awaiting cleanup."
            : "A file replacement was interrupted. Review the source, destination, and recovery folder before "
              "trying again.";
    // Uses the record's id, so repeated scans give the same issue id for the same record.
    return FileTransferIssue{record->id,
                             FileTransferIssue::Kind::interrupted,
                             record->destination,
                             recoveryURL,
                             url,
                             false,
                             std::move(message),
                             std::move(details)};
}

} // namespace zelmar
