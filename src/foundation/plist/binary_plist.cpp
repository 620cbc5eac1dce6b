#include "foundation/plist/binary_plist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "foundation/iso8601.h"
#include "foundation/text/utf.h"

namespace zelmar::plist {
namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

// What a file may expand to in memory: shared objects are copied at every reference, so a small
// file of many references to one large string or data object would otherwise take gigabytes.
// Honest files stay far below this: each of their bytes becomes at most a few dozen bytes.
constexpr std::size_t kMinimumExpansionBudget = 64 * 1024 * 1024;
constexpr std::size_t kExpansionFactor = 16;

// Raised inside the reader only; read() turns it into an error value.
struct ReadFailure {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) {
    throw ReadFailure{std::move(reason)};
}

class BinaryReader {
public:
    BinaryReader(std::span<const std::uint8_t> data, std::size_t maxDepth) : data_(data), maxDepth_(maxDepth) {}

    PlistValue read() {
        readTrailer();
        // A well-formed file yields at most one value per reference it holds, and each reference
        // takes at least one byte. The budgets stop shared objects from multiplying: one counts
        // values, the other the bytes they take.
        nodeBudget_ = data_.size() * 4 + 1024;
        byteBudget_ = std::max(kMinimumExpansionBudget, data_.size() * kExpansionFactor);
        expansionLimit_ = byteBudget_;
        active_.assign(objectCount_, 0);
        return object(topObject_, 0);
    }

private:
    std::uint64_t readUnsigned(std::size_t position, std::size_t size) const {
        const std::uint8_t* bytes = data_.data() + position;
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

    void readTrailer() {
        if (data_.size() < kMagic.size() + kTrailerSize + 2) {
            fail(fmt::format("binary property list is truncated ({} bytes)", data_.size()));
        }
        if (std::memcmp(data_.data(), kMagic.data(), kMagic.size()) != 0) {
            fail("binary property list has an unsupported version");
        }
        const std::size_t trailer = data_.size() - kTrailerSize;
        offsetSize_ = data_[trailer + 6];
        refSize_ = data_[trailer + 7];
        objectCount_ = readUnsigned(trailer + 8, 8);
        topObject_ = readUnsigned(trailer + 16, 8);
        tableOffset_ = readUnsigned(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
            fail(fmt::format("binary property list has invalid field sizes ({} and {})", offsetSize_, refSize_));
        }
        if (tableOffset_ < kMagic.size() + 1 || tableOffset_ > trailer) {
            fail(fmt::format("binary property list offset table at {} lies outside the data", tableOffset_));
        }
        if (objectCount_ == 0 || objectCount_ > (trailer - tableOffset_) / offsetSize_) {
            fail(fmt::format("binary property list claims {} objects, more than its offset table holds", objectCount_));
        }
        if (topObject_ >= objectCount_) {
            fail(fmt::format("binary property list top object {} does not exist", topObject_));
        }
    }

    // Fails unless `count` bytes from `position` lie inside the object area.
    void require(std::size_t position, std::uint64_t count, std::uint64_t index) const {
        if (position > tableOffset_ || count > tableOffset_ - position) {
            fail(fmt::format("binary property list object {} runs past the end of its data", index));
        }
    }

    std::size_t objectOffset(std::uint64_t index) const {
        const std::uint64_t offset = readUnsigned(tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset < kMagic.size() || offset >= tableOffset_) {
            fail(fmt::format("binary property list object {} has an invalid offset {}", index, offset));
        }
        return static_cast<std::size_t>(offset);
    }

    // The count of a marker's low nibble, or of the integer that follows it when the nibble is 0xF.
    std::uint64_t count(std::uint8_t marker, std::size_t& position, std::uint64_t index) const {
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

    std::uint64_t reference(std::size_t position) const {
        const std::uint64_t ref = readUnsigned(position, refSize_);
        if (ref >= objectCount_) {
            fail(fmt::format("binary property list refers to missing object {}", ref));
        }
        return ref;
    }

    PlistValue integer(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const {
        if (sizeCode > 4) {
            fail(fmt::format("binary property list object {} is an integer of unsupported size", index));
        }
        const std::size_t size = std::size_t{1} << sizeCode;
        require(position, size, index);
        if (size < 8) {
            return PlistValue(static_cast<std::int64_t>(readUnsigned(position, size)));
        }
        if (size == 8) {
            return PlistValue(static_cast<std::int64_t>(readUnsigned(position, 8)));
        }
        // 128-bit integers carry values above INT64_MAX (high half zero) or negative ones.
        const std::uint64_t high = readUnsigned(position, 8);
        const std::uint64_t low = readUnsigned(position + 8, 8);
        const bool fitsSigned = low <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (high == 0) {
            return fitsSigned ? PlistValue(static_cast<std::int64_t>(low)) : PlistValue(low);
        }
        if (high == std::numeric_limits<std::uint64_t>::max() && !fitsSigned) {
            return PlistValue(static_cast<std::int64_t>(low));
        }
        fail(fmt::format("binary property list object {} is an integer beyond 64 bits", index));
    }

    double real(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const {
        if (sizeCode == 2) {
            require(position, 4, index);
            return std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(position, 4)));
        }
        if (sizeCode == 3) {
            require(position, 8, index);
            return std::bit_cast<double>(readUnsigned(position, 8));
        }
        fail(fmt::format("binary property list object {} is a real of unsupported size", index));
    }

    std::string text(std::size_t position, std::uint64_t length, bool utf16, std::uint64_t index) {
        if (!utf16) {
            require(position, length, index);
            charge(length);
            const std::string_view value(reinterpret_cast<const char*>(data_.data() + position),
                                         static_cast<std::size_t>(length));
            if (!isAscii(value)) {
                fail(fmt::format("binary property list object {} is an ASCII string with non-ASCII bytes", index));
            }
            return std::string(value);
        }
        if (length > std::numeric_limits<std::uint64_t>::max() / 2) {
            fail(fmt::format("binary property list object {} runs past the end of its data", index));
        }
        require(position, length * 2, index);
        // The UTF-16 units, then up to three bytes of UTF-8 for each.
        charge(length * 5);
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

    PlistValue container(std::uint8_t type, std::uint64_t length, std::size_t position, std::uint64_t index,
                         std::size_t depth) {
        const std::uint64_t refsPerEntry = type == 0xD ? 2 : 1;
        if (length > (tableOffset_ - std::min<std::uint64_t>(position, tableOffset_)) / refSize_ / refsPerEntry) {
            fail(fmt::format("binary property list object {} runs past the end of its data", index));
        }
        const auto count = static_cast<std::size_t>(length);
        charge(count * (type == 0xA ? sizeof(PlistValue) : sizeof(PlistDictionary::Entry) + sizeof(std::uint32_t)));
        if (type == 0xA) {
            PlistArray array;
            array.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                array.push_back(object(reference(position + i * refSize_), depth + 1));
            }
            return PlistValue(std::move(array));
        }
        std::vector<PlistDictionary::Entry> entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string key = keyText(reference(position + i * refSize_), depth + 1, index);
            entries.emplace_back(std::move(key), object(reference(position + (count + i) * refSize_), depth + 1));
        }
        return PlistValue(PlistDictionary::fromEntries(std::move(entries)));
    }

    // The checks every visit of an object passes, in this order, before its bytes are read.
    void visit(std::uint64_t index, std::size_t depth) {
        if (depth > maxDepth_) {
            fail(fmt::format("binary property list nests deeper than {} levels", maxDepth_));
        }
        if (active_[index]) {
            fail(fmt::format("binary property list object {} contains itself", index));
        }
        if (nodeBudget_ == 0) {
            fail("binary property list expands to too many values");
        }
        --nodeBudget_;
    }

    // Counts `bytes` of the value being built against the expansion budget, before they are
    // allocated.
    void charge(std::uint64_t bytes) {
        if (bytes > byteBudget_) {
            fail(fmt::format("binary property list expands to more than {} bytes", expansionLimit_));
        }
        byteBudget_ -= static_cast<std::size_t>(bytes);
    }

    std::string string(std::uint8_t marker, std::size_t position, std::uint64_t index) {
        const std::uint64_t length = count(marker, position, index);
        return text(position, length, (marker >> 4) == 0x6, index);
    }

    // A dictionary key read straight into the string it becomes; any other kind of object is
    // still read whole, so that its own faults are reported first.
    std::string keyText(std::uint64_t ref, std::size_t depth, std::uint64_t dictionaryIndex) {
        visit(ref, depth);
        const std::size_t position = objectOffset(ref);
        const std::uint8_t marker = data_[position];
        if ((marker >> 4) == 0x5 || (marker >> 4) == 0x6) {
            return string(marker, position + 1, ref);
        }
        const PlistValue key = body(ref, depth);
        fail(fmt::format("binary property list object {} has a key that is {}", dictionaryIndex,
                         describeKind(key.kind())));
    }

    PlistValue object(std::uint64_t index, std::size_t depth) {
        visit(index, depth);
        return body(index, depth);
    }

    PlistValue body(std::uint64_t index, std::size_t depth) {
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
            charge(length);
            return PlistValue(Bytes(data_.begin() + static_cast<std::ptrdiff_t>(position),
                                    data_.begin() + static_cast<std::ptrdiff_t>(position + length)));
        }
        case 0x5:
        case 0x6:
            return PlistValue(string(marker, position, index));
        case 0xA:
        case 0xD: {
            const std::uint64_t length = count(marker, position, index);
            active_[index] = 1;
            PlistValue value = container(type, length, position, index, depth);
            active_[index] = 0;
            return value;
        }
        default:
            break;
        }
        fail(fmt::format("binary property list object {} has unsupported type 0x{:02X}", index, marker));
    }

