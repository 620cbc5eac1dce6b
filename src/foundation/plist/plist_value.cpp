#include "foundation/plist/plist_value.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <ostream>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/iso8601.h"
#include "foundation/text/utf.h"

namespace zelmar {

std::string_view describeKind(PlistKind kind) {
    switch (kind) {
    case PlistKind::dictionary:
        return "a dictionary";
    case PlistKind::array:
        return "an array";
    case PlistKind::string:
        return "a string";
    case PlistKind::integer:
        return "an integer";
    case PlistKind::real:
        return "a real number";
    case PlistKind::boolean:
        return "a boolean";
    case PlistKind::date:
        return "a date";
    case PlistKind::data:
        return "data";
    }
    return "an unknown value";
}

// MARK: PlistString

namespace plist_detail {
// What every empty text reads as, so it must exist before any other static object that may read
// one. The library's std::string is a constant with GCC; clang cannot evaluate its constructor
// there, so with clang it is made ahead of every static object of default priority instead.
#if defined(__clang__)
__attribute__((init_priority(101))) const std::string kEmptyText{};
#else
constinit const std::string kEmptyText{};
#endif
} // namespace plist_detail

namespace {

using plist_detail::StringNode;

void releaseText(const StringNode* node) {
    if (node != nullptr && node->holders.fetch_sub(1, std::memory_order_release) == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        delete node;
    }
}

// Records are built and read with a few dozen keys and names over and over. Each thread keeps the
// last short text made in each of a few hundred slots and hands it out again for an equal text,
// rather than making one more of it.
class RecentTexts {
public:
    RecentTexts() = default;
    RecentTexts(const RecentTexts&) = delete;
    RecentTexts& operator=(const RecentTexts&) = delete;
    ~RecentTexts() {
        for (const StringNode* node : slots_) {
            releaseText(node);
        }
    }

    static constexpr std::size_t kLongest = 48;

    // A held text equal to `text` (of at most kLongest bytes), made from `make` when none is kept.
    template <typename Make> const StringNode* text(std::string_view text, Make&& make) {
        const StringNode*& slot = slots_[std::hash<std::string_view>{}(text) % kSlots];
        if (slot == nullptr || std::string_view(slot->text) != text) {
            releaseText(slot);
            slot = new StringNode(make());
        }
        slot->holders.fetch_add(1, std::memory_order_relaxed);
        return slot;
    }

private:
    static constexpr std::size_t kSlots = 256;
    std::array<const StringNode*, kSlots> slots_{};
};

thread_local RecentTexts recentTexts;

} // namespace

PlistString::PlistString(std::string text) {
    if (text.empty()) {
        return;
    }
    const std::string_view view(text);
    node_ = view.size() <= RecentTexts::kLongest ? recentTexts.text(view, [&] { return std::move(text); })
                                                 : new StringNode(std::move(text));
}

PlistString::PlistString(std::string_view text) {
    if (text.empty()) {
        return;
    }
    node_ = text.size() <= RecentTexts::kLongest ? recentTexts.text(text, [&] { return std::string(text); })
                                                 : new StringNode(std::string(text));
}

PlistString::PlistString(const char* text) : PlistString(std::string_view(text)) {}

PlistString::PlistString(const PlistString& other) noexcept : node_(other.node_) {
    if (node_ != nullptr) {
        node_->holders.fetch_add(1, std::memory_order_relaxed);
    }
}

PlistString& PlistString::operator=(const PlistString& other) noexcept {
    PlistString copy(other);
    std::swap(node_, copy.node_);
    return *this;
}

PlistString& PlistString::operator=(PlistString&& other) noexcept {
    PlistString taken(std::move(other));
    std::swap(node_, taken.node_);
    return *this;
}

PlistString::~PlistString() {
    releaseText(node_);
}

std::ostream& operator<<(std::ostream& out, const PlistString& text) {
    return out << text.str();
}

// MARK: PlistDictionary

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

std::uint64_t keyBit(std::string_view key) {
    const std::size_t letters = key.empty() ? 0
                                            : static_cast<std::size_t>(static_cast<unsigned char>(key.front())) * 7 +
                                                  static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << ((key.size() * 31 + letters) & 63);
}

} // namespace

