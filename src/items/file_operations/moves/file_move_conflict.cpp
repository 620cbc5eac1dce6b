/*
 * Words the question asked about a taken destination, and moves an item in beside the existing one
 * under a numbered name. The two modification dates choose the sentence, and a date that could not
 * be read only makes it neutral. The keep-both move reads the volume's name limit once, then
 * builds a name, tries the move and takes the next number for as long as the failure says the name
 * is taken.
 */
#include "items/file_operations/moves/file_move_conflict.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <limits>

namespace zelmar {
namespace {

constexpr std::size_t kFallbackNameLimit = 255;

// Cuts a whole grapheme, so a multi-byte character is never split and the size may fall by several
// bytes at once. The text must not be empty, since one is taken from its count.
std::string droppingLastCharacter(const std::string& text) {
    return graphemePrefix(text, graphemeCount(text) - 1);
}

// The extension is the text after the last period; a name whose only period comes first, or that
// ends in a period, has none.
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    // "archive.tar.gz" splits into "archive.tar" and "gz"; ".profile" and "notes." come back
    // whole.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

} // namespace

std::string FileMoveConflict::message() const {
    const std::string name = destination.lastPathComponent();
    if (!sourceModificationDate || !destinationModificationDate ||
        *sourceModificationDate == *destinationModificationDate) {
        return "An item named “" + name +
               "” already exists in this location. Do you want to replace it with the one you’re moving?";
    }
    if (*destinationModificationDate < *sourceModificationDate) {
        return "An older item named “" + name +
               "” already exists in this location. Do you want to replace it with the newer one you’re moving?";
    }
    return "A newer item named “" + name +
           "” already exists in this location. Do you want to replace it with the older one you’re moving?";
}

std::optional<FileDate> readModificationDate(const platform::FileSystem& files, const Url& url) {
    const std::string path = url.path();
    // A link gives its own date, not its target's, which matches a move that acts on the link
    // itself.
    auto status = files.stat(path, platform::StatLinks::noFollow);
    if (!status) {
        Loggers::items.debug("Could not read the modification date for %{public}s: %{public}@", path, status.error());
        return std::nullopt;
    }
    return FileDate(std::chrono::seconds(status->modification.seconds) +
                    std::chrono::nanoseconds(status->modification.nanoseconds));
}

FileMoveConflict makeFileMoveConflict(const platform::FileSystem& files, const Url& source, const Url& destination,
                                      std::int64_t itemCount) {
    return FileMoveConflict{source, destination, itemCount, readModificationDate(files, source),
                            readModificationDate(files, destination)};
}

// The number is never shortened: the base gives way first, the extension only when it cannot fit
// beside the number. "Report.pdf" with number 2 and limit 10 has the tail " 2.pdf" of 6 bytes, so
// the base is cut to 4 and the result is "Repo 2.pdf".
Expected<std::string, Error> keepBothName(const std::string& name, std::int64_t number, std::size_t limit) {
    const std::string suffix = " " + std::to_string(number);
    if (suffix.size() > limit) {
        return unexpected(Error::cocoa(CocoaError::fileWriteInvalidFileName, {}, name));
    }
    auto [base, extension] = splitExtension(name);
    std::string extensionPart;
    if (!extension.empty()) {
        // The 1 counts the period. With limit 4, "pdf" shrinks to "p" and the base then vanishes,
        // leaving " 2.p".
        while (!extension.empty() && suffix.size() + 1 + extension.size() > limit) {
            extension = droppingLastCharacter(extension);
        }
        if (!extension.empty()) {
            extensionPart = "." + extension;
        }
    }
    const std::string tail = suffix + extensionPart;
    while (!base.empty() && base.size() + tail.size() > limit) {
        base = droppingLastCharacter(base);
    }
    return base + tail;
}

std::size_t fileNameLengthLimit(const platform::FileSystem& files, const Url& folder) {
    const std::string path = folder.path();
    const auto limit = files.nameMax(path);
    if (limit.result > 0) {
        return static_cast<std::size_t>(limit.result);
    }
    Loggers::items.error("Could not determine the file name length limit in %{public}s. pathconf returned "
                         "%{public}ld, errno %{public}d. Using 255 bytes",
                         path, limit.result, limit.error);
    return kFallbackNameLimit;
}

Expected<void, FileOperationFailure> moveKeepingBoth(const platform::FileSystem& files, const Url& source,
                                                     const Url& destination,
                                                     const FileMoveAttempt::Operation& operation,
                                                     const TakenNameReport& report) {
    const Url folder = destination.deletingLastPathComponent();
    const std::size_t limit = fileNameLengthLimit(files, folder);
    const std::string name = destination.lastPathComponent();
    auto candidate = keepBothName(name, 2, limit);
    // The number tried is `counter` + 2 and the next one `counter` + 3, so stopping here keeps
    // that sum from overflowing.
    constexpr std::int64_t lastCounter = std::numeric_limits<std::int64_t>::max() - 2;
    for (std::int64_t counter = 0;; ++counter) {
        if (!candidate) {
            return unexpected(FileOperationFailure{candidate.error()});
        }
        const Url candidateURL = folder.appendingPathComponent(*candidate, DirectoryHint::notDirectory);
        // The move itself finds out whether the name is taken, so `operation` must fail on an
        // existing item rather than overwrite it.
        auto moved = FileMoveAttempt::perform(files, source, candidateURL, operation);
        if (moved) {
            return {};
        }
        FileOperationFailure failure{std::move(moved.error())};
        if (!isAlreadyExistsError(failure)) {
            return unexpected(std::move(failure));
        }
        report(failure, source, candidateURL, true);
        if (counter == lastCounter) {
            // Names the destination first asked for, not the last candidate.
            return unexpected(
                FileOperationFailure{Error::cocoa(CocoaError::fileWriteFileExists, {}, destination.path())});
        }
        // Built from the original name again, so numbers don't pile up as in "Report 2 3.pdf" and
        // cuts don't add up.
        candidate = keepBothName(name, counter + 3, limit);
    }
}

} // namespace zelmar
