/*
 * Compares the disk before and after a failed Finder move to decide what happened to each item.
 * FinderMoveInspection::make records the entries at both ends of the move, and retry reads them
 * again and passes each item through review. Its verdict sends the item to the retry list, to the
 * issues, or to neither when the Finder did move it. Doubt counts as unconfirmed, so an item is
 * offered for another move just when both ends look unchanged.
 */
#include "items/file_operations/moves/finder_move_snapshot.h"

#include <sys/stat.h>

namespace zelmar {
namespace {

using FileMoveAttempt::Entry;

constexpr std::string_view kNotVerified = "The original locations could not be verified as unchanged after Finder's "
                                          "failure.";

// An empty entry means that nothing was found at that place, which is a valid state; a failed read
// is reported through the Expected around this struct.
struct Snapshots {
    std::optional<Entry> source;
    std::optional<Entry> destination;
};

// Both places must be readable. One failed read discards the pair, so a verdict is not based on
// half the picture.
Expected<Snapshots, Error> snapshots(const platform::FileSystem& files, const Url& source, const Url& destination) {
    auto sourceEntry = FileMoveAttempt::readEntry(files, source);
    if (!sourceEntry) {
        return unexpected(sourceEntry.error());
    }
    auto destinationEntry = FileMoveAttempt::readEntry(files, destination);
    if (!destinationEntry) {
        return unexpected(destinationEntry.error());
    }
    return Snapshots{std::move(*sourceEntry), std::move(*destinationEntry)};
}

bool isFolder(const Entry& entry) {
    return (entry.mode & S_IFMT) == S_IFDIR;
}

// Device, inode, file type and birth time: what stays when the Finder renames an object.
bool sameObject(const Entry& a, const Entry& b) {
    // Only the type bits of the mode count: 0100644 and 0100600 both reduce to 0100000, so changed
    // permissions do not matter. The birth time helps to tell apart a new file that was given a
    // freed inode number.
    return a.device == b.device && a.inode == b.inode && (a.mode & S_IFMT) == (b.mode & S_IFMT) &&
           a.birthSeconds == b.birthSeconds && a.birthNanoseconds == b.birthNanoseconds;
}

// The issue has no recovery record and is not of the interrupted kind, so issueKey falls back to
// the random id: two reports about the same item get different keys.
FileTransferIssue unconfirmed(const FinderMoveInspection::Item& item, std::string_view reason) {
    return FileTransferIssue{Uuid::random(),
                             FileTransferIssue::Kind::uncertain,
                             item.destination,
                             std::nullopt,
                             std::nullopt,
                             false,
                             "The outcome of a Finder move could not be confirmed.",
                             item.source.path() + "\n" + item.destination.path() + "\n" + std::string(reason)};
}

// What became of one item: moved by the Finder, untouched (may be moved again), or unconfirmed
// with the reason.
struct Verdict {
    enum class Kind { moved, untouched, unconfirmed };
    Kind kind = Kind::unconfirmed;
    std::string reason;
};

Verdict unconfirmedBecause(std::string reason) {
    return Verdict{Verdict::Kind::unconfirmed, std::move(reason)};
}

Verdict review(const platform::FileSystem& files, const FinderMoveInspection::Item& item) {
    // Without a complete earlier snapshot there is nothing to compare with, so these items are
    // settled before the disk is read again.
    if (item.inspectionFailure) {
        return unconfirmedBecause(*item.inspectionFailure);
    }
    if (!item.sourceEntry) {
        return unconfirmedBecause("The source could not be identified before Finder started.");
    }
    auto now = snapshots(files, item.source, item.destination);
    if (!now) {
        logDirectMoveFailure(now.error(), item.source, item.destination, false);
        return unconfirmedBecause(now.error().localizedDescription());
    }
    // Moved means that the source is gone and the recorded object now sits at the destination, for
    // example inode 42 on the same device. A move to another volume creates a different object and
    // ends as unconfirmed.
    if (!now->source && now->destination && sameObject(*now->destination, *item.sourceEntry)) {
        return Verdict{Verdict::Kind::moved, {}};
    }
    // Whole optional entries are compared, so a destination that was absent before and is absent
    // now counts as unchanged.
    if (now->source == item.sourceEntry && now->destination == item.destinationEntry) {
        // The Finder may have merged into a folder of the same name and put everything back.
        if (isFolder(*item.sourceEntry) && item.destinationEntry && isFolder(*item.destinationEntry)) {
            return unconfirmedBecause(std::string(kNotVerified));
        }
        return Verdict{Verdict::Kind::untouched, {}};
    }
    // This covers mixed states, such as a source still in place beside a destination that has
    // newly appeared.
    return unconfirmedBecause(std::string(kNotVerified));
}

} // namespace

FinderMoveInspection FinderMoveInspection::make(const platform::FileSystem& files, const std::vector<Url>& sources,
                                                const Url& folder) {
    FinderMoveInspection inspection;
    for (const auto& source : sources) {
        Item item{
            source, folder.appendingPathComponent(source.lastPathComponent(), DirectoryHint::notDirectory), {}, {}, {}};
        // Skipped sources appear neither in sources() nor in a later retry, so items may be
        // shorter than the given list, or empty.
        if (isSameDirectoryEntry(files, item.source, item.destination)) {
            continue;
        }
        if (auto taken = snapshots(files, item.source, item.destination)) {
            item.sourceEntry = std::move(taken->source);
            item.destinationEntry = std::move(taken->destination);
        } else {
            logDirectMoveFailure(taken.error(), item.source, item.destination, false);
            // Both entries stay empty and the item is kept, so that review can report it with this
            // reason.
            item.inspectionFailure = taken.error().localizedDescription();
        }
        inspection.items.push_back(std::move(item));
    }
    return inspection;
}

// Returns the sources that make kept, in their order, not the full list it was given.
std::vector<Url> FinderMoveInspection::sources() const {
    std::vector<Url> sources;
    for (const auto& item : items) {
        sources.push_back(item.source);
    }
    return sources;
}

// If a was moved, b is untouched and c is unclear, the result is b in sources and c in issues; a
// appears in neither.
FinderMoveInspection::Retry FinderMoveInspection::retry(const platform::FileSystem& files) const {
    Retry retry;
    for (const auto& item : items) {
        const Verdict verdict = review(files, item);
        if (verdict.kind == Verdict::Kind::unconfirmed) {
            retry.issues.push_back(unconfirmed(item, verdict.reason));
        } else if (verdict.kind == Verdict::Kind::untouched) {
            retry.sources.push_back(item.source);
        }
    }
    return retry;
}

} // namespace zelmar
