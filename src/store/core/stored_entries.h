#pragma once

// The stored form of an entry domain: one dictionary from entry key (the record's id as upper-case
// UUID text) to the stored record.
//
// Reading (`decodeStoredEntries`) never fails. A missing value or one that is not a dictionary
// reads as no records, silently. Entries are taken in ascending key order (code points of the
// composed form, canonically equivalent keys in stored order); an entry that cannot be decoded is
// logged ("Skipping unreadable …") and kept as it was stored; of several entries with one id the
// one under the smallest key is taken and the others are logged ("Skipping duplicate …") and
// dropped. An unreadable entry whose "id" can still be read holds that id as well, so an older
// readable copy under a later key never replaces it at the next write. Entry keys are never
// compared with the ids inside the entries.
//
// Writing (`encodeStoredEntries`) encodes record by record under the key made from each record's id
// (a later record with the same id replaces an earlier one). A record that cannot be encoded, or
// whose stored form a binary property list cannot hold, is logged ("Could not encode …") and its
// previously stored entry is kept, so one bad record costs only itself. Given an
// `EncodedRecords` memory, a record equal to the one it last encoded under the same key takes the
// stored form made then instead of being encoded again (only its record's equality decides, so
// a canonically equivalent rewrite of a name keeps the form first stored); the memory then holds
// exactly the records just written. The unreadable entries
// kept at load go back under their own keys, or beside them when a record now holds that key, so
// entries written by a newer version or damaged in a way a later version may repair survive every
// write.

#include "foundation/async/parallel_parts.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/logger.h"
#include "model/palettes/lenient_collections.h"
#include "store/defaults/nested_defaults.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelmar {

template <typename R> struct DecodedEntries {
    std::vector<R> records;
    // The entry key each record was read from, beside `records`.
    std::vector<std::string> keys;
    RetainedEntries unreadable;
};

struct EncodedEntries {
    PlistDictionary entries;
    // False when a record could not be encoded and its previous entry stands in for it.
    bool isComplete = true;
};

// The stored form last made for each record of an entry domain, by entry key, with the record it
// was made from. Holds shared nodes (plist_value.h): the forms cost no memory beside the stored
// values they are.
template <typename R> struct EncodedRecords {
    struct Encoded {
        R record;
        PlistValue value;
    };
    std::unordered_map<std::string, Encoded> byKey;
};

// How a value a write makes stands to the stored value it replaces: the very same; keeping all of
// it in a form of its own; or with something of it dropped or replaced.
// - Kept: fields the stored form did not have (a form an older version wrote lacks newer ones), and
//   values of the same kind written otherwise, as reading puts them in their one form (a number as
//   an integer or a real, a fraction a corner anchor implies, a name trimmed; dates and data also
//   read from text).
// - Lost: a field or an element that is no longer there, or a value of another kind in its place
//   (what could not be read, written as its default or left out); a domain that was not a
//   dictionary.
// So a value of the right kind that reading repairs (a name no version knows, a number out of
// range) counts as kept, like any form made canonical.
enum class StoredFormKeeping { same, kept, lost };
StoredFormKeeping storedFormKeeping(const PlistValue& written, const PlistValue& stored);

namespace stored_entries_detail {

CodingPath codingPath(const KeyPath& keyPath);
// The (key, value) pairs of a stored dictionary in ascending key order.
std::vector<const PlistDictionary::Entry*> sortedEntries(const PlistDictionary& dictionary);
void logDuplicate(std::string_view typeName, std::string_view entryKey);
// The "id" of a stored record read on its own, whatever else is wrong with the record.
std::optional<Uuid> storedRecordID(const PlistValue& stored);
// Puts the entries kept unread at load back under their own keys. One whose key a record now holds
// (a record read from under another key, written under its id) moves under the key of the id it
// holds, which no record can hold since that id was taken at load, else under a free key beside
// its own: an entry written by a newer version is never overwritten.
void restoreUnreadableEntries(PlistDictionary& entries, const RetainedEntries& unreadable, std::string_view typeName);
// The stored form `encode` makes, or nothing when it throws or makes something a binary property
// list cannot hold; the failure is logged with the type's name and the joined key path.
std::optional<PlistValue> storableValue(const std::function<PlistValue()>& encode, std::string_view typeName,
                                        const std::string& pathText);

} // namespace stored_entries_detail

