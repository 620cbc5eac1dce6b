/*
 * Stores entries in insertion order in one block: a header, the entries and, past a size limit,
 * 32-bit indices sorted by key. A lookup tests a 64-bit mask of key bits first, then scans or
 * binary searches depending on the entry count. The block is allocated on its own or lies behind a
 * DictionaryNode; its inNode flag decides whether release() frees it and whether a move can hand
 * over the pointer. DictionaryBuilder fills such a node with neither mask nor index set, so take()
 * must settle both before a value receives the node.
 */
#include "foundation/plist/plist_value.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>

namespace zelmar {

namespace {

// Keys are short and mostly differ in length: compared here word by word rather than through a
// call to memcmp for every entry looked at.
bool sameKey(std::string_view stored, std::string_view key) {
    if (stored.size() != key.size()) {
        return false;
    }
    const char* mine = stored.data();
    const char* theirs = key.data();
    std::size_t left = key.size();
    // An 11-byte key takes one word comparison and up to three byte comparisons. The words are
    // read with memcpy because key text may start at any address.
    for (; left >= 8; left -= 8, mine += 8, theirs += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, mine, 8);
        std::memcpy(&b, theirs, 8);
        if (a != b) {
            return false;
        }
    }
    for (; left > 0; --left, ++mine, ++theirs) {
        if (*mine != *theirs) {
            return false;
        }
    }
    return true;
}

// Picks one of 64 bits from the length and the first and last bytes. For "id" that is 2 * 31 + 105
// * 7 + 100 = 897, and 897 & 63 = 1, so bit 1. Different keys may share a bit, so a set bit only
// means that the key may be present.
std::uint64_t keyBit(std::string_view key) {
    const std::size_t letters = key.empty() ? 0
                                            : static_cast<std::size_t>(static_cast<unsigned char>(key.front())) * 7 +
                                                  static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << ((key.size() * 31 + letters) & 63);
}

} // namespace

using plist_detail::DictionaryNode;

namespace {
// Indices into the entries are 32 bits, and so is the count.
constexpr std::size_t kMaxDictionaryCapacity = (std::size_t{1} << 31) - 1;

// Storage::capacity has 31 bits, so a larger capacity would be cut off when stored.
void requireCapacity(std::size_t capacity) {
    if (capacity > kMaxDictionaryCapacity) {
        throw std::length_error("property-list dictionary too large");
    }
}
} // namespace

std::size_t PlistDictionary::storageBytes(std::size_t capacity) {
    // Index space follows capacity, not size: 16 entries take none, 17 take another 17 * 4 = 68
    // bytes. While size stays within capacity, a dictionary that needs an index has room for it.
    return sizeof(Storage) + capacity * sizeof(Entry) +
           (capacity > kLinearScanLimit ? capacity * sizeof(std::uint32_t) : 0);
}

PlistDictionary::Storage* PlistDictionary::startStorage(void* place, std::size_t capacity, bool inNode) noexcept {
    auto* storage = new (place) Storage();
    storage->capacity = static_cast<std::uint32_t>(capacity);
    storage->inNode = inNode ? 1 : 0;
    return storage;
}

DictionaryNode* PlistDictionary::newNode(std::size_t capacity) {
    requireCapacity(capacity);
    // With capacity 0 the node gets no storage behind it, storage_ stays null, and a later insert
    // allocates a separate block.
    void* place = ::operator new(sizeof(DictionaryNode) + (capacity > 0 ? storageBytes(capacity) : 0));
    auto* node = new (place) DictionaryNode();
    if (capacity > 0) {
        node->dictionary.storage_ = startStorage(node + 1, capacity, true);
    }
    return node;
}

// The destructor destroys the entries through release(), which doesn't free storage lying in the
// node; the operator delete after it frees node and storage together.
void PlistDictionary::deleteNode(const DictionaryNode* node) noexcept {
    node->~DictionaryNode();
    ::operator delete(const_cast<DictionaryNode*>(node));
}

