/*
 * Turns the bytes of a Windows executable into an ICO file by following offsets from the DOS
 * header to the section table, the resource directory and the icon images. Two kinds of address
 * meet here: directory offsets count from the start of the resource region and go through
 * `resourceBytes`, while image data is named by virtual address and goes through `fileOffset`.
 * Both yield absolute file offsets, which `ByteRange` holds and `makeICO` copies from. `parse`
 * must fix the start of the resource region before the directory walks can run. Where an optional
 * is dereferenced without a test, an earlier range check has already covered that read.
 */
#include "icons/providers/zelmar_vek_portable_executable_icon.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar::ZelmarVekPortableExecutableIcon {

namespace {

// Resource types of the PE format: type 14 holds the groups that describe an icon, type 3 the
// single images those groups refer to.
constexpr std::uint32_t kGroupIconType = 14;
constexpr std::uint32_t kIconType = 3;
constexpr std::uint32_t kMaxSections = 96;
// Bounds the allocation and the loop in `directoryEntries`; the two 16-bit counts of a table could
// otherwise add up to 131,070.
constexpr std::int64_t kMaxDirectoryEntries = 65'536;
constexpr std::uint32_t kMaxGroupEntries = 256;
constexpr std::int64_t kMaxDataSize = 134'217'728;
constexpr std::int64_t kHeaderSize = 6;
// An ICO entry takes 16 bytes, a group entry in the executable 14: the ICO ends in a 4-byte file
// offset where the group has a 2-byte resource identifier.
constexpr std::int64_t kEntrySize = 16;
constexpr int kDeepestLevel = 3;

std::int64_t length(std::span<const std::uint8_t> data) {
    return static_cast<std::int64_t>(data.size());
}

// Subtracts instead of adding offset and count, so that large values cannot overflow. With 10
// bytes of data, offset 8 and count 3 fail because 2 remain; offset 10 and count 0 pass.
bool containsRange(std::span<const std::uint8_t> data, std::int64_t offset, std::int64_t count) {
    return offset >= 0 && count >= 0 && offset <= length(data) && length(data) - offset >= count;
}

std::optional<std::uint8_t> readByte(std::span<const std::uint8_t> data, std::int64_t offset) {
    if (offset < 0 || offset >= length(data)) {
        return std::nullopt;
    }
    return data[static_cast<std::size_t>(offset)];
}

std::optional<std::uint16_t> readUInt16(std::span<const std::uint8_t> data, std::int64_t offset) {
    if (!containsRange(data, offset, 2)) {
        return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(offset);
    // Little-endian: the bytes 50 45 give 0x4550.
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

std::optional<std::uint32_t> readUInt32(std::span<const std::uint8_t> data, std::int64_t offset) {
    if (!containsRange(data, offset, 4)) {
        return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(offset);
    // Each byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

void writeUInt16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void writeUInt32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

} // namespace

std::optional<Parser> Parser::parse(std::span<const std::uint8_t> data) {
    // An empty optional is unequal to every number, so a file too short for the two letters MZ
    // fails this test just as one with other letters does.
    if (readByte(data, 0) != 0x4D || readByte(data, 1) != 0x5A) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> peOffset32 = readUInt32(data, 0x3C);
    if (!peOffset32) {
        return std::nullopt;
    }
    // Held in 64 bits so that the additions below cannot wrap when the stored offset is close to 4
    // GiB.
    const std::int64_t pe = *peOffset32;
    // The 4-byte signature is followed by a 20-byte file header, which puts the section count at
    // 6, the optional header's size at 20 and the optional header itself at 24.
    const std::optional<std::uint16_t> sectionCount = readUInt16(data, pe + 6);
    const std::optional<std::uint16_t> optionalSize = readUInt16(data, pe + 20);
    if (readUInt32(data, pe) != 0x4550 || !sectionCount || *sectionCount < 1 || *sectionCount > kMaxSections ||
        !optionalSize || !containsRange(data, pe + 24, *optionalSize)) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> magic = readUInt16(data, pe + 24);
    std::int64_t rvaCountOffset = 0;
    std::int64_t directory = 0;
    // PE32 and PE32+ differ in the width of their address fields, so the directory count and the
    // table after it lie 16 bytes further on in PE32+.
    if (magic == 0x10B) {
        rvaCountOffset = pe + 116;
        directory = pe + 120;
    } else if (magic == 0x20B) {
        rvaCountOffset = pe + 132;
        directory = pe + 136;
    } else {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> rvaCount = readUInt32(data, rvaCountOffset);
    // The resource directory is the third 8-byte slot, at bytes 16 to 24 of the table. The count
    // must include it and the declared optional header must reach its end: for PE32, a size of at
    // least 120.
    if (!rvaCount || *rvaCount < 3 || pe + 24 + *optionalSize < directory + 24) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> resourceRVA = readUInt32(data, directory + 16);
    const std::optional<std::uint32_t> resourceSize = readUInt32(data, directory + 20);
    const std::optional<std::uint32_t> sizeOfHeaders = readUInt32(data, pe + 84);
    if (!resourceRVA || !resourceSize || !sizeOfHeaders || *resourceRVA == 0 || *resourceSize == 0) {
        return std::nullopt;
    }
    // The section table starts after the declared size of the optional header, not after the part
    // read here.
    const std::int64_t table = pe + 24 + *optionalSize;
    if (!containsRange(data, table, 40 * static_cast<std::int64_t>(*sectionCount))) {
        return std::nullopt;
    }
    std::vector<Section> sections;
    sections.reserve(*sectionCount);
    for (std::int64_t index = 0; index < *sectionCount; ++index) {
        const std::int64_t header = table + 40 * index;
        // Filled in the order of `Section`, which is not the order in the file: the virtual size
        // at 8 precedes the virtual address at 12.
        sections.push_back({*readUInt32(data, header + 12), *readUInt32(data, header + 8),
                            *readUInt32(data, header + 16), *readUInt32(data, header + 20)});
    }
    // `fileOffset` needs just the sections and the header size, so the unfinished parser can
    // locate its own resource region. Until `resourceOffset_` is set below, the directory methods
    // would read from the start of the file.
    Parser parser(data, *resourceSize, *sizeOfHeaders, std::move(sections));
    const std::optional<std::int64_t> resources = parser.fileOffset(*resourceRVA, *resourceSize);
    if (!resources) {
        return std::nullopt;
    }
    parser.resourceOffset_ = *resources;
    return parser;
}

// Maps a virtual range to its place in the file. A section at address 0x1000 whose data is stored
// at 0x600 turns 0x1010 into 0x610. The whole range has to lie in the headers or in one section.
std::optional<std::int64_t> Parser::fileOffset(std::int64_t rva, std::int64_t count) const {
    if (count < 0) {
        return std::nullopt;
    }
    std::optional<std::int64_t> offset;
    // The headers are mapped unchanged, so there the address is the file offset.
    if (rva >= 0 && rva < sizeOfHeaders_ && sizeOfHeaders_ - rva >= count) {
        offset = rva;
    } else {
        for (const Section& section : sections_) {
            const std::int64_t start = section.virtualAddress;
            // Takes the larger of the two sizes as the section's extent, so an address past the
            // stored bytes but within the virtual size still selects this section and is refused
            // below.
            if (start > rva || rva - start >= std::max(section.virtualSize, section.rawDataSize)) {
                continue;
            }
            const std::int64_t delta = rva - start;
            // The first section that holds the address decides; if its stored bytes do not cover
            // the range, no later section is tried.
            if (section.rawDataSize < delta || section.rawDataSize - delta < count) {
                return std::nullopt;
            }
            offset = section.rawDataOffset + delta;
            break;
        }
    }
    if (!offset || !containsRange(data_, *offset, count)) {
        return std::nullopt;
    }
    return offset;
}

std::optional<std::int64_t> Parser::resourceBytes(std::int64_t offset, std::int64_t count) const {
    // The range must fit both the declared resource size and the file. In a region of 0x100 bytes,
    // offset 0xF8 leaves 8 bytes, so a 16-byte header there is refused.
    if (offset < 0 || count < 0 || resourceSize_ - offset < count || resourceOffset_ > length(data_) ||
        length(data_) - resourceOffset_ < offset || !containsRange(data_, resourceOffset_ + offset, count)) {
        return std::nullopt;
    }
    return resourceOffset_ + offset;
}

std::vector<ResourceDirectoryEntry> Parser::directoryEntries(std::int64_t offset) const {
    const std::optional<std::int64_t> header = resourceBytes(offset, 16);
    if (!header) {
        return {};
    }
    // A table counts its named and its numbered entries separately and stores them in one run,
    // hence the sum.
    const std::int64_t count = std::int64_t{*readUInt16(data_, *header + 12)} + *readUInt16(data_, *header + 14);
    if (count < 1 || count > kMaxDirectoryEntries) {
        return {};
    }
    const std::optional<std::int64_t> first = resourceBytes(offset + 16, 8 * count);
    if (!first) {
        return {};
    }
    std::vector<ResourceDirectoryEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t index = 0; index < count; ++index) {
        const std::uint32_t name = *readUInt32(data_, *first + 8 * index);
        const std::uint32_t child = *readUInt32(data_, *first + 8 * index + 4);
        // The high bit of the first word marks a name, which leaves the identifier empty, so
        // `findEntry` cannot match it. The high bit of the second marks a subdirectory: 0x80000018
        // is a table at offset 24.
        entries.push_back({(name & 0x8000'0000U) != 0 ? std::nullopt : std::optional(name),
                           static_cast<std::int64_t>(child & 0x7FFF'FFFFU), (child & 0x8000'0000U) != 0});
    }
    return entries;
}

std::optional<ResourceDirectoryEntry> Parser::findEntry(std::int64_t directory, std::uint32_t identifier) const {
    for (const ResourceDirectoryEntry& entry : directoryEntries(directory)) {
        if (entry.numericIdentifier == identifier) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<ByteRange> Parser::resolveDataRange(const ResourceDirectoryEntry& start) const {
    ResourceDirectoryEntry entry = start;
    for (int level = 0; entry.isDirectory; ++level) {
        // Opens at most three tables below the start entry and refuses a fourth, which also ends a
        // walk through a directory that points back to itself.
        if (level == kDeepestLevel) {
            return std::nullopt;
        }
        const std::vector<ResourceDirectoryEntry> children = directoryEntries(entry.childOffset);
        if (children.empty()) {
            return std::nullopt;
        }
        // Takes the first child at each level, so among several languages the first one listed is
        // used.
        entry = children.front();
    }
    return dataEntryRange(entry.childOffset);
}

std::optional<ByteRange> Parser::dataEntryRange(std::int64_t offset) const {
    const std::optional<std::int64_t> entry = resourceBytes(offset, 16);
    if (!entry) {
        return std::nullopt;
    }
    const std::uint32_t rva = *readUInt32(data_, *entry);
    const std::int64_t size = *readUInt32(data_, *entry + 4);
    if (size < 1 || size > kMaxDataSize) {
        return std::nullopt;
    }
    // Unlike the directory offsets, a data entry holds a virtual address, so its bytes may lie
    // outside the resource region.
    const std::optional<std::int64_t> file = fileOffset(rva, size);
    if (!file) {
        return std::nullopt;
    }
    return ByteRange{*file, *file + size};
}

std::optional<std::vector<GroupIconEntry>> Parser::groupIconEntries(const ByteRange& range) const {
    if (range.length() < 6 || readUInt16(data_, range.begin) != 0 || readUInt16(data_, range.begin + 2) != 1) {
        return std::nullopt;
    }
    const std::uint16_t count = *readUInt16(data_, range.begin + 4);
    // Six header bytes and 14 for each image: a group of 2 needs at least 34 bytes. A shorter
    // range rejects the whole group.
    if (count < 1 || count > kMaxGroupEntries || range.length() - 6 < 14 * std::int64_t{count}) {
        return std::nullopt;
    }
    std::vector<GroupIconEntry> entries;
    entries.reserve(count);
    for (std::int64_t index = 0; index < count; ++index) {
        const std::int64_t at = range.begin + 6 + 14 * index;
        entries.push_back({*readByte(data_, at), *readByte(data_, at + 1), *readByte(data_, at + 2),
                           *readByte(data_, at + 3), *readUInt16(data_, at + 4), *readUInt16(data_, at + 6),
                           *readUInt32(data_, at + 8), *readUInt16(data_, at + 12)});
    }
    return entries;
}

std::optional<std::pair<std::int64_t, std::vector<IconPayload>>> Parser::iconPayloads(std::int64_t outputLimit) const {
    const std::optional<ResourceDirectoryEntry> groups = findEntry(0, kGroupIconType);
    if (!groups || !groups->isDirectory) {
        return std::nullopt;
    }
    const std::vector<ResourceDirectoryEntry> groupList = directoryEntries(groups->childOffset);
    if (groupList.empty()) {
        return std::nullopt;
    }
    const std::optional<ByteRange> groupBytes = resolveDataRange(groupList.front());
    const std::optional<std::vector<GroupIconEntry>> entries =
        groupBytes ? groupIconEntries(*groupBytes) : std::nullopt;
    if (!entries) {
        return std::nullopt;
    }
    if (outputLimit < kHeaderSize) {
        Loggers::items.error(
            "Cannot reconstruct PE icon with output limit %{public}ld bytes, below the 6-byte ICO header", outputLimit);
        return std::nullopt;
    }
    // A caller can lower the ceiling but not raise it above `kOutputLimit`.
    const std::int64_t limit = std::min(outputLimit, kOutputLimit);
    std::int64_t size = kHeaderSize;
    std::vector<IconPayload> payloads;
    for (const GroupIconEntry& entry : *entries) {
        // An image that is empty or cannot be resolved is left out and the others are kept;
        // exceeding the limit further down gives up the whole icon instead.
        if (entry.byteCount == 0) {
            continue;
        }
        const std::optional<ResourceDirectoryEntry> icons = findEntry(0, kIconType);
        if (!icons || !icons->isDirectory) {
            continue;
        }
        const std::optional<ResourceDirectoryEntry> icon = findEntry(icons->childOffset, entry.resourceIdentifier);
        const std::optional<ByteRange> bytes = icon ? resolveDataRange(*icon) : std::nullopt;
        if (!bytes) {
            continue;
        }
        // The group and the resource each state a size. The smaller one keeps the copy inside the
        // resource: 1,000 declared and 900 stored gives 900.
        const std::int64_t payload = std::min<std::int64_t>(bytes->length(), entry.byteCount);
        if (payload <= 0) {
            continue;
        }
        const std::int64_t room = limit - size;
        // Each image costs its payload and a 16-byte entry. With a limit of 100 and 6 bytes used,
        // 94 remain, so a payload of 78 still fits and 79 does not.
        if (room < kEntrySize || room - kEntrySize < payload) {
            Loggers::items.error("PE icon exceeds output limit %{public}ld bytes after %{public}ld images using "
                                 "%{public}ld bytes, next resource %{public}hu needs %{public}ld payload bytes plus 16 "
                                 "directory bytes",
                                 limit, static_cast<std::int64_t>(payloads.size()), size, entry.resourceIdentifier,
                                 payload);
            return std::nullopt;
        }
        size += kEntrySize + payload;
        payloads.push_back({entry, {bytes->begin, bytes->begin + payload}});
    }
    if (payloads.empty()) {
        return std::nullopt;
    }
    return std::pair(size, std::move(payloads));
}

// Writes all entries first and all images after them, as the format requires. `data` must be the
// bytes the ranges were computed from; `totalSize` serves just to reserve memory.
std::vector<std::uint8_t> makeICO(std::span<const std::uint8_t> data, std::int64_t totalSize,
                                  const std::vector<IconPayload>& payloads) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(totalSize));
    writeUInt16(out, 0);
    writeUInt16(out, 1);
    writeUInt16(out, static_cast<std::uint16_t>(payloads.size()));
    // Images start after the header and every entry. Two images of 100 and 50 bytes start at 38
    // and 138, and the file ends at 188.
    std::int64_t offset = kHeaderSize + kEntrySize * static_cast<std::int64_t>(payloads.size());
    for (const IconPayload& payload : payloads) {
        const GroupIconEntry& entry = payload.groupEntry;
        out.insert(out.end(), {entry.width, entry.height, entry.colorCount, entry.reserved});
        writeUInt16(out, entry.planes);
        writeUInt16(out, entry.bitCount);
        // The length comes from the range, not from the group's `byteCount`, which may be larger
        // than what is copied.
        writeUInt32(out, static_cast<std::uint32_t>(payload.range.length()));
        writeUInt32(out, static_cast<std::uint32_t>(offset));
        offset += payload.range.length();
    }
    // Must run in the same order as the loop above, or the offsets written there would point to
    // other images.
    for (const IconPayload& payload : payloads) {
        const auto bytes = data.subspan(static_cast<std::size_t>(payload.range.begin),
                                        static_cast<std::size_t>(payload.range.length()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> extractICO(std::span<const std::uint8_t> data) {
    const std::optional<Parser> parser = Parser::parse(data);
    if (!parser) {
        return std::nullopt;
    }
    const auto payloads = parser->iconPayloads(kOutputLimit);
    if (!payloads) {
        return std::nullopt;
    }
    return makeICO(data, payloads->first, payloads->second);
}

} // namespace zelmar::ZelmarVekPortableExecutableIcon
