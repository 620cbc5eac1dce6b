#pragma once

// FileMoveRecoveryStore: the durable records of crash-safe replacements. Before each step of a
// replacement the engine writes down which items are involved, how to recognize each of them
// and how far it got; a record still present at the next start means the replacement was
// interrupted, and the review turns it into an issue for the user.
//
// - One compact JSON file per record in the registry folder `root`, named "<ID>.json". Saves are
//   durable when they return: temporary file, fsync, rename, fsync of the folder. The staging
//   folder "Zelmar Vek Recovery[ n]" is made beside the destination (so parking the original is a
//   rename) with mode 0700, and its parent is flushed before the first record names it.
// - `finish` only removes the staging folder it made (ESTALE otherwise) and only when empty
//   (rmdir), then retires the record; `retireRecord` treats a missing file as done and refuses
//   files outside the registry. A record larger than the review reads is never written: `save`
//   refuses it (EFBIG) and the replacement does not start.
// - Decoding refuses records that are damaged or forged: every key is required, URLs must be
//   absolute file URLs without "." or ".." segments, and the staging folder must be a recovery
//   folder beside the destination. Such a record is only ever reported, never acted on.
// - `recoveryIssues` is the review of the registry (FileMoveRecoveryReview): it only reads, skips
//   the records of `excludingSession` (the running process) and never fails.
// - The registry folder is private to the user (recovery_registry_folder.h): saves make it with
//   mode 0700 and refuse one that another user owns or can write, and the review reads no record
//   from such a folder.
// The store is an immutable value over a FileSystem; calls block on the disk and are safe from
// several threads at once.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct FileMoveEntryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint16_t type = 0;
    std::int64_t birthSeconds = 0;
    std::int64_t birthNanoseconds = 0;

    static Expected<std::optional<FileMoveEntryIdentity>, Error> read(const platform::FileSystem& files,
                                                                      const Url& url);
    bool operator==(const FileMoveEntryIdentity&) const = default;
};

struct FileMoveRecoveryRecord {
    enum class Phase { prepared, installing, installed };

    Uuid id;
    Uuid sessionID;
    Url source;
    Url destination;
    Url directory;
    FileMoveEntryIdentity sourceIdentity;
    FileMoveEntryIdentity originalIdentity;
    FileMoveEntryIdentity directoryIdentity;
    Phase phase = Phase::prepared;

    // The largest record file the review reads; `save` refuses to write a larger one. Three file
    // URLs of the longest paths a system call takes, every byte percent-encoded, stay below it.
    static constexpr std::size_t kMaxEncodedSize = 64 * 1024;

    // Where the engine parks the original: the staging folder / the destination's name.
    Url retainedItem() const;

    std::string encoded() const;
    static Expected<FileMoveRecoveryRecord, Error> decode(std::string_view json);
    bool operator==(const FileMoveRecoveryRecord&) const = default;
};

std::string_view rawValue(FileMoveRecoveryRecord::Phase phase);

class FileMoveRecoveryStore {
public:
    FileMoveRecoveryStore(Url root, platform::FileSystem& files) : root_(std::move(root)), files_(&files) {}

    // Application Support / the bundle identifier (or "co.orvento.ZelmarVek.dev") / "File Move Recovery".
    static Url sharedRoot(const std::string& applicationSupportPath,
                          const std::optional<std::string>& bundleIdentifier);
    // Made once per process; every record this process prepares carries it.
    static Uuid sessionID();

    const Url& root() const { return root_; }
    Url recordURL(const FileMoveRecoveryRecord& record) const;

    Expected<FileMoveRecoveryRecord, Error> prepare(const Url& source, const Url& destination) const;
    Expected<void, Error> save(const FileMoveRecoveryRecord& record) const;
    Expected<void, Error> finish(const FileMoveRecoveryRecord& record) const;
    Expected<void, Error> retireRecord(const Url& url) const;

    std::vector<FileTransferIssue> recoveryIssues(const Uuid& excludingSession) const;

private:
    Expected<Url, Error> makeStagingFolder(const Url& parent) const;
    void removeUnusedStagingFolder(const Url& folder) const;

    Url root_;
    platform::FileSystem* files_;
};

} // namespace zelmar