// The indices start after `capacity` entries, not after `size`, so adding an entry doesn't shift
// them. A pointer from here goes stale once reallocate() runs.
std::uint32_t* PlistDictionary::order() const noexcept {
    return reinterpret_cast<std::uint32_t*>(entries() + storage_->capacity);
}

void PlistDictionary::moveInto(Storage* target) noexcept {
    const std::size_t count = size();
    if (count == 0) {
        return;
    }
    Entry* from = entries();
    Entry* to = reinterpret_cast<Entry*>(target + 1);
    // Each entry is destroyed as soon as it is moved from. The source size must therefore drop to
    // 0 below, or release() would destroy the same entries again.
    for (std::size_t i = 0; i < count; ++i) {
        new (to + i) Entry(std::move(from[i]));
        from[i].~Entry();
    }
    if (count > kLinearScanLimit) {
        // Indices are positions rather than pointers, so they stay right in the new block, but
        // their offset there depends on the target's capacity.
        std::memcpy(reinterpret_cast<std::uint32_t*>(to + target->capacity), order(), count * sizeof(std::uint32_t));
    }
    target->size = static_cast<std::uint32_t>(count);
    target->keyBits = storage_->keyBits;
    storage_->size = 0;
    storage_->keyBits = 0;
}

// `capacity` must be at least size(), as moveInto() doesn't check. The new block stands alone even
// when the old one lay in a node; the node's space then stays unused until the node is deleted.
void PlistDictionary::reallocate(std::size_t capacity) {
    requireCapacity(capacity);
    Storage* target = startStorage(::operator new(storageBytes(capacity)), capacity, false);
    if (storage_ != nullptr) {
        moveInto(target);
        release();
    }
    storage_ = target;
}

void PlistDictionary::release() noexcept {
    if (storage_ == nullptr) {
        return;
    }
    std::destroy_n(entries(), storage_->size);
    if (storage_->inNode == 0) {
        ::operator delete(storage_);
    }
    storage_ = nullptr;
}

// Expects storage_ to be null, since it is overwritten without being released.
void PlistDictionary::takeFrom(PlistDictionary& other) {
    if (other.storage_ == nullptr) {
        return;
    }
    if (other.storage_->inNode == 0) {
        storage_ = std::exchange(other.storage_, nullptr);
        return;
    }
    // The node keeps its storage; the entries move out of it.
    if (!other.empty()) {
        storage_ = startStorage(::operator new(storageBytes(other.size())), other.size(), false);
        other.moveInto(storage_);
    }
    // Matters when `other` was already empty: erase() leaves key bits behind, and moveInto()
    // hasn't run to reset them.
    other.storage_->keyBits = 0;
}

PlistDictionary::PlistDictionary(const PlistDictionary& other) {
    const std::size_t count = other.size();
    if (count == 0) {
        return;
    }
    // The capacity is exactly the entry count, so the next new key added to the copy reallocates.
    storage_ = startStorage(::operator new(storageBytes(count)), count, false);
    std::uninitialized_copy_n(other.entries(), count, entries());
    storage_->size = static_cast<std::uint32_t>(count);
    storage_->keyBits = other.keyBits();
    if (count > kLinearScanLimit) {
        std::memcpy(order(), other.order(), count * sizeof(std::uint32_t));
    }
}

PlistDictionary::PlistDictionary(PlistDictionary&& other) noexcept {
    takeFrom(other);
}

