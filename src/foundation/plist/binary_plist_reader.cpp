/*
 * Decodes a binary property list into values by following object references from the top object.
 * BinaryLayout::read checks header and trailer first, and later reads index the offset table on
 * the strength of those checks. Each reference then passes visit (depth, cycle, value count), and
 * its marker's high nibble picks the decoder; containers recurse for their elements. Text, data
 * and container entries are charged to the shared ExpansionBudget before they are allocated.
 * Faults are thrown through fail, so a caller gets a whole value or none.
 */
#include "foundation/plist/binary_plist_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "foundation/iso8601.h"
#include "foundation/text/utf.h"

namespace zelmar::plist::detail {
namespace {

// Name and version are compared together, so another version is refused. The length, 8, is also
// the lowest offset an object may have.
constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

// Honest files stay far below these: each of their bytes becomes at most a few dozen bytes, and a
// well-formed file yields at most one value per reference it holds, each reference taking at least
// one byte.
constexpr std::size_t kMinimumExpansionBudget = 64 * 1024 * 1024;
// The factor overtakes the minimum above 4 MiB: a 1 MiB file may expand to 64 MiB, a 10 MiB file
// to 160 MiB.
constexpr std::size_t kExpansionFactor = 16;

// Reads most significant byte first, so 01 02 03 gives 0x010203. Nothing is bounds-checked here,
// and more than 8 bytes would shift the first ones out, which is why integer reads its 16 bytes as
// two halves.
std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t size) {
    // References and offsets take one or two bytes in nearly every file.
    if (size == 1) {
        return bytes[0];
    }
    if (size == 2) {
        return (std::uint64_t{bytes[0]} << 8) | bytes[1];
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// A hash of a run of bytes in four independent lanes of eight bytes, several bytes a cycle: every
// data object of a settings file is hashed while it is read.
std::uint64_t hashOfBytes(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
    // Multiplying carries differences only towards the high bits; the shift folds them back into
    // the low half, so that the next round spreads them again.
    const auto mix = [](std::uint64_t lane, std::uint64_t word) {
        lane = (lane ^ word) * kMultiplier;
        return lane ^ (lane >> 32);
    };
    // Copied with memcpy because the position need not be aligned. A tail shorter than eight bytes
    // leaves the rest of the word zero.
    const auto word = [&](std::size_t position, std::size_t size) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data() + position, size);
        return value;
    };
    // Seeded once per process, so that no file can be made to give many bytes one hash.
    static const std::uint64_t seed = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    // The length goes into the first lane, because zero padding alone would make runs that differ
    // only in trailing zero bytes look the same.
    std::array<std::uint64_t, 4> lanes = {bytes.size() ^ seed, kMultiplier, kMultiplier << 1, kMultiplier << 2};
    std::size_t position = 0;
    for (; position + 32 <= bytes.size(); position += 32) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            lanes[lane] = mix(lanes[lane], word(position + 8 * lane, 8));
        }
    }
    // At most 31 bytes are left, so at most four words, one to a lane. For 70 bytes, two rounds
    // take 64 and the last 6 go into lane 0.
    for (std::size_t lane = 0; position < bytes.size(); position += 8, ++lane) {
        lanes[lane] = mix(lanes[lane], word(position, std::min<std::size_t>(8, bytes.size() - position)));
    }
    std::uint64_t hash = 0;
    for (const std::uint64_t lane : lanes) {
        hash = mix(hash, lane);
    }
    return hash;
}

} // namespace

// Never returns, so functions with a result may end in a call to it without a return statement.
void fail(std::string reason) {
    throw ReadFailure{std::move(reason)};
}

