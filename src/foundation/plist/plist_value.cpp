#include "foundation/plist/plist_value.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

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

PlistDictionary::PlistDictionary() = default;
PlistDictionary::PlistDictionary(const PlistDictionary&) = default;
PlistDictionary::PlistDictionary(PlistDictionary&&) noexcept = default;
PlistDictionary& PlistDictionary::operator=(const PlistDictionary&) = default;
PlistDictionary& PlistDictionary::operator=(PlistDictionary&&) noexcept = default;
PlistDictionary::~PlistDictionary() = default;

PlistDictionary::PlistDictionary(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

PlistDictionary PlistDictionary::fromEntries(std::vector<Entry> entries) {
    PlistDictionary dictionary;
    dictionary.entries_ = std::move(entries);
    // Keys can only repeat where their bits do.
    bool bitsRepeat = false;
    for (const Entry& entry : dictionary.entries_) {
        const std::uint64_t bit = keyBit(entry.first);
        bitsRepeat = bitsRepeat || (dictionary.keyBits_ & bit) != 0;
        dictionary.keyBits_ |= bit;
    }
    if (!bitsRepeat) {
        if (dictionary.isIndexed()) {
            dictionary.buildIndex();
        }
        return dictionary;
    }
    if (dictionary.isIndexed()) {
        dictionary.buildIndex();
        const auto repeats = [&](std::uint32_t a, std::uint32_t b) {
            return dictionary.entries_[a].first == dictionary.entries_[b].first;
        };
        if (std::adjacent_find(dictionary.order_.begin(), dictionary.order_.end(), repeats) ==
            dictionary.order_.end()) {
            return dictionary;
        }
    } else if (!dictionary.hasRepeatedKey()) {
        return dictionary;
    }
    // Keys repeat only in hand-made files: settle them one by one.
    std::vector<Entry> given = std::move(dictionary.entries_);
    dictionary.clear();
    for (Entry& entry : given) {
        dictionary.set(std::move(entry.first), std::move(entry.second));
    }
    return dictionary;
}

bool PlistDictionary::hasRepeatedKey() const {
    for (std::size_t index = 1; index < entries_.size(); ++index) {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (sameKey(entries_[earlier].first, entries_[index].first)) {
                return true;
            }
        }
    }
    return false;
}

bool PlistDictionary::isIndexed() const {
    return entries_.size() > kLinearScanLimit;
}

std::size_t PlistDictionary::lowerBound(std::string_view key) const {
    const auto it =
        std::lower_bound(order_.begin(), order_.end(), key, [this](std::uint32_t index, std::string_view k) {
            return std::string_view(entries_[index].first) < k;
        });
    return static_cast<std::size_t>(it - order_.begin());
}

std::size_t PlistDictionary::indexOf(std::string_view key) const {
    if ((keyBits_ & keyBit(key)) == 0) {
        return entries_.size();
    }
    if (!isIndexed()) {
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            if (sameKey(entries_[index].first, key)) {
                return index;
            }
        }
        return entries_.size();
    }
    const std::size_t position = lowerBound(key);
    if (position < order_.size() && entries_[order_[position]].first == key) {
        return order_[position];
    }
    return entries_.size();
}

void PlistDictionary::buildIndex() {
    order_.resize(entries_.size());
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    std::sort(order_.begin(), order_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return entries_[a].first < entries_[b].first; });
}

const PlistValue* PlistDictionary::find(std::string_view key) const {
    const std::size_t index = indexOf(key);
    return index < entries_.size() ? &entries_[index].second : nullptr;
}

const PlistValue* PlistDictionary::find(std::string_view key, std::size_t& hint) const {
    const std::size_t count = entries_.size();
    if ((keyBits_ & keyBit(key)) == 0) {
        return nullptr;
    }
    if (isIndexed() || hint >= count) {
        const std::size_t index = indexOf(key);
        if (index == count) {
            return nullptr;
        }
        hint = index + 1;
        return &entries_[index].second;
    }
    for (std::size_t looked = 0, index = hint; looked < count; ++looked, index = index + 1 == count ? 0 : index + 1) {
        if (sameKey(entries_[index].first, key)) {
            hint = index + 1;
            return &entries_[index].second;
        }
    }
    return nullptr;
}

PlistValue* PlistDictionary::find(std::string_view key) {
    return const_cast<PlistValue*>(std::as_const(*this).find(key));
}

