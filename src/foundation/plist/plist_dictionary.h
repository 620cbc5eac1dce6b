#pragma once

// PlistDictionary: the dictionary of a property-list value, with string keys kept in insertion
// order (files are written in that order), each key once. Part of plist_value.h, which completes
// the entry type; include that header.
//
// - Setting an existing key replaces its value in place; `fromEntries` does the same for a later
//   repeat of a key.
// - Equality ignores order (see PlistValue).
// - Up to kLinearScanLimit keys it scans; past that it keeps a sorted index. A bit per key held
//   answers most lookups of absent keys without a look at the entries.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/plist/plist_string.h"

namespace zelmar {

class PlistValue;

namespace plist_detail {
struct DictionaryNode;
class DictionaryBuilder;
} // namespace plist_detail

// A dictionary that keeps its keys in insertion order. Records have few keys, and scanning a
// handful of them beats keeping an index; past kLinearScanLimit keys it keeps a sorted index for
// logarithmic lookup.
//
// The entries, the index and the key bits share one allocation; a dictionary held by a value
// keeps them in the value's own node (see PlistValue), at the size it had when it got there.
class PlistDictionary {
public:
    // The key reads as its text; see PlistString.
    using Entry = std::pair<PlistString, PlistValue>;
    using const_iterator = const Entry*;

    PlistDictionary() noexcept = default;
    PlistDictionary(std::initializer_list<Entry> entries);
    // The entries in the order given; a later entry with the key of an earlier one replaces that
    // one's value in place, as `set` would.
    static PlistDictionary fromEntries(std::vector<Entry> entries);
    PlistDictionary(const PlistDictionary&);
    PlistDictionary(PlistDictionary&&) noexcept;
    PlistDictionary& operator=(const PlistDictionary&);
    PlistDictionary& operator=(PlistDictionary&&) noexcept;
    ~PlistDictionary();

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value for `key`, or nullptr.
    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    // The same, looking first at position `hint` and then on from there, and leaving `hint` just
    // past the entry found: readers that ask for keys in about the order they were stored find
    // each at the first look.
    const PlistValue* find(std::string_view key, std::size_t& hint) const;

    // Adds `key` at the end, or replaces its value in place when it is already present.
    void set(PlistString key, PlistValue value);
    // Removes `key`; answers whether it was present.
    bool erase(std::string_view key);
    void clear();
    void reserve(std::size_t count);

    // Entries in insertion order.
    const_iterator begin() const;
    const_iterator end() const;
    const Entry& entryAt(std::size_t position) const;
    std::vector<std::string> keys() const;

    // Order-insensitive, see PlistValue.
    bool operator==(const PlistDictionary& other) const;

    static constexpr std::size_t kLinearScanLimit = 16;

private:
    friend class PlistValue;
    friend class plist_detail::DictionaryBuilder;

    // Heads the one allocation: then `capacity` entries, then (for a capacity past
    // kLinearScanLimit) as many indices into them.
    struct Storage {
        std::uint32_t size = 0;
        std::uint32_t capacity : 31 = 0;
        // Set when the storage lies in a value's node, which frees it.
        std::uint32_t inNode : 1 = 0;
        // One bit for each key held (keyBit), and maybe for keys once held: a key whose bit is
        // clear is absent without a look at the entries. Readers ask for many keys a record does
        // not store.
        std::uint64_t keyBits = 0;
    };

    // A node for a value to hold, with storage in it for `capacity` entries (none for 0).
    static plist_detail::DictionaryNode* newNode(std::size_t capacity);
    // A node of its own for a value about to change it: a copy of `original` (its entries apart
    // from it, since they are to change), or empty.
    static plist_detail::DictionaryNode* newNode(const plist_detail::DictionaryNode* original);
    static void deleteNode(const plist_detail::DictionaryNode* node) noexcept;
    // Bytes that storage for `capacity` entries takes.
    static std::size_t storageBytes(std::size_t capacity);
    // Sets up storage for `capacity` entries at `place` (of storageBytes(capacity)).
    static Storage* startStorage(void* place, std::size_t capacity, bool inNode) noexcept;
    // Entries and indices move to new storage of `capacity`.
    void reallocate(std::size_t capacity);
    // Destroys the entries and frees storage this one allocated.
    void release() noexcept;
    // Takes over what `other` holds, or moves its entries when its storage lies in a node.
    void takeFrom(PlistDictionary& other);
    // Moves entries and indices into storage already started and large enough.
    void moveInto(Storage* target) noexcept;

    Entry* entries() const noexcept;
    // Indices into the entries sorted by key; only for an indexed dictionary.
    std::uint32_t* order() const noexcept;
    std::uint64_t keyBits() const noexcept { return storage_ ? storage_->keyBits : 0; }

    bool isIndexed() const;
    // Position of `key`, or size() when absent.
    std::size_t indexOf(std::string_view key) const;
    // Position in order() where `key` is or would be; only for an indexed dictionary.
    std::size_t lowerBound(std::string_view key) const;
    void buildIndex();
    bool hasRepeatedKey() const;
    // Settles the key bits and the index of entries placed in storage; false when keys repeat.
    bool settleEntries();
    // Adds at the end, with room made first.
    void append(PlistString key, PlistValue value);

    Storage* storage_ = nullptr;
};

namespace plist_detail {
// The node of a dictionary value; its entries may lie in the same allocation, just after it.
struct DictionaryNode : SharedNode {
    PlistDictionary dictionary;
};

// Builds a dictionary of a count known beforehand straight into the node of the value that will
// hold it, for readers: one allocation of the exact size.
class DictionaryBuilder {
public:
    explicit DictionaryBuilder(std::size_t count);
    DictionaryBuilder(const DictionaryBuilder&) = delete;
    DictionaryBuilder& operator=(const DictionaryBuilder&) = delete;
    ~DictionaryBuilder();

    // At most `count` entries, in order.
    void add(PlistString key, PlistValue value);
    // The dictionary PlistDictionary::fromEntries would make of the entries added.
    PlistValue take();

private:
    DictionaryNode* node_ = nullptr;
};
} // namespace plist_detail

} // namespace zelmar