namespace plist_detail {
struct DictionaryNode : SharedNode {
    PlistDictionary dictionary;
};
} // namespace plist_detail

using plist_detail::DictionaryNode;

namespace {
// Indices into the entries are 32 bits, and so is the count.
constexpr std::size_t kMaxDictionaryCapacity = (std::size_t{1} << 31) - 1;

void requireCapacity(std::size_t capacity) {
    if (capacity > kMaxDictionaryCapacity) {
        throw std::length_error("property-list dictionary too large");
    }
}
} // namespace

std::size_t PlistDictionary::storageBytes(std::size_t capacity) {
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
    void* place = ::operator new(sizeof(DictionaryNode) + (capacity > 0 ? storageBytes(capacity) : 0));
    auto* node = new (place) DictionaryNode();
    if (capacity > 0) {
        node->dictionary.storage_ = startStorage(node + 1, capacity, true);
    }
    return node;
}

void PlistDictionary::deleteNode(const DictionaryNode* node) noexcept {
    node->~DictionaryNode();
    ::operator delete(const_cast<DictionaryNode*>(node));
}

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
    for (std::size_t i = 0; i < count; ++i) {
        new (to + i) Entry(std::move(from[i]));
        from[i].~Entry();
    }
    if (count > kLinearScanLimit) {
        std::memcpy(reinterpret_cast<std::uint32_t*>(to + target->capacity), order(), count * sizeof(std::uint32_t));
    }
    target->size = static_cast<std::uint32_t>(count);
    target->keyBits = storage_->keyBits;
    storage_->size = 0;
    storage_->keyBits = 0;
}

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
    other.storage_->keyBits = 0;
}

PlistDictionary::PlistDictionary(const PlistDictionary& other) {
    const std::size_t count = other.size();
    if (count == 0) {
        return;
    }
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
    std::uninitialized_move(entries.begin(), entries.end(), dictionary.entries());
    dictionary.storage_->size = static_cast<std::uint32_t>(count);
    if (!dictionary.settleEntries()) {
        // Keys repeat only in hand-made files: settle them one by one.
        std::move(dictionary.entries(), dictionary.entries() + count, entries.begin());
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
            return std::string_view(all[index].first) < k;
        });
    return static_cast<std::size_t>(found - first);
}

std::size_t PlistDictionary::indexOf(std::string_view key) const {
    const std::size_t count = size();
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
    if (isIndexed() || hint >= count) {
        const std::size_t index = indexOf(key);
        if (index == count) {
            return nullptr;
        }
        hint = index + 1;
        return &entries()[index].second;
    }
    const Entry* all = entries();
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

void PlistDictionary::append(PlistString key, PlistValue value) {
    const std::size_t count = size();
    if (storage_ == nullptr || count == storage_->capacity) {
        reallocate(std::max<std::size_t>(4, count * 2));
    }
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
        value.payload_.node = std::exchange(node_, nullptr);
        return value;
    }
    std::vector<PlistDictionary::Entry> given(std::make_move_iterator(dictionary.entries()),
                                              std::make_move_iterator(dictionary.entries() + dictionary.size()));
    PlistDictionary::deleteNode(std::exchange(node_, nullptr));
    return PlistValue(PlistDictionary::fromEntries(std::move(given)));
}

} // namespace plist_detail

// MARK: PlistValue