void PlistDictionary::set(std::string key, PlistValue value) {
    if (!isIndexed()) {
        if (PlistValue* present = find(key)) {
            *present = std::move(value);
            return;
        }
        keyBits_ |= keyBit(key);
        entries_.emplace_back(std::move(key), std::move(value));
        if (isIndexed()) {
            buildIndex();
        }
        return;
    }
    const std::size_t position = lowerBound(key);
    if (position < order_.size() && entries_[order_[position]].first == key) {
        entries_[order_[position]].second = std::move(value);
        return;
    }
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position), static_cast<std::uint32_t>(entries_.size()));
    keyBits_ |= keyBit(key);
    entries_.emplace_back(std::move(key), std::move(value));
}

bool PlistDictionary::erase(std::string_view key) {
    if (!isIndexed()) {
        const std::size_t removed = indexOf(key);
        if (removed == entries_.size()) {
            return false;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed));
        return true;
    }
    const std::size_t position = lowerBound(key);
    if (position == order_.size() || entries_[order_[position]].first != key) {
        return false;
    }
    const std::uint32_t removed = order_[position];
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
    entries_.erase(entries_.begin() + removed);
    if (!isIndexed()) {
        order_.clear();
        return true;
    }
    for (auto& index : order_) {
        if (index > removed) {
            --index;
        }
    }
    return true;
}

void PlistDictionary::clear() {
    entries_.clear();
    order_.clear();
    keyBits_ = 0;
}

void PlistDictionary::reserve(std::size_t count) {
    entries_.reserve(count);
    if (count > kLinearScanLimit) {
        order_.reserve(count);
    }
}

std::vector<std::string> PlistDictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const auto& entry : entries_) {
        result.push_back(entry.first);
    }
    return result;
}

bool PlistDictionary::operator==(const PlistDictionary& other) const {
    if (size() != other.size()) {
        return false;
    }
    if (!isIndexed()) {
        // Keys are unique and the sizes match, so finding each of ours with an equal value suffices.
        for (const auto& [key, value] : entries_) {
            const PlistValue* theirs = other.find(key);
            if (!theirs || !(value == *theirs)) {
                return false;
            }
        }
        return true;
    }
    // Both index lists are sorted by key, so walking them side by side compares as maps.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const Entry& mine = entries_[order_[i]];
        const Entry& theirs = other.entries_[other.order_[i]];
        if (mine.first != theirs.first || !(mine.second == theirs.second)) {
            return false;
        }
    }
    return true;
}

// MARK: PlistValue

PlistValue::PlistValue() = default;
PlistValue::PlistValue(PlistDictionary dictionary)
    : storage_(dictionary.empty() ? SharedDictionary() : std::make_shared<PlistDictionary>(std::move(dictionary))) {}
PlistValue::PlistValue(PlistArray array)
    : storage_(array.empty() ? SharedArray() : std::make_shared<PlistArray>(std::move(array))) {}
PlistValue::PlistValue(std::string string) : storage_(std::move(string)) {}
PlistValue::PlistValue(std::string_view string) : storage_(std::string(string)) {}
PlistValue::PlistValue(const char* string) : storage_(std::string(string)) {}
PlistValue::PlistValue(double real) : storage_(real) {}
PlistValue::PlistValue(PlistDate date) : storage_(date) {}
PlistValue::PlistValue(Bytes data) : storage_(SharedData(std::make_shared<Bytes>(std::move(data)))) {}
PlistValue::PlistValue(std::shared_ptr<const Bytes> data)
    : storage_(data ? std::move(data) : SharedData(std::make_shared<Bytes>())) {}