// The order of the checks matters: each one keeps the arithmetic of those after it from wrapping
// or dividing by zero.
BinaryLayout BinaryLayout::read(std::span<const std::uint8_t> data) {
    // 42 bytes at least: header, trailer, one byte of object and one of offset table. This also
    // keeps the trailer position below from wrapping.
    if (data.size() < kMagic.size() + kTrailerSize + 2) {
        fail(fmt::format("binary property list is truncated ({} bytes)", data.size()));
    }
    if (std::memcmp(data.data(), kMagic.data(), kMagic.size()) != 0) {
        fail("binary property list has an unsupported version");
    }
    const std::size_t trailer = data.size() - kTrailerSize;
    BinaryLayout layout;
    layout.offsetSize = data[trailer + 6];
    layout.refSize = data[trailer + 7];
    layout.objectCount = bigEndian(data.data() + trailer + 8, 8);
    layout.topObject = bigEndian(data.data() + trailer + 16, 8);
    layout.tableOffset = bigEndian(data.data() + trailer + 24, 8);
    if (layout.offsetSize < 1 || layout.offsetSize > 8 || layout.refSize < 1 || layout.refSize > 8) {
        fail(
            fmt::format("binary property list has invalid field sizes ({} and {})", layout.offsetSize, layout.refSize));
    }
    // The table starts no earlier than 9, which leaves room for an object byte after the header,
    // and no later than the trailer, so the subtraction in the next check cannot wrap.
    if (layout.tableOffset < kMagic.size() + 1 || layout.tableOffset > trailer) {
        fail(fmt::format("binary property list offset table at {} lies outside the data", layout.tableOffset));
    }
    // Divides rather than multiplying the claimed count, which could overflow. A table area of 100
    // bytes with 2-byte offsets holds at most 50 objects.
    if (layout.objectCount == 0 || layout.objectCount > (trailer - layout.tableOffset) / layout.offsetSize) {
        fail(fmt::format("binary property list claims {} objects, more than its offset table holds",
                         layout.objectCount));
    }
    // The top object's index does not come through reference, which checks all the others, so it
    // is checked here.
    if (layout.topObject >= layout.objectCount) {
        fail(fmt::format("binary property list top object {} does not exist", layout.topObject));
    }
    return layout;
}

// Allows four values per byte of the file plus 1024, so 5024 for 1000 bytes. The byte limit is
// kept apart from the pool, which shrinks as readers take from it.
ExpansionBudget::ExpansionBudget(std::size_t dataSize)
    : values_(dataSize * 4 + 1024), bytes_(byteBudget(dataSize)), byteLimit_(bytes_.load()) {}

std::size_t ExpansionBudget::byteBudget(std::size_t dataSize) {
    return std::max(kMinimumExpansionBudget, dataSize * kExpansionFactor);
}

// The product is not checked for overflow; admitContainer first bounds the length by the
// references that fit in the file.
std::uint64_t ExpansionBudget::containerCharge(bool isDictionary, std::uint64_t length) {
    return length * (isDictionary ? sizeof(PlistDictionary::Entry) + sizeof(std::uint32_t) : sizeof(PlistValue));
}

// Lets several threads draw on one pool without a lock. With 100 left, needing 30 and wanting 1000
// yields 100, while needing 200 yields 0 and takes nothing. `needed` must be at least 1, or 0
// would not mean failure. Relaxed order is enough because the counter guards no other memory.
std::size_t ExpansionBudget::take(std::atomic<std::size_t>& pool, std::size_t needed, std::size_t wanted) {
    std::size_t left = pool.load(std::memory_order_relaxed);
    for (;;) {
        if (left < needed) {
            return 0;
        }
        const std::size_t taken = std::min(left, wanted);
        // A failed exchange reloads `left`, so the loop tests `needed` again against what other
        // threads have left over.
        if (pool.compare_exchange_weak(left, left - taken, std::memory_order_relaxed)) {
            return taken;
        }
    }
}