namespace {

using plist_detail::SharedNode;

struct ArrayNode : SharedNode {
    ArrayNode() = default;
    explicit ArrayNode(PlistArray value) : array(std::move(value)) {}
    ArrayNode(const ArrayNode& other) : SharedNode(), array(other.array) {}
    PlistArray array;
};

struct DataNode : SharedNode {
    explicit DataNode(std::shared_ptr<const Bytes> value) : bytes(std::move(value)) {}
    const std::shared_ptr<const Bytes> bytes;
};

const PlistDictionary& emptyDictionary() {
    static const PlistDictionary empty;
    return empty;
}
const PlistArray& emptyArray() {
    static const PlistArray empty;
    return empty;
}

} // namespace

PlistValue::PlistValue(PlistDictionary dictionary) {
    if (dictionary.empty()) {
        return;
    }
    // Into the node at the size it has: a held dictionary seldom grows.
    DictionaryNode* node = PlistDictionary::newNode(dictionary.size());
    dictionary.moveInto(node->dictionary.storage_);
    payload_.node = node;
}
PlistValue::PlistValue(PlistArray array) : kind_(Slot::array) {
    payload_.node = array.empty() ? nullptr : new ArrayNode(std::move(array));
}
PlistValue::PlistValue(std::string string) : PlistValue(PlistString(std::move(string))) {}
PlistValue::PlistValue(std::string_view string) : PlistValue(PlistString(string)) {}
PlistValue::PlistValue(const char* string) : PlistValue(PlistString(string)) {}
PlistValue::PlistValue(PlistString string) noexcept : kind_(Slot::string) {
    payload_.node = std::exchange(string.node_, nullptr);
}
namespace {

// Empty data all hold this one node, which is never deleted; its bytes are never alone, so no
// holder changes them.
const DataNode* emptyDataNode() noexcept {
    static const DataNode* const node = new DataNode(std::make_shared<const Bytes>());
    node->holders.fetch_add(1, std::memory_order_relaxed);
    return node;
}

} // namespace

PlistValue::PlistValue(Bytes data) : kind_(Slot::data) {
    payload_.node = data.empty() ? emptyDataNode() : new DataNode(std::make_shared<Bytes>(std::move(data)));
}
PlistValue::PlistValue(std::shared_ptr<const Bytes> data) : kind_(Slot::data) {
    payload_.node = data ? new DataNode(std::move(data)) : emptyDataNode();
}

PlistValue::PlistValue(const PlistValue& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
    if (holdsNode() && payload_.node != nullptr) {
        payload_.node->holders.fetch_add(1, std::memory_order_relaxed);
    }
}

PlistValue& PlistValue::operator=(const PlistValue& other) noexcept {
    // Counted first, so that assigning a value to itself keeps its node.
    if (other.holdsNode() && other.payload_.node != nullptr) {
        other.payload_.node->holders.fetch_add(1, std::memory_order_relaxed);
    }
    if (holdsNode() && payload_.node != nullptr) {
        release();
    }
    kind_ = other.kind_;
    payload_ = other.payload_;
    return *this;
}

PlistValue& PlistValue::operator=(PlistValue&& other) noexcept {
    if (this != &other) {
        if (holdsNode() && payload_.node != nullptr) {
            release();
        }
        kind_ = std::exchange(other.kind_, Slot::dictionary);
        payload_ = std::exchange(other.payload_, Payload{nullptr});
    }
    return *this;
}

void PlistValue::release() noexcept {
    const SharedNode* node = payload_.node;
    if (node->holders.fetch_sub(1, std::memory_order_release) != 1) {
        return;
    }
    // What the other holders did with the node happens before it is deleted.
    std::atomic_thread_fence(std::memory_order_acquire);
    switch (kind_) {
    case Slot::dictionary:
        PlistDictionary::deleteNode(static_cast<const DictionaryNode*>(node));
        break;
    case Slot::array:
        delete static_cast<const ArrayNode*>(node);
        break;
    case Slot::string:
        delete static_cast<const plist_detail::StringNode*>(node);
        break;
    case Slot::data:
        delete static_cast<const DataNode*>(node);
        break;
    default:
        break;
    }
}

