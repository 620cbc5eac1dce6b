/*
 * Logs elements that could not be read, and merges raw entries kept aside into a dictionary.
 */
#include "model/palettes/lenient_collections.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

void logSkippedElement(std::string_view typeName, const CodingPath& path, const DecodingError& error) {
    Loggers::storage.error("Skipping unreadable %{public}s at %{public}s: %{public}@", typeName, joinedCodingPath(path),
                           error);
}

PlistValue restoringRetainedEntries(PlistValue dictionary, const RetainedEntries& retained) {
    for (const RetainedEntry& entry : retained) {
        // Entries added earlier in the loop count too, so of two retained entries with one key the
        // first wins.
        if (!dictionary.find(entry.key)) {
            dictionary.set(entry.key, entry.rawValue);
        }
    }
    return dictionary;
}

} // namespace zelmar