PlistValue IdenticalData::value(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMinimumBytes) {
        return PlistValue(Bytes(bytes.begin(), bytes.end()));
    }
    const std::uint64_t hash = hashOfBytes(bytes);
    // The top byte of the hash picks one of 16 shards, so readers wait for each other only when
    // their data falls in the same one. A top byte of 0xAB gives shard 11.
    Shard& shard = shards_[(hash >> 56) % shards_.size()];
    // Held from the look to the insertion; otherwise two readers could both miss the same bytes
    // and each store a value.
    const std::scoped_lock lock(shard.mutex);
    const auto [first, last] = shard.values.equal_range(hash);
    std::size_t looked = 0;
    for (auto candidate = first; candidate != last; ++candidate, ++looked) {
        const Bytes& held = *std::as_const(candidate->second).asData();
        // Equal hashes do not prove equal bytes, so the bytes decide.
        if (std::equal(held.begin(), held.end(), bytes.begin(), bytes.end())) {
            return candidate->second;
        }
    }
    PlistValue made(Bytes(bytes.begin(), bytes.end()));
    // Distinct bytes of one hash are rare; a file made to have many gets no sharing for them
    // rather than a read that slows with their square.
    if (looked < kMostOfOneHash) {
        // Once eight distinct values share a hash, a further one is returned without being held,
        // so a look compares at most eight candidates.
        shard.values.emplace_hint(last, hash, made);
    }
    return made;
}

// The budget and the identical data are held by reference and the file's bytes as a span, so all
// three must outlive the reader; the layout is copied. The table of string places is sized by an
// object count that BinaryLayout::read has already bounded by the file's size.
BinaryReader::BinaryReader(std::span<const std::uint8_t> data, const BinaryLayout& layout, std::size_t maxDepth,
                           ExpansionBudget& budget, std::size_t budgetShare, IdenticalData& identicalData)
    : data_(data), layout_(layout), maxDepth_(maxDepth), budget_(budget), budgetShare_(budgetShare),
      identicalData_(identicalData), stringPlaces_(layout.objectCount) {}

// The path and its bucket counts must change together, since isOnPath takes a zero count as proof
// that an index is absent.
void BinaryReader::enter(std::uint64_t index) {
    path_.push_back(index);
    ++pathBuckets_[index % kPathBuckets];
}

void BinaryReader::leave(std::uint64_t index) {
    // Nearly always the innermost one.
    const auto found = std::find(path_.rbegin(), path_.rend(), index);
    if (found != path_.rend()) {
        // A reverse iterator's base is one past its element, so the step by one gives the element
        // itself. With the path 4, 9, 7, leaving 7 erases the last entry.
        path_.erase(std::next(found).base());
        --pathBuckets_[index % kPathBuckets];
    }
}

// Indices 3 and 259 share a bucket, so a nonzero count only calls for the search, while zero
// settles the question.
bool BinaryReader::isOnPath(std::uint64_t index) const {
    return pathBuckets_[index % kPathBuckets] != 0 && std::find(path_.begin(), path_.end(), index) != path_.end();
}

std::uint64_t BinaryReader::readUnsigned(std::size_t position, std::size_t size) const {
    return bigEndian(data_.data() + position, size);
}

// Fails unless `count` bytes from `position` lie inside the object area.
void BinaryReader::require(std::size_t position, std::uint64_t count, std::uint64_t index) const {
    // Compares the count with the room left, as adding an untrusted length to the position could
    // overflow. With the table at 100 and position 90, 10 bytes pass and 11 fail.
    if (position > layout_.tableOffset || count > layout_.tableOffset - position) {
        fail(fmt::format("binary property list object {} runs past the end of its data", index));
    }
}

// The index must be below the object count, which keeps the table entry inside the data.
std::size_t BinaryReader::objectOffset(std::uint64_t index) const {
    const std::uint64_t offset = readUnsigned(layout_.tableOffset + index * layout_.offsetSize, layout_.offsetSize);
    // An offset equal to the table's start is refused too, so callers may read the marker byte
    // there without a further check.
    if (offset < kMagic.size() || offset >= layout_.tableOffset) {
        fail(fmt::format("binary property list object {} has an invalid offset {}", index, offset));
    }
    return static_cast<std::size_t>(offset);
}