namespace {

ArrayNode* newNode(const ArrayNode* original) {
    return original != nullptr ? new ArrayNode(*original) : new ArrayNode();
}

} // namespace

DictionaryNode* PlistDictionary::newNode(const DictionaryNode* original) {
    if (original == nullptr) {
        return newNode(std::size_t{0});
    }
    PlistDictionary copy(original->dictionary);
    DictionaryNode* node = newNode(std::size_t{0});
    node->dictionary = std::move(copy);
    return node;
}

template <typename Node> Node& PlistValue::owned() {
    const auto makeOwnNode = [](const Node* original) {
        if constexpr (std::is_same_v<Node, DictionaryNode>) {
            return PlistDictionary::newNode(original);
        } else {
            return newNode(original);
        }
    };
    const SharedNode* node = payload_.node;
    if (node == nullptr) {
        payload_.node = makeOwnNode(static_cast<const Node*>(nullptr));
    } else if (node->holders.load(std::memory_order_relaxed) > 1) {
        const SharedNode* copy = makeOwnNode(static_cast<const Node*>(node));
        release();
        payload_.node = copy;
    } else {
        // The last other holder may have just let go on another thread: what it read happens
        // before what this one writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    // Nodes are made const only for sharing: one that this value alone holds is its to change.
    return const_cast<Node&>(*static_cast<const Node*>(payload_.node));
}

const PlistDictionary* PlistValue::asDictionary() const {
    if (kind_ != Slot::dictionary) {
        return nullptr;
    }
    return payload_.node != nullptr ? &static_cast<const DictionaryNode*>(payload_.node)->dictionary
                                    : &emptyDictionary();
}

PlistDictionary* PlistValue::asDictionary() {
    return kind_ == Slot::dictionary ? &owned<DictionaryNode>().dictionary : nullptr;
}

const PlistArray* PlistValue::asArray() const {
    if (kind_ != Slot::array) {
        return nullptr;
    }
    return payload_.node != nullptr ? &static_cast<const ArrayNode*>(payload_.node)->array : &emptyArray();
}

PlistArray* PlistValue::asArray() {
    return kind_ == Slot::array ? &owned<ArrayNode>().array : nullptr;
}

std::optional<PlistString> PlistValue::sharedString() const {
    if (kind_ != Slot::string) {
        return std::nullopt;
    }
    const auto* node = static_cast<const plist_detail::StringNode*>(payload_.node);
    if (node != nullptr) {
        node->holders.fetch_add(1, std::memory_order_relaxed);
    }
    return PlistString(node);
}

const Bytes* PlistValue::asData() const {
    return kind_ == Slot::data ? static_cast<const DataNode*>(payload_.node)->bytes.get() : nullptr;
}

std::shared_ptr<const Bytes> PlistValue::sharedData() const {
    return kind_ == Slot::data ? static_cast<const DataNode*>(payload_.node)->bytes : nullptr;
}

bool PlistValue::sharesNodeWith(const PlistValue& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
    case Slot::dictionary:
    case Slot::array:
        return payload_.node == other.payload_.node;
    case Slot::data:
        return payload_.node == other.payload_.node || static_cast<const DataNode*>(payload_.node)->bytes ==
                                                           static_cast<const DataNode*>(other.payload_.node)->bytes;
    default:
        return false;
    }
}

PlistValue PlistValue::dictionary(std::initializer_list<PlistDictionary::Entry> entries) {
    return PlistValue(PlistDictionary(entries));
}

PlistValue PlistValue::array(std::initializer_list<PlistValue> elements) {
    return PlistValue(PlistArray(elements));
}

std::optional<bool> PlistValue::asBool() const {
    if (kind_ == Slot::boolean) {
        return payload_.boolean;
    }
    return std::nullopt;
}