    std::span<const std::uint8_t> data_;
    std::size_t maxDepth_;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::size_t nodeBudget_ = 0;
    std::size_t byteBudget_ = 0;
    std::size_t expansionLimit_ = 0;
    // Objects on the path being read (1): a reference back to one is a cycle. Bytes, not bits: every
    // visit looks.
    std::vector<std::uint8_t> active_;
};

std::uint8_t bytesNeeded(std::uint64_t value) {
    std::uint8_t size = 1;
    while (size < 8 && (value >> (8 * size)) != 0) {
        ++size;
    }
    return size;
}

class BinaryWriter {
public:
    Bytes write(const PlistValue& root) {
        flatten(root);
        refSize_ = bytesNeeded(objects_.size() - 1);
        out_.assign(kMagic.begin(), kMagic.end());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& object : objects_) {
            offsets.push_back(out_.size());
            if (object.text) {
                writeString(*object.text);
            } else {
                writeValue(object);
            }
        }
        const std::uint64_t tableOffset = out_.size();
        const std::uint8_t offsetSize = bytesNeeded(tableOffset);
        for (const auto offset : offsets) {
            appendBigEndian(offset, offsetSize);
        }
        out_.insert(out_.end(), 6, 0);
        out_.push_back(offsetSize);
        out_.push_back(refSize_);
        appendBigEndian(objects_.size(), 8);
        appendBigEndian(0, 8); // the root is object 0
        appendBigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    struct FlatObject {
        const PlistValue* value = nullptr;
        const std::string* text = nullptr; // a string object: a key, or a uniqued string value
        std::size_t firstRef = 0;          // containers: where their references start in refs_
    };