PlistDictionary& PlistDictionary::operator=(const PlistDictionary& other) {
    if (this != &other) {
        // Copied before release(), so a copy that throws leaves this dictionary as it was, and
        // `other` may lie among the entries about to be destroyed.
        PlistDictionary copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

PlistDictionary& PlistDictionary::operator=(PlistDictionary&& other) noexcept {
    if (this != &other) {
        // Taken first: `other` may be held among these entries.
        PlistDictionary taken(std::move(other));
        release();
        // `taken` can't hold storage in a node, because takeFrom() moves entries out of such
        // storage, so passing the pointer is enough.
        storage_ = std::exchange(taken.storage_, nullptr);
    }
    return *this;
}

PlistDictionary::~PlistDictionary() {
    release();
}

PlistDictionary::PlistDictionary(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

PlistDictionary PlistDictionary::fromEntries(std::vector<Entry> entries) {
    PlistDictionary dictionary;
    const std::size_t count = entries.size();
    if (count == 0) {
        return dictionary;
    }
    dictionary.reallocate(count);
    // Placed first as if all keys were distinct. If settleEntries() finds a repeat, the entries go
    // back to the vector and through set(), so a=1, b=2, a=3 ends as a=3, b=2.
    std::uninitialized_move(entries.begin(), entries.end(), dictionary.entries());
    dictionary.storage_->size = static_cast<std::uint32_t>(count);
    if (!dictionary.settleEntries()) {
        // Keys repeat only in hand-made files: settle them one by one.
        std::move(dictionary.entries(), dictionary.entries() + count, entries.begin());
        // Keeps the storage, so the calls to set() below have room for every entry without
        // reallocating.
        dictionary.clear();
        for (Entry& entry : entries) {
            dictionary.set(std::move(entry.first), std::move(entry.second));
        }
    }
    return dictionary;
}

bool PlistDictionary::settleEntries() {
    // Keys can only repeat where their bits do.
    bool bitsRepeat = false;
    std::uint64_t bits = 0;
    for (const Entry& entry : *this) {
        const std::uint64_t bit = keyBit(entry.first);
        bitsRepeat = bitsRepeat || (bits & bit) != 0;
        bits |= bit;
    }
    storage_->keyBits = bits;
    // Built before the check for repeats, which relies on the sort to put equal keys next to each
    // other.
    if (isIndexed()) {
        buildIndex();
    }
    if (!bitsRepeat) {
        return true;
    }
    if (isIndexed()) {
        const Entry* all = entries();
        const auto repeats = [all](std::uint32_t a, std::uint32_t b) { return all[a].first == all[b].first; };
        return std::adjacent_find(order(), order() + size(), repeats) == order() + size();
    }
    return !hasRepeatedKey();
}

// Compares every pair. settleEntries() calls it only when there is no index, so that is at most 16
// * 15 / 2 = 120 pairs.
bool PlistDictionary::hasRepeatedKey() const {
    const Entry* all = entries();
    for (std::size_t index = 1; index < size(); ++index) {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (sameKey(all[earlier].first, all[index].first)) {
                return true;
            }
        }
    }
    return false;
}

bool PlistDictionary::isIndexed() const {
    return size() > kLinearScanLimit;
}

std::size_t PlistDictionary::lowerBound(std::string_view key) const {
    const Entry* all = entries();
    const std::uint32_t* first = order();
    const std::uint32_t* found =
        std::lower_bound(first, first + size(), key, [all](std::uint32_t index, std::string_view k) {
            // Must order keys as the sort in buildIndex() does, or the binary search would miss
            // keys that are present.
            return std::string_view(all[index].first) < k;
        });
    return static_cast<std::size_t>(found - first);
}

std::size_t PlistDictionary::indexOf(std::string_view key) const {
    const std::size_t count = size();
    // Also covers a dictionary without storage: its mask reads as 0, so the entries and the index
    // aren't touched.
    if ((keyBits() & keyBit(key)) == 0) {
        return count;
    }
    const Entry* all = entries();
    if (!isIndexed()) {
        for (std::size_t index = 0; index < count; ++index) {
            if (sameKey(all[index].first, key)) {
                return index;
            }
        }
        return count;
    }
    const std::size_t position = lowerBound(key);
    if (position < count && all[order()[position]].first == key) {
        return order()[position];
    }
    return count;
}

void PlistDictionary::buildIndex() {
    const Entry* all = entries();
    std::uint32_t* first = order();
    // Only the indices are sorted; the entries stay in insertion order.
    std::iota(first, first + size(), std::uint32_t{0});
    std::sort(first, first + size(), [all](std::uint32_t a, std::uint32_t b) { return all[a].first < all[b].first; });
}

const PlistValue* PlistDictionary::find(std::string_view key) const {
    const std::size_t index = indexOf(key);
    return index < size() ? &entries()[index].second : nullptr;
}

const PlistValue* PlistDictionary::find(std::string_view key, std::size_t& hint) const {
    const std::size_t count = size();
    if ((keyBits() & keyBit(key)) == 0) {
        return nullptr;
    }
    // A hint at or past the end falls back to a normal lookup, which is what follows a find of the
    // last entry. A failed lookup leaves the hint unchanged.
    if (isIndexed() || hint >= count) {
        const std::size_t index = indexOf(key);
        if (index == count) {
            return nullptr;
        }
        hint = index + 1;
        return &entries()[index].second;
    }
    const Entry* all = entries();
    // Looks at each entry once, wrapping at the end: with 3 entries and a hint of 2 the order is
    // 2, 0, 1.
    for (std::size_t looked = 0, index = hint; looked < count; ++looked, index = index + 1 == count ? 0 : index + 1) {
        if (sameKey(all[index].first, key)) {
            hint = index + 1;
            return &all[index].second;
        }
    }
    return nullptr;
}

PlistValue* PlistDictionary::find(std::string_view key) {
    return const_cast<PlistValue*>(std::as_const(*this).find(key));
}

// Doesn't check for a present key and leaves the index alone; set() does both. Capacity grows 4,
// 8, 16, 32 when starting from nothing.
void PlistDictionary::append(PlistString key, PlistValue value) {
    const std::size_t count = size();
    if (storage_ == nullptr || count == storage_->capacity) {
        reallocate(std::max<std::size_t>(4, count * 2));
    }
    // Taken before the next line moves the key away.
    storage_->keyBits |= keyBit(key);
    new (entries() + count) Entry(std::move(key), std::move(value));
    storage_->size = static_cast<std::uint32_t>(count + 1);
}

void PlistDictionary::set(PlistString key, PlistValue value) {
    if (!isIndexed()) {
        if (PlistValue* present = find(key)) {
            *present = std::move(value);
            return;
        }
        append(std::move(key), std::move(value));
        // True just when the 17th entry went in, the point where the index is first needed.
        if (isIndexed()) {
            buildIndex();
        }
        return;
    }
    const std::size_t position = lowerBound(key);
    if (position < size() && entries()[order()[position]].first == key) {
        entries()[order()[position]].second = std::move(value);
        return;
    }
    const std::size_t added = size();
    append(std::move(key), std::move(value));
    // Fetched only now, because append() may have moved everything to a new block. The position
    // found before it still holds, since the indices were copied in the same order.
    std::uint32_t* indices = order();
    std::memmove(indices + position + 1, indices + position, (added - position) * sizeof(std::uint32_t));
    indices[position] = static_cast<std::uint32_t>(added);
}

bool PlistDictionary::erase(std::string_view key) {
    const std::size_t count = size();
    std::size_t removed = count;
    if (!isIndexed()) {
        removed = indexOf(key);
        if (removed == count) {
            return false;
        }
    } else {
        const std::size_t position = lowerBound(key);
        if (position == count || entries()[order()[position]].first != key) {
            return false;
        }
        std::uint32_t* indices = order();
        removed = indices[position];
        std::memmove(indices + position, indices + position + 1, (count - position - 1) * sizeof(std::uint32_t));
        // Closing the gap in the entries shifts later ones down by one, so after removing entry 5
        // an index of 6 becomes 5. Dropping from 17 to 16 entries ends the use of the index, and
        // set() builds it anew if the count grows again.
        if (count - 1 > kLinearScanLimit) {
            for (std::uint32_t* index = indices; index != indices + count - 1; ++index) {
                if (*index > removed) {
                    --*index;
                }
            }
        }
    }
    Entry* all = entries();
    std::move(all + removed + 1, all + count, all + removed);
    all[count - 1].~Entry();
    // The key's bit stays set, since another key may share it; the cost is a needless search for
    // the erased key.
    storage_->size = static_cast<std::uint32_t>(count - 1);
    return true;
}

void PlistDictionary::clear() {
    if (storage_ != nullptr) {
        std::destroy_n(entries(), storage_->size);
        storage_->size = 0;
        storage_->keyBits = 0;
    }
}

void PlistDictionary::reserve(std::size_t count) {
    if (count > (storage_ != nullptr ? std::size_t{storage_->capacity} : 0)) {
        reallocate(count);
    }
}

std::vector<std::string> PlistDictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(size());
    for (const auto& entry : *this) {
        result.push_back(entry.first.str());
    }
    return result;
}

bool PlistDictionary::operator==(const PlistDictionary& other) const {
    if (size() != other.size()) {
        return false;
    }
    // Equal sizes mean that either both dictionaries have an index or neither has.
    if (!isIndexed()) {
        // Keys are unique and the sizes match, so finding each of ours with an equal value suffices.
        for (const auto& [key, value] : *this) {
            const PlistValue* theirs = other.find(key);
            if (!theirs || !(value == *theirs)) {
                return false;
            }
        }
        return true;
    }
    // Both index lists are sorted by key, so walking them side by side compares as maps.
    const std::uint32_t* mineOrder = order();
    const std::uint32_t* theirOrder = other.order();
    for (std::size_t i = 0; i < size(); ++i) {
        const Entry& mine = entries()[mineOrder[i]];
        const Entry& theirs = other.entries()[theirOrder[i]];
        if (mine.first != theirs.first || !(mine.second == theirs.second)) {
            return false;
        }
    }
    return true;
}

namespace plist_detail {

DictionaryBuilder::DictionaryBuilder(std::size_t count)
    : node_(count > 0 ? PlistDictionary::newNode(count) : nullptr) {}

DictionaryBuilder::~DictionaryBuilder() {
    if (node_ != nullptr) {
        PlistDictionary::deleteNode(node_);
    }
}

// Needs a builder made with a count above 0 and not yet taken from, and doesn't check for room.
// Key bits aren't recorded here, so lookups work only after take() has settled the entries.
void DictionaryBuilder::add(PlistString key, PlistValue value) {
    PlistDictionary::Storage& storage = *node_->dictionary.storage_;
    new (node_->dictionary.entries() + storage.size) PlistDictionary::Entry(std::move(key), std::move(value));
    ++storage.size;
}

PlistValue DictionaryBuilder::take() {
    PlistValue value;
    if (node_ == nullptr) {
        return value;
    }
    PlistDictionary& dictionary = node_->dictionary;
    if (dictionary.empty()) {
        PlistDictionary::deleteNode(std::exchange(node_, nullptr));
        return value;
    }
    if (dictionary.settleEntries()) {
        // The node starts with a holder count of 1, which passes to the value; clearing node_
        // keeps the destructor from deleting it.
        value.payload_.node = std::exchange(node_, nullptr);
        return value;
    }
    // Keys repeat, so the entries move out before their node is deleted, and fromEntries() merges
    // them.
    std::vector<PlistDictionary::Entry> given(std::make_move_iterator(dictionary.entries()),
                                              std::make_move_iterator(dictionary.entries() + dictionary.size()));
    PlistDictionary::deleteNode(std::exchange(node_, nullptr));
    return PlistValue(PlistDictionary::fromEntries(std::move(given)));
}

} // namespace plist_detail

DictionaryNode* PlistDictionary::newNode(const DictionaryNode* original) {
    if (original == nullptr) {
        return newNode(std::size_t{0});
    }
    // Copied before the node is allocated, so a copy that throws leaves no node to free. The
    // copy's separate block then passes to the node by pointer.
    PlistDictionary copy(original->dictionary);
    DictionaryNode* node = newNode(std::size_t{0});
    node->dictionary = std::move(copy);
    return node;
}

} // namespace zelmar