// The count of a marker's low nibble, or of the integer that follows it when the nibble is 0xF.
std::uint64_t BinaryReader::count(std::uint8_t marker, std::size_t& position, std::uint64_t index) const {
    // Marker 0x53 gives 3 directly. Marker 0x5F followed by 11 01 00 gives 256, and the position
    // moves past those three bytes to the contents.
    if ((marker & 0x0F) != 0x0F) {
        return marker & 0x0F;
    }
    require(position, 1, index);
    const std::uint8_t lengthMarker = data_[position++];
    if ((lengthMarker & 0xF0) != 0x10 || (lengthMarker & 0x0F) > 3) {
        fail(fmt::format("binary property list object {} has an invalid length", index));
    }
    const std::size_t size = std::size_t{1} << (lengthMarker & 0x0F);
    require(position, size, index);
    const std::uint64_t value = readUnsigned(position, size);
    position += size;
    return value;
}

// Checks the index it reads, not the place it reads from; admitContainer must have passed the
// container's references first.
std::uint64_t BinaryReader::reference(std::size_t position) const {
    const std::uint64_t ref = readUnsigned(position, layout_.refSize);
    if (ref >= layout_.objectCount) {
        fail(fmt::format("binary property list refers to missing object {}", ref));
    }
    return ref;
}

PlistValue BinaryReader::integer(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const {
    if (sizeCode > 4) {
        fail(fmt::format("binary property list object {} is an integer of unsupported size", index));
    }
    const std::size_t size = std::size_t{1} << sizeCode;
    require(position, size, index);
    if (size <= 8) {
        // Shorter integers are zero-extended, so only an eight-byte one can be negative: the
        // single byte FF is 255, eight of them are -1.
        return PlistValue(static_cast<std::int64_t>(readUnsigned(position, size)));
    }
    // 128-bit integers carry values above INT64_MAX (high half zero) or negative ones.
    const std::uint64_t high = readUnsigned(position, 8);
    const std::uint64_t low = readUnsigned(position + 8, 8);
    const bool fitsSigned = low <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (high == 0) {
        return fitsSigned ? PlistValue(static_cast<std::int64_t>(low)) : PlistValue(low);
    }
    // A high half of all ones with the low half's top bit set is a sign-extended 64-bit number: a
    // low half ending in FE, with all other bytes FF, is -2. Without that top bit the value lies
    // below INT64_MIN and is refused.
    if (high == std::numeric_limits<std::uint64_t>::max() && !fitsSigned) {
        return PlistValue(static_cast<std::int64_t>(low));
    }
    fail(fmt::format("binary property list object {} is an integer beyond 64 bits", index));
}

double BinaryReader::real(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const {
    if (sizeCode == 2) {
        require(position, 4, index);
        // The bits are assembled as an integer first, so the host's byte order does not matter: 3F
        // C0 00 00 is 1.5.
        return std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(position, 4)));
    }
    if (sizeCode == 3) {
        require(position, 8, index);
        return std::bit_cast<double>(readUnsigned(position, 8));
    }
    fail(fmt::format("binary property list object {} is a real of unsupported size", index));
}

std::string BinaryReader::text(std::size_t position, std::uint64_t length, bool utf16, std::uint64_t index) {
    if (!utf16) {
        require(position, length, index);
        charge(ExpansionBudget::textCharge(length, false));
        const std::string_view value(reinterpret_cast<const char*>(data_.data() + position),
                                     static_cast<std::size_t>(length));
        if (!isAscii(value)) {
            fail(fmt::format("binary property list object {} is an ASCII string with non-ASCII bytes", index));
        }
        return std::string(value);
    }
    // Doubling a length of 2^63 would wrap to 0 and pass the check that follows.
    if (length > std::numeric_limits<std::uint64_t>::max() / 2) {
        fail(fmt::format("binary property list object {} runs past the end of its data", index));
    }
    require(position, length * 2, index);
    // The UTF-16 units, then up to three bytes of UTF-8 for each.
    charge(ExpansionBudget::textCharge(length, true));
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(readUnsigned(position + 2 * i, 2));
    }
    auto value = utf16ToUtf8(units);
    if (!value) {
        fail(fmt::format("binary property list object {} is a string with invalid UTF-16", index));
    }
    return std::move(*value);
}

// The count is in characters or UTF-16 units, not bytes, and moves this function's own copy of the
// position to where the text starts.
std::string BinaryReader::string(std::uint8_t marker, std::size_t position, std::uint64_t index) {
    const std::uint64_t length = count(marker, position, index);
    return text(position, length, (marker >> 4) == 0x6, index);
}

