/*
 * Turns stored dictionaries into an ordered walk and back into writable ones, and measures what a
 * write would do to the stored form. Entries come out in a repeatable order, those that could not
 * be read are put back beside the readable ones under free keys, and an encoded value is checked
 * before it is handed on. Separately, a recursive comparison of a written value with the stored
 * one grades the result as same, kept or lost.
 */
#include "store/core/stored_entries.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar::stored_entries_detail {

CodingPath codingPath(const KeyPath& keyPath) {
    CodingPath path;
    path.reserve(keyPath.size());
    for (const std::string& component : keyPath) {
        path.emplace_back(component);
    }
    return path;
}

// The result points into `dictionary`, so it must outlive the result and stay unmodified while the
// pointers are used.
std::vector<const PlistDictionary::Entry*> sortedEntries(const PlistDictionary& dictionary) {
    // Keys compare by the code points of their composed form, so canonically equivalent keys are
    // equal and keep their stored order. Keys are nearly always identifier texts, which are ASCII
    // and already composed.
    struct Keyed {
        std::string composed;
        const PlistDictionary::Entry* entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(dictionary.size());
    for (const auto& entry : dictionary) {
        const bool ascii =
            std::ranges::all_of(entry.first, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        keyed.push_back({ascii ? entry.first.str() : precomposed(entry.first), &entry});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.composed < b.composed; });
    std::vector<const PlistDictionary::Entry*> entries;
    entries.reserve(keyed.size());
    for (const Keyed& each : keyed) {
        entries.push_back(each.entry);
    }
    return entries;
}

void logDuplicate(std::string_view typeName, std::string_view entryKey) {
    Loggers::storage.error("Skipping duplicate %{public}s id in entry %{public}s", typeName, entryKey);
}

// Each step passes null on, so a value that is no dictionary, a missing "id", an "id" that is no
// string and a text that does not parse all give nothing.
std::optional<Uuid> storedRecordID(const PlistValue& stored) {
    const PlistDictionary* record = stored.asDictionary();
    const PlistValue* id = record ? record->find("id") : nullptr;
    const std::string* text = id ? id->asString() : nullptr;
    return text ? Uuid::fromString(*text) : std::nullopt;
}

// Works in two passes so that a displaced entry cannot take a key that a later unreadable entry
// still holds as its own. Entries already present are never overwritten.
void restoreUnreadableEntries(PlistDictionary& entries, const RetainedEntries& unreadable, std::string_view typeName) {
    std::vector<const RetainedEntry*> displaced;
    for (const RetainedEntry& entry : unreadable) {
        if (entries.find(entry.key)) {
            displaced.push_back(&entry);
        } else {
            entries.set(entry.key, entry.rawValue);
        }
    }
    for (const RetainedEntry* entry : displaced) {
        const std::optional<Uuid> id = storedRecordID(entry->rawValue);
        std::string key = id ? id->uuidString() : std::string();
        // The record's own identifier is tried first. Without one, or when it is taken, the entry
        // key gets a number: for key "A" the loop tries "A 2", then "A 3", until one is free.
        // Entries set in earlier rounds count as taken too.
        for (int suffix = 2; key.empty() || entries.find(key); ++suffix) {
            key = entry->key + " " + std::to_string(suffix);
        }
        Loggers::storage.notice("Keeping unreadable %{public}s from entry %{public}s under %{public}s", typeName,
                                entry->key, key);
        entries.set(std::move(key), entry->rawValue);
    }
}

// Both an exception from `encode` and a value the binary format cannot hold are logged and give
// nothing, so the caller has to handle an absent value. Only exceptions derived from
// std::exception are caught.
std::optional<PlistValue> storableValue(const std::function<PlistValue()>& encode, std::string_view typeName,
                                        const std::string& pathText) {
    const auto logFailure = [&](std::string_view description) {
        Loggers::storage.error("Could not encode %{public}s for %{public}s: %{public}@", typeName, pathText,
                               description);
    };
    try {
        PlistValue value = encode();
        if (auto problem = plistWriteProblem(value, PlistFormat::binary)) {
            logFailure("The property list cannot be written: " + *problem + ".");
            return std::nullopt;
        }
        return value;
    } catch (const std::exception& error) {
        logFailure(error.what());
        return std::nullopt;
    }
}

} // namespace zelmar::stored_entries_detail

namespace zelmar {

namespace {

// Kinds a record reads as one another: numbers as integers or reals, dates and data from text.
bool readsAsTheSameKind(PlistKind written, PlistKind stored) {
    const auto isNumber = [](PlistKind kind) { return kind == PlistKind::integer || kind == PlistKind::real; };
    // The text rule runs one way: a stored string may be written as a date, but a stored date
    // written as a string does not match.
    return written == stored || (isNumber(written) && isNumber(stored)) ||
           (stored == PlistKind::string && (written == PlistKind::date || written == PlistKind::data));
}

} // namespace

StoredFormKeeping storedFormKeeping(const PlistValue& written, const PlistValue& stored) {
    // A shared node needs no walk through its contents.
    if (written.sharesNodeWith(stored)) {
        return StoredFormKeeping::same;
    }
    if (!readsAsTheSameKind(written.kind(), stored.kind())) {
        return StoredFormKeeping::lost;
    }
    StoredFormKeeping keeping = StoredFormKeeping::same;
    // Keeps the worst grade so far: "same" never overwrites "kept", and "lost" returns false,
    // which makes the callers below stop at once.
    const auto note = [&](StoredFormKeeping part) {
        if (part != StoredFormKeeping::same) {
            keeping = part;
        }
        return part != StoredFormKeeping::lost;
    };
    if (const PlistDictionary* storedEntries = stored.asDictionary()) {
        // The kind check above lets a stored dictionary through only with a written dictionary, so
        // the dereference holds; arrays below rely on the same.
        const PlistDictionary& writtenEntries = *written.asDictionary();
        for (const auto& [key, value] : *storedEntries) {
            const PlistValue* kept = writtenEntries.find(key);
            if (!note(kept ? storedFormKeeping(*kept, value) : StoredFormKeeping::lost)) {
                return keeping;
            }
        }
        // Every stored key was found by now, so a larger written dictionary must have added keys.
        // Stored {a: 1} against written {a: 1, b: 2} gives "kept", while written {b: 2} has
        // already returned "lost".
        note(writtenEntries.size() > storedEntries->size() ? StoredFormKeeping::kept : StoredFormKeeping::same);
        return keeping;
    }
    if (const PlistArray* storedElements = stored.asArray()) {
        const PlistArray& writtenElements = *written.asArray();
        // Elements are compared by position, so a different length counts as a loss, even when
        // elements were only added.
        if (writtenElements.size() != storedElements->size()) {
            return StoredFormKeeping::lost;
        }
        for (std::size_t index = 0; index < storedElements->size(); ++index) {
            if (!note(storedFormKeeping(writtenElements[index], (*storedElements)[index]))) {
                return keeping;
            }
        }
        return keeping;
    }
    // A differing leaf of a matching kind is "kept", not "lost": stored 3 against written 5 ends
    // here as "kept".
    return written == stored ? StoredFormKeeping::same : StoredFormKeeping::kept;
}

} // namespace zelmar