    std::uint64_t stringObject(const std::string& text) {
        const auto [it, inserted] = strings_.try_emplace(text, objects_.size());
        if (inserted) {
            objects_.push_back({nullptr, &text, 0});
        }
        return it->second;
    }

    std::uint64_t flatten(const PlistValue& value) {
        if (const auto* text = value.asString()) {
            return stringObject(*text);
        }
        const std::uint64_t index = objects_.size();
        objects_.push_back({&value, nullptr, refs_.size()});
        if (const auto* array = value.asArray()) {
            const std::size_t first = refs_.size();
            refs_.resize(first + array->size());
            for (std::size_t i = 0; i < array->size(); ++i) {
                refs_[first + i] = flatten((*array)[i]);
            }
        } else if (const auto* dictionary = value.asDictionary()) {
            const std::size_t first = refs_.size();
            const std::size_t count = dictionary->size();
            refs_.resize(first + 2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto& [key, element] = dictionary->entryAt(i);
                refs_[first + i] = stringObject(key);
                refs_[first + count + i] = flatten(element);
            }
        }
        return index;
    }

    void appendBigEndian(std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;) {
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    void writeMarker(std::uint8_t type, std::uint64_t count) {
        if (count < 15) {
            out_.push_back(static_cast<std::uint8_t>((type << 4) | count));
            return;
        }
        out_.push_back(static_cast<std::uint8_t>((type << 4) | 0x0F));
        writeUnsignedInteger(count);
    }

    void writeUnsignedInteger(std::uint64_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            out_.push_back(0x14);
            appendBigEndian(0, 8);
            appendBigEndian(value, 8);
            return;
        }
        const std::uint8_t size = std::bit_ceil(bytesNeeded(value));
        out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
        appendBigEndian(value, size);
    }