std::optional<PlistDate> PlistValue::asDate() const {
    if (kind_ == Slot::date) {
        return PlistDate(PlistDate::duration(payload_.date));
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asReal() const {
    if (kind_ == Slot::real) {
        return payload_.real;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PlistValue::asInt64() const {
    if (kind_ == Slot::signedInteger) {
        return payload_.signedInteger;
    }
    if (kind_ == Slot::unsignedInteger &&
        payload_.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(payload_.unsignedInteger);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> PlistValue::asUInt64() const {
    if (kind_ == Slot::unsignedInteger) {
        return payload_.unsignedInteger;
    }
    if (kind_ == Slot::signedInteger && payload_.signedInteger >= 0) {
        return static_cast<std::uint64_t>(payload_.signedInteger);
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asNumber() const {
    if (kind_ == Slot::signedInteger) {
        return static_cast<double>(payload_.signedInteger);
    }
    if (kind_ == Slot::unsignedInteger) {
        return static_cast<double>(payload_.unsignedInteger);
    }
    return asReal();
}

const PlistValue* PlistValue::find(std::string_view key) const {
    const auto* dictionary = asDictionary();
    return dictionary ? dictionary->find(key) : nullptr;
}

PlistValue* PlistValue::find(std::string_view key) {
    auto* dictionary = asDictionary();
    return dictionary ? dictionary->find(key) : nullptr;
}

PlistValue& PlistValue::set(PlistString key, PlistValue value) {
    if (!isDictionary()) {
        *this = PlistValue();
    }
    asDictionary()->set(std::move(key), std::move(value));
    return *this;
}

PlistValue& PlistValue::append(PlistValue value) {
    if (!isArray()) {
        *this = PlistValue(PlistArray());
    }
    asArray()->push_back(std::move(value));
    return *this;
}

bool PlistValue::operator==(const PlistValue& other) const {
    if (kind() != other.kind()) {
        return false;
    }
    if (sharesNodeWith(other)) {
        return true;
    }
    switch (kind()) {
    case PlistKind::dictionary:
        return *asDictionary() == *other.asDictionary();
    case PlistKind::array:
        return *asArray() == *other.asArray();
    case PlistKind::data:
        return *asData() == *other.asData();
    case PlistKind::string:
        return payload_.node == other.payload_.node || *asString() == *other.asString();
    case PlistKind::integer:
        if (isUnsignedInteger() == other.isUnsignedInteger()) {
            return payload_.unsignedInteger == other.payload_.unsignedInteger;
        }
        // Mixed signedness: equal only when both fit the signed range with the same value.
        return asInt64() && asInt64() == other.asInt64();
    case PlistKind::real: {
        const double mine = payload_.real;
        const double theirs = other.payload_.real;
        return mine == theirs || (std::isnan(mine) && std::isnan(theirs));
    }
    case PlistKind::boolean:
        return payload_.boolean == other.payload_.boolean;
    case PlistKind::date:
        return payload_.date == other.payload_.date;
    }
    return false;
}

std::string PlistValue::summary() const {
    constexpr std::size_t kMaxText = 40;
    switch (kind_) {
    case Slot::dictionary: {
        const std::size_t size = asDictionary()->size();
        return fmt::format("{{{} {}}}", size, size == 1 ? "entry" : "entries");
    }
    case Slot::array: {
        const std::size_t size = asArray()->size();
        return fmt::format("[{} {}]", size, size == 1 ? "element" : "elements");
    }
    case Slot::string:
        return fmt::format("\"{}\"", printableExcerpt(*asString(), kMaxText));
    case Slot::signedInteger:
        return fmt::format("{}", payload_.signedInteger);
    case Slot::unsignedInteger:
        return fmt::format("{}", payload_.unsignedInteger);
    case Slot::real:
        return fmt::format("{}", payload_.real);
    case Slot::boolean:
        return payload_.boolean ? "true" : "false";
    case Slot::date:
        return formatIso8601(*asDate());
    case Slot::data: {
        const std::size_t size = asData()->size();
        return fmt::format("<{} {}>", size, size == 1 ? "byte" : "bytes");
    }
    }
    return {};
}

} // namespace zelmar