PlistString BinaryReader::sharedString(std::uint8_t marker, std::size_t position, std::uint64_t index) {
    std::uint32_t& place = stringPlaces_[index];
    if (place == 0) {
        PlistString text(string(marker, position, index));
        // An empty string is not held, so its place stays 0 and each reference reads it again.
        if (!text.empty()) {
            strings_.push_back(text);
            place = static_cast<std::uint32_t>(strings_.size());
        }
        return text;
    }
    // Charged as a copy would be, so that whether a file reads does not hang on how it is held.
    const std::uint64_t length = count(marker, position, index);
    charge(ExpansionBudget::textCharge(length, (marker >> 4) == 0x6));
    return strings_[place - 1];
}

// Dividing the room left avoids overflow: 100 bytes with 2-byte references hold 50 array elements
// or 25 dictionary entries. Passing here is what lets keyReference and valueReference read
// unchecked, and keeps the callers' reservations bounded.
void BinaryReader::admitContainer(bool isDictionary, std::uint64_t length, std::size_t position, std::uint64_t index) {
    const std::uint64_t refsPerEntry = isDictionary ? 2 : 1;
    if (length > (layout_.tableOffset - std::min<std::uint64_t>(position, layout_.tableOffset)) / layout_.refSize /
                     refsPerEntry) {
        fail(fmt::format("binary property list object {} runs past the end of its data", index));
    }
    charge(ExpansionBudget::containerCharge(isDictionary, length));
}

std::uint64_t BinaryReader::keyReference(const Container& container, std::size_t element) const {
    return reference(container.position + element * layout_.refSize);
}

// A dictionary stores all its key references before its value references. With 3 entries and
// 2-byte references, the first value's reference is 6 bytes after the first key's.
std::uint64_t BinaryReader::valueReference(const Container& container, std::size_t element) const {
    const std::size_t keys = container.isDictionary ? container.count : 0;
    return reference(container.position + (keys + element) * layout_.refSize);
}

// The caller must already have admitted and entered the container, since neither happens here.
PlistValue BinaryReader::container(const Container& container, std::size_t depth) {
    if (!container.isDictionary) {
        PlistArray array;
        array.reserve(container.count);
        for (std::size_t i = 0; i < container.count; ++i) {
            array.push_back(object(valueReference(container, i), depth + 1));
        }
        return PlistValue(std::move(array));
    }
    plist_detail::DictionaryBuilder entries(container.count);
    for (std::size_t i = 0; i < container.count; ++i) {
        // Read in a statement of its own because C++ leaves the order of arguments open; a faulty
        // key is thus always reported before its value.
        PlistString key = keyText(keyReference(container, i), depth + 1, container.index);
        entries.add(std::move(key), object(valueReference(container, i), depth + 1));
    }
    return entries.take();
}

// The checks every visit of an object passes, in this order, before its bytes are read.
void BinaryReader::visit(std::uint64_t index, std::size_t depth) {
    // The top object is at depth 0, so a limit of 0 still admits it but none of its elements.
    if (depth > maxDepth_) {
        fail(fmt::format("binary property list nests deeper than {} levels", maxDepth_));
    }
    // Only containers still being read are on the path, so two siblings may refer to the same
    // object.
    if (isOnPath(index)) {
        fail(fmt::format("binary property list object {} contains itself", index));
    }
    // Refills from the shared pool only when the reader's own stock is used up, so most visits
    // touch no atomic.
    if (values_ == 0 && (values_ = budget_.takeValues(1, budgetShare_)) == 0) {
        fail("binary property list expands to too many values");
    }
    --values_;
}