template <typename T> T& PlistValue::owned(std::shared_ptr<T>& shared) {
    if (!shared) {
        shared = std::make_shared<T>();
    } else if (shared.use_count() > 1) {
        shared = std::make_shared<T>(*shared);
    } else {
        // The last other owner may have just let go on another thread: what it read happens
        // before what this one writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *shared;
}

namespace {
const PlistDictionary& emptyDictionary() {
    static const PlistDictionary empty;
    return empty;
}
const PlistArray& emptyArray() {
    static const PlistArray empty;
    return empty;
}
} // namespace

const PlistDictionary* PlistValue::asDictionary() const {
    const auto* shared = std::get_if<SharedDictionary>(&storage_);
    if (!shared) {
        return nullptr;
    }
    return *shared ? shared->get() : &emptyDictionary();
}

PlistDictionary* PlistValue::asDictionary() {
    auto* shared = std::get_if<SharedDictionary>(&storage_);
    return shared ? &owned(*shared) : nullptr;
}

const PlistArray* PlistValue::asArray() const {
    const auto* shared = std::get_if<SharedArray>(&storage_);
    if (!shared) {
        return nullptr;
    }
    return *shared ? shared->get() : &emptyArray();
}

PlistArray* PlistValue::asArray() {
    auto* shared = std::get_if<SharedArray>(&storage_);
    return shared ? &owned(*shared) : nullptr;
}

const Bytes* PlistValue::asData() const {
    const auto* shared = std::get_if<SharedData>(&storage_);
    return shared ? shared->get() : nullptr;
}

std::shared_ptr<const Bytes> PlistValue::sharedData() const {
    const auto* shared = std::get_if<SharedData>(&storage_);
    return shared ? *shared : nullptr;
}

bool PlistValue::sharesNodeWith(const PlistValue& other) const {
    if (storage_.index() != other.storage_.index()) {
        return false;
    }
    if (const auto* mine = std::get_if<SharedDictionary>(&storage_)) {
        return mine->get() == std::get<SharedDictionary>(other.storage_).get();
    }
    if (const auto* mine = std::get_if<SharedArray>(&storage_)) {
        return mine->get() == std::get<SharedArray>(other.storage_).get();
    }
    if (const auto* mine = std::get_if<SharedData>(&storage_)) {
        return mine->get() == std::get<SharedData>(other.storage_).get();
    }
    return false;
}

PlistValue PlistValue::dictionary(std::initializer_list<PlistDictionary::Entry> entries) {
    return PlistValue(PlistDictionary(entries));
}

PlistValue PlistValue::array(std::initializer_list<PlistValue> elements) {
    return PlistValue(PlistArray(elements));
}

PlistKind PlistValue::kind() const {
    constexpr PlistKind kinds[] = {PlistKind::dictionary, PlistKind::array,   PlistKind::string,
                                   PlistKind::integer,    PlistKind::integer, PlistKind::real,
                                   PlistKind::boolean,    PlistKind::date,    PlistKind::data};
    return kinds[storage_.index()];
}

std::optional<bool> PlistValue::asBool() const {
    if (const auto* value = std::get_if<bool>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<PlistDate> PlistValue::asDate() const {
    if (const auto* value = std::get_if<PlistDate>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asReal() const {
    if (const auto* value = std::get_if<double>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PlistValue::asInt64() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::uint64_t>(&storage_);
        value && *value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> PlistValue::asUInt64() const {
    if (const auto* value = std::get_if<std::uint64_t>(&storage_)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::int64_t>(&storage_); value && *value >= 0) {
        return static_cast<std::uint64_t>(*value);
    }
    return std::nullopt;
}

std::optional<double> PlistValue::asNumber() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    if (const auto* value = std::get_if<std::uint64_t>(&storage_)) {
        return static_cast<double>(*value);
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

PlistValue& PlistValue::set(std::string key, PlistValue value) {
    if (!isDictionary()) {
        storage_ = SharedDictionary();
    }
    asDictionary()->set(std::move(key), std::move(value));
    return *this;
}

PlistValue& PlistValue::append(PlistValue value) {
    if (!isArray()) {
        storage_ = SharedArray();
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
    case PlistKind::integer:
        if (isUnsignedInteger() == other.isUnsignedInteger()) {
            return storage_ == other.storage_;
        }
        // Mixed signedness: equal only when both fit the signed range with the same value.
        return asInt64() && asInt64() == other.asInt64();
    case PlistKind::real: {
        const double mine = std::get<double>(storage_);
        const double theirs = std::get<double>(other.storage_);
        return mine == theirs || (std::isnan(mine) && std::isnan(theirs));
    }
    default:
        return storage_ == other.storage_;
    }
}

std::string PlistValue::summary() const {
    constexpr std::size_t kMaxText = 40;
    struct Visitor {
        std::string operator()(const SharedDictionary& shared) const {
            const std::size_t size = shared ? shared->size() : 0;
            return fmt::format("{{{} {}}}", size, size == 1 ? "entry" : "entries");
        }
        std::string operator()(const SharedArray& shared) const {
            return shared ? (*this)(*shared) : (*this)(PlistArray());
        }
        std::string operator()(const SharedData& shared) const { return (*this)(*shared); }
        std::string operator()(const PlistArray& value) const {
            return fmt::format("[{} {}]", value.size(), value.size() == 1 ? "element" : "elements");
        }
        std::string operator()(const std::string& value) const {
            return fmt::format("\"{}\"", printableExcerpt(value, kMaxText));
        }
        std::string operator()(std::int64_t value) const { return fmt::format("{}", value); }
        std::string operator()(std::uint64_t value) const { return fmt::format("{}", value); }
        std::string operator()(double value) const { return fmt::format("{}", value); }
        std::string operator()(bool value) const { return value ? "true" : "false"; }
        std::string operator()(PlistDate value) const { return formatIso8601(value); }
        std::string operator()(const Bytes& value) const {
            return fmt::format("<{} {}>", value.size(), value.size() == 1 ? "byte" : "bytes");
        }
    };
    return std::visit(Visitor{}, storage_);
}

} // namespace zelmar
