/*
 * Keeps each property-list value as a kind plus a payload that is either a number or a pointer to
 * a counted node. Constructors make or take over a node, copies raise its count, and release()
 * deletes it when the last count goes. Const accessors read the node in place; mutable ones go
 * through owned(), which first copies a node that other values hold. A null node stands for an
 * empty dictionary, array or string, whereas data has a node even when empty.
 */
#include "foundation/plist/plist_value.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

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
    // Reached only by a number cast to PlistKind that matches no enumerator.
    return "an unknown value";
}

using plist_detail::DictionaryNode;

namespace {

using plist_detail::SharedNode;

struct ArrayNode : SharedNode {
    ArrayNode() = default;
    explicit ArrayNode(PlistArray value) : array(std::move(value)) {}
    // The base is default-constructed, so the copy starts its own holder count instead of taking
    // over the original's. Copying the elements raises the counts of their nodes and does not
    // duplicate what lies below them.
    ArrayNode(const ArrayNode& other) : SharedNode(), array(other.array) {}
    PlistArray array;
};

// The bytes have a count of their own besides the node's, so two separate nodes can hold the same
// bytes. sharesNodeWith() allows for that.
struct DataNode : SharedNode {
    explicit DataNode(std::shared_ptr<const Bytes> value) : bytes(std::move(value)) {}
    const std::shared_ptr<const Bytes> bytes;
};

// Gives the const accessor something to point at when the node is null, so reading an empty
// dictionary allocates no node.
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
    // The default members already describe an empty dictionary: that kind with a null node.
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
    // Takes over the count that the string held, so no counter changes. The string must be left
    // null, or the same count would be given up twice.
    payload_.node = std::exchange(string.node_, nullptr);
}
namespace {

// Empty data all hold this one node, which is never deleted; its bytes are never alone, so no
// holder changes them.
const DataNode* emptyDataNode() noexcept {
    // The count the node is made with belongs to this static and is never given up. Three empty
    // values raise it from 1 to 4, and their release brings it back to 1, so release() never sees
    // the last holder.
    static const DataNode* const node = new DataNode(std::make_shared<const Bytes>());
    node->holders.fetch_add(1, std::memory_order_relaxed);
    return node;
}

} // namespace

PlistValue::PlistValue(Bytes data) : kind_(Slot::data) {
    // Made as plain Bytes although the node views them as const: a sole holder may later cast the
    // const away and write, which is defined only for an object not created const.
    payload_.node = data.empty() ? emptyDataNode() : new DataNode(std::make_shared<Bytes>(std::move(data)));
}
PlistValue::PlistValue(std::shared_ptr<const Bytes> data) : kind_(Slot::data) {
    // Null is replaced here so that asData() and sharedData() can read through the node without a
    // check.
    payload_.node = data ? new DataNode(std::move(data)) : emptyDataNode();
}

PlistValue::PlistValue(const PlistValue& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
    if (holdsNode() && payload_.node != nullptr) {
        // Relaxed order is enough because the other value's own count keeps the node alive during
        // the copy.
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
    // Changed only after release(), which needs the old kind to know the node's type and the old
    // payload to find it.
    kind_ = other.kind_;
    payload_ = other.payload_;
    return *this;
}

PlistValue& PlistValue::operator=(PlistValue&& other) noexcept {
    // Without this test, moving a value onto itself would release its node and then go on pointing
    // at it.
    if (this != &other) {
        if (holdsNode() && payload_.node != nullptr) {
            release();
        }
        // The source becomes an empty dictionary with a null node, so its destructor has nothing
        // to release.
        kind_ = std::exchange(other.kind_, Slot::dictionary);
        payload_ = std::exchange(other.payload_, Payload{nullptr});
    }
    return *this;
}

// Callers make sure that the kind holds a node and that it is not null. The payload still points
// at the node afterwards, so the caller must overwrite it or be ending the value's life.
void PlistValue::release() noexcept {
    const SharedNode* node = payload_.node;
    // fetch_sub returns the count before the subtraction. With two holders the first to leave gets
    // 2 and returns, and the second gets 1 and deletes.
    if (node->holders.fetch_sub(1, std::memory_order_release) != 1) {
        return;
    }
    // What the other holders did with the node happens before it is deleted.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The base pointer does not tell the node's type, so kind_ selects the cast. Dictionaries go
    // through deleteNode() because newNode() of the same class makes them.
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

// Returns a node that this value alone holds: a new one for null, a copy when the count is above
// 1, or the present one. The caller must have matched kind_ to Node, since the casts are
// unchecked. With a count of 2, the value moves to the copy and the old node keeps a count of 1.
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
        // Copied before this value's count is given up: the other holders may leave meanwhile, and
        // release() would then delete the node being read. If the copy throws, the value is
        // unchanged.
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
    // May replace the node, even if the caller only reads. A pointer taken earlier from the const
    // form can then refer to the old node, which this value no longer keeps alive.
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
        // This count is for the returned PlistString. An empty string with a null node still
        // yields a string, not nullopt.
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

// True proves equality, but false proves nothing. Strings and the kinds held in place give false
// even when equal, and operator== compares those itself. Two null dictionaries or arrays count as
// shared.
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
    // Unsigned 5 gives 5, while 9223372036854775808, one above the signed maximum, gives nullopt.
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
    // A negative number gives nullopt instead of wrapping round to a huge unsigned one.
    if (kind_ == Slot::signedInteger && payload_.signedInteger >= 0) {
        return static_cast<std::uint64_t>(payload_.signedInteger);
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asNumber() const {
    if (kind_ == Slot::signedInteger) {
        // A double has 53 bits of precision, so 9007199254740993 becomes 9007199254740992.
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
    // Makes this dictionary the value's own before the search, so a shared one is copied even when
    // the key turns out to be absent.
    auto* dictionary = asDictionary();
    return dictionary ? dictionary->find(key) : nullptr;
}

// The value arrives as its own copy. In v.set("a", v) that copy holds a count on v's node, so
// owned() duplicates the dictionary before the write and v never ends up containing itself.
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
    // A new empty array has a null node; the mutable accessor allocates it here.
    asArray()->push_back(std::move(value));
    return *this;
}

bool PlistValue::operator==(const PlistValue& other) const {
    // Compares kind() and not kind_, so that signed and unsigned integers both reach the integer
    // case.
    if (kind() != other.kind()) {
        return false;
    }
    // Saves walking a shared tree. The shortcut agrees with the full comparison even when the tree
    // holds NaN, because NaN equals NaN below.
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
            // With the same signedness, equal bits mean equal numbers, so one comparison serves
            // both slots.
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
        // Doubled braces print as single ones: a size of 1 gives {1 entry}, and 2 gives {2
        // entries}.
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