namespace stored_entries_detail {

// Every entry read at the same time with the helpers, in entry order; nothing when any of them
// failed or would have logged a line, as reading them one by one then gives the lines in order.
template <typename R>
std::optional<std::vector<R>> decodeInParts(const std::vector<const PlistDictionary::Entry*>& entries,
                                            const CodingPath& path, const ParallelHelpers& helpers) {
    std::vector<std::optional<R>> records = quietValuesInParts<R>(entries.size(), helpers, [&](std::size_t index) {
        return decodeValue<R>(entries[index]->second, CodingLocation(path, entries[index]->first));
    });
    std::vector<R> decoded;
    decoded.reserve(records.size());
    for (std::optional<R>& record : records) {
        if (!record) {
            return std::nullopt;
        }
        decoded.push_back(std::move(*record));
    }
    return decoded;
}

// The stored forms of the records that `memory` cannot give, encoded at the same time with the
// helpers, beside `records`; a record whose encoding failed or would have logged a line has none,
// so the caller encodes it again in order. Nothing at all when too few records need encoding.
template <typename R>
std::vector<std::optional<PlistValue>> encodeInParts(const std::vector<R>& records, const EncodedRecords<R>* memory,
                                                     std::string_view typeName, const std::string& pathText,
                                                     const ParallelHelpers& helpers) {
    if (!helpers.any()) {
        return {};
    }
    const auto remembered = [&](const R& record) {
        if (!memory) {
            return false;
        }
        const auto found = memory->byKey.find(record.id.uuidString());
        return found != memory->byKey.end() && found->second.record == record;
    };
    std::vector<std::size_t> unencoded;
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (!remembered(records[index])) {
            unencoded.push_back(index);
        }
    }
    if (unencoded.size() < kFewestRecordsWorthHelpers) {
        return {};
    }
    std::vector<std::optional<PlistValue>> encoded =
        quietValuesInParts<PlistValue>(unencoded.size(), helpers, [&](std::size_t part) {
            const R& record = records[unencoded[part]];
            return storableValue([&] { return encodePlist(record); }, typeName, pathText + record.id.uuidString());
        });
    std::vector<std::optional<PlistValue>> values(records.size());
    for (std::size_t part = 0; part < unencoded.size(); ++part) {
        values[unencoded[part]] = std::move(encoded[part]);
    }
    return values;
}

} // namespace stored_entries_detail

// With helpers, the entries are decoded at the same time (parallel_parts.h); what is read and
// logged is the same.
template <typename R>
DecodedEntries<R> decodeStoredEntries(const std::optional<PlistValue>& stored, const KeyPath& keyPath,
                                      std::string_view typeName, const ParallelHelpers& helpers = {}) {
    using namespace stored_entries_detail;
    DecodedEntries<R> result;
    const PlistDictionary* dictionary = stored ? stored->asDictionary() : nullptr;
    if (!dictionary) {
        return result;
    }
    const CodingPath path = codingPath(keyPath);
    const std::vector<const PlistDictionary::Entry*> entries = sortedEntries(*dictionary);
    std::optional<std::vector<R>> decodedInParts;
    if (helpers.any() && entries.size() > 1) {
        decodedInParts = decodeInParts<R>(entries, path, helpers);
    }
    std::set<Uuid> taken;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        // Named references, not a structured binding: clang 14 cannot capture bindings in lambdas.
        const std::string& key = entries[index]->first;
        const PlistValue& value = entries[index]->second;
        const CodingLocation location(path, key);
        const auto retainUnreadable = [&](const DecodingError& error) {
            logSkippedElement(typeName, location.path(), error);
            result.unreadable.push_back(RetainedEntry{key, value});
            if (const std::optional<Uuid> id = storedRecordID(value)) {
                taken.insert(*id);
            }
        };
        try {
            R record = decodedInParts ? std::move((*decodedInParts)[index]) : decodeValue<R>(value, location);
            if (!taken.insert(record.id).second) {
                logDuplicate(typeName, key);
                continue;
            }
            result.records.push_back(std::move(record));
            result.keys.push_back(key);
        } catch (const DecodingError& error) {
            retainUnreadable(error);
        } catch (const std::exception& error) {
            // A record's reading may fail in ways its coder did not foresee; the entry still
            // costs only itself.
            retainUnreadable(DecodingError::dataCorrupted(location.path(), error.what()));
        }
    }
    return result;
}