    void writeString(const std::string& text) {
        if (isAscii(text)) {
            writeMarker(0x5, text.size());
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        const std::u16string units = utf8ToUtf16(text).value_or(std::u16string());
        writeMarker(0x6, units.size());
        for (const char16_t unit : units) {
            appendBigEndian(unit, 2);
        }
    }

    void writeValue(const FlatObject& object) {
        const PlistValue& value = *object.value;
        switch (value.kind()) {
        case PlistKind::dictionary:
            writeMarker(0xD, value.asDictionary()->size());
            writeRefs(object.firstRef, 2 * value.asDictionary()->size());
            break;
        case PlistKind::array:
            writeMarker(0xA, value.asArray()->size());
            writeRefs(object.firstRef, value.asArray()->size());
            break;
        case PlistKind::string:
            writeString(*value.asString());
            break;
        case PlistKind::integer:
            if (const auto unsignedValue = value.asUInt64()) {
                writeUnsignedInteger(*unsignedValue);
            } else {
                out_.push_back(0x13);
                appendBigEndian(static_cast<std::uint64_t>(*value.asInt64()), 8);
            }
            break;
        case PlistKind::real:
            out_.push_back(0x23);
            appendBigEndian(std::bit_cast<std::uint64_t>(*value.asReal()), 8);
            break;
        case PlistKind::boolean:
            out_.push_back(*value.asBool() ? 0x09 : 0x08);
            break;
        case PlistKind::date:
            out_.push_back(0x33);
            appendBigEndian(std::bit_cast<std::uint64_t>(secondsSinceReferenceDate(*value.asDate())), 8);
            break;
        case PlistKind::data:
            writeMarker(0x4, value.asData()->size());
            out_.insert(out_.end(), value.asData()->begin(), value.asData()->end());
            break;
        }
    }

    void writeRefs(std::size_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            appendBigEndian(refs_[first + i], refSize_);
        }
    }

    std::vector<FlatObject> objects_;
    std::vector<std::uint64_t> refs_;
    std::unordered_map<std::string_view, std::uint64_t> strings_;
    std::uint8_t refSize_ = 1;
    Bytes out_;
};

} // namespace

Expected<PlistValue, std::string> readBinaryPlist(std::span<const std::uint8_t> data, std::size_t maxDepth) {
    try {
        return BinaryReader(data, maxDepth).read();
    } catch (const ReadFailure& failure) {
        return unexpected(failure.reason);
    }
}

Bytes writeBinaryPlist(const PlistValue& value) {
    return BinaryWriter().write(value);
}

} // namespace zelmar::plist