// Counts `bytes` of the value being built against the expansion budget, before they are
// allocated.
void BinaryReader::charge(std::uint64_t bytes) {
    if (bytes > bytes_) {
        // Only the shortfall must be had, but a whole share is asked for. With 10 bytes in stock,
        // a charge of 50 and a share of 1 MiB, 40 are needed, up to 1048576 are taken, and 1048536
        // then remain.
        const std::uint64_t needed = bytes - bytes_;
        const std::size_t taken = needed > budget_.byteLimit()
                                      ? 0
                                      : budget_.takeBytes(static_cast<std::size_t>(needed),
                                                          std::max(static_cast<std::size_t>(needed), budgetShare_));
        if (taken == 0) {
            fail(fmt::format("binary property list expands to more than {} bytes", budget_.byteLimit()));
        }
        bytes_ += taken;
    }
    bytes_ -= static_cast<std::size_t>(bytes);
}

// A dictionary key read straight into the string it becomes; any other kind of object is still
// read whole, so that its own faults are reported first.
PlistString BinaryReader::keyText(std::uint64_t ref, std::size_t depth, std::uint64_t dictionaryIndex) {
    visit(ref, depth);
    const std::size_t position = objectOffset(ref);
    const std::uint8_t marker = data_[position];
    if ((marker >> 4) == 0x5 || (marker >> 4) == 0x6) {
        return sharedString(marker, position + 1, ref);
    }
    // Goes to body rather than object, because this reference has already been visited and would
    // be counted twice.
    const PlistValue key = body(ref, depth);
    fail(fmt::format("binary property list object {} has a key that is {}", dictionaryIndex, describeKind(key.kind())));
}

PlistValue BinaryReader::object(std::uint64_t index, std::size_t depth) {
    visit(index, depth);
    return body(index, depth);
}

// Does not enter the container: the caller does so before reading its elements and leaves it
// afterwards. The charge is made here, so a container returned from here must not go through body
// as well. On an empty result the visit is already counted.
std::optional<BinaryReader::Container> BinaryReader::visitContainer(std::uint64_t index, std::size_t depth) {
    visit(index, depth);
    std::size_t position = objectOffset(index);
    const std::uint8_t marker = data_[position++];
    const std::uint8_t type = marker >> 4;
    if (type != 0xA && type != 0xD) {
        return std::nullopt;
    }
    const std::uint64_t length = count(marker, position, index);
    admitContainer(type == 0xD, length, position, index);
    return Container{index, type == 0xD, static_cast<std::size_t>(length), position};
}

// Does no visit of its own, so the caller must have made one for this reference. Cases that break
// out of the switch end in the unsupported-type failure.
PlistValue BinaryReader::body(std::uint64_t index, std::size_t depth) {
    std::size_t position = objectOffset(index);
    const std::uint8_t marker = data_[position++];
    const std::uint8_t type = marker >> 4;
    const std::uint8_t info = marker & 0x0F;
    switch (type) {
    case 0x0:
        if (info == 0x8 || info == 0x9) {
            return PlistValue(info == 0x9);
        }
        break;
    case 0x1:
        return integer(position, info, index);
    case 0x2:
        return PlistValue(real(position, info, index));
    case 0x3:
        // Only marker 0x33 is a date: an eight-byte real, hence the fixed size code 3.
        if (info == 0x3) {
            const auto date = dateFromSecondsSinceReferenceDate(real(position, 3, index));
            if (!date) {
                fail(fmt::format("binary property list object {} is a date out of range", index));
            }
            return PlistValue(*date);
        }
        break;
    case 0x4: {
        const std::uint64_t length = count(marker, position, index);
        require(position, length, index);
        // Charged as a copy would be, as strings are.
        charge(length);
        return identicalData_.value(data_.subspan(position, static_cast<std::size_t>(length)));
    }
    case 0x5:
    case 0x6:
        return PlistValue(sharedString(marker, position, index));
    case 0xA:
    case 0xD: {
        const std::uint64_t length = count(marker, position, index);
        // Entered before any element is read, so that an element referring back fails in visit as
        // a cycle instead of recursing to the depth limit.
        enter(index);
        admitContainer(type == 0xD, length, position, index);
        PlistValue value = container(Container{index, type == 0xD, static_cast<std::size_t>(length), position}, depth);
        leave(index);
        return value;
    }
    default:
        break;
    }
    fail(fmt::format("binary property list object {} has unsupported type 0x{:02X}", index, marker));
}

} // namespace zelmar::plist::detail