// The stored form of each record as encodeStoredEntries makes it, logging one that cannot be
// encoded the same way (it then has none); with helpers, many are encoded at the same time.
template <typename R>
std::vector<std::optional<PlistValue>> encodeRecords(const std::vector<R>& records, const KeyPath& keyPath,
                                                     std::string_view typeName, const ParallelHelpers& helpers = {}) {
    using namespace stored_entries_detail;
    const std::string pathText = joinedKeyPath(keyPath) + ".";
    std::vector<std::optional<PlistValue>> forms = encodeInParts<R>(records, nullptr, typeName, pathText, helpers);
    forms.resize(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (!forms[index]) {
            const R& record = records[index];
            forms[index] =
                storableValue([&] { return encodePlist(record); }, typeName, pathText + record.id.uuidString());
        }
    }
    return forms;
}

// With helpers, many records to encode are encoded at the same time (parallel_parts.h); what is
// written and logged is the same.
template <typename R>
EncodedEntries encodeStoredEntries(const std::vector<R>& records,
                                   const std::function<std::optional<PlistValue>()>& readPrevious,
                                   const RetainedEntries& unreadable, const KeyPath& keyPath, std::string_view typeName,
                                   EncodedRecords<R>* memory = nullptr, const ParallelHelpers& helpers = {}) {
    using namespace stored_entries_detail;
    // The stored dictionary is needed only when a record fails, which is rare: read it then, once.
    std::optional<std::optional<PlistValue>> previous;
    const std::string pathText = joinedKeyPath(keyPath) + ".";
    EncodedEntries result;
    result.entries.reserve(records.size() + unreadable.size());
    std::vector<std::optional<PlistValue>> encodedInParts = encodeInParts(records, memory, typeName, pathText, helpers);
    std::unordered_map<std::string, typename EncodedRecords<R>::Encoded> written;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const R& record = records[index];
        std::string key = record.id.uuidString();
        if (memory) {
            if (const auto again = written.find(key); again != written.end() && again->second.record == record) {
                result.entries.set(std::move(key), again->second.value);
                continue;
            }
            if (const auto found = memory->byKey.find(key);
                found != memory->byKey.end() && found->second.record == record) {
                result.entries.set(key, found->second.value);
                written.insert_or_assign(std::move(key), std::move(found->second));
                memory->byKey.erase(found);
                continue;
            }
        }
        std::optional<PlistValue> value =
            index < encodedInParts.size() && encodedInParts[index]
                ? std::move(encodedInParts[index])
                : storableValue([&] { return encodePlist(record); }, typeName, pathText + key);
        if (value) {
            if (memory) {
                written.insert_or_assign(key, typename EncodedRecords<R>::Encoded{record, *value});
            }
            result.entries.set(std::move(key), std::move(*value));
            continue;
        }
        result.isComplete = false;
        if (!previous) {
            previous = readPrevious();
        }
        const PlistDictionary* previousEntries = *previous ? std::as_const(**previous).asDictionary() : nullptr;
        const PlistValue* kept = previousEntries ? previousEntries->find(key) : nullptr;
        if (kept) {
            result.entries.set(std::move(key), *kept);
        } else {
            result.entries.erase(key);
        }
    }
    if (memory) {
        memory->byKey = std::move(written);
    }
    restoreUnreadableEntries(result.entries, unreadable, typeName);
    return result;
}

} // namespace zelmar
