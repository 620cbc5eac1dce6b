#pragma once

// ZelmarVekPortableExecutableIcon: the icon of a Windows executable (a PE32 or PE32+ image),
// rebuilt as a standalone ICO file from its first group icon and the icon images that group lists.
//
// Pure computation over the caller's bytes, which it never copies (only the chosen images go into
// the output): `Parser::parse` reads the headers and locates the resource directory,
// `iconPayloads` picks the images within an output limit, and `makeICO` writes the file. Every
// read is bounds-checked, every count and walk is capped (96 sections, 65,536 entries a table, 256
// group entries, 3 levels, 128 MiB a resource and of output), so hostile or truncated files end in
// an absent result, never a read outside the buffer. Safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zelmar::ZelmarVekPortableExecutableIcon {

inline constexpr std::int64_t kOutputLimit = 134'217'728;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawDataSize = 0;
    std::uint32_t rawDataOffset = 0;
};

struct ResourceDirectoryEntry {
    std::optional<std::uint32_t> numericIdentifier;
    std::int64_t childOffset = 0;
    bool isDirectory = false;
};

struct GroupIconEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colorCount = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t byteCount = 0;
    std::uint16_t resourceIdentifier = 0;

    bool operator==(const GroupIconEntry&) const = default;
};

struct ByteRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    std::int64_t length() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

struct IconPayload {
    GroupIconEntry groupEntry;
    ByteRange range;
};

class Parser {
public:
    // No parser when the bytes are not a PE image whose resource region lies in the file.
    static std::optional<Parser> parse(std::span<const std::uint8_t> data);

    // The exact size of the ICO file and its images in output order (never empty), or nothing.
    std::optional<std::pair<std::int64_t, std::vector<IconPayload>>> iconPayloads(std::int64_t outputLimit) const;

    std::optional<std::int64_t> fileOffset(std::int64_t rva, std::int64_t length) const;

private:
    Parser(std::span<const std::uint8_t> data, std::int64_t resourceSize, std::uint32_t sizeOfHeaders,
           std::vector<Section> sections)
        : data_(data), resourceSize_(resourceSize), sizeOfHeaders_(sizeOfHeaders), sections_(std::move(sections)) {}

    std::optional<std::int64_t> resourceBytes(std::int64_t offset, std::int64_t length) const;
    std::vector<ResourceDirectoryEntry> directoryEntries(std::int64_t offset) const;
    std::optional<ResourceDirectoryEntry> findEntry(std::int64_t directory, std::uint32_t identifier) const;
    std::optional<ByteRange> resolveDataRange(const ResourceDirectoryEntry& start) const;
    std::optional<ByteRange> dataEntryRange(std::int64_t offset) const;
    std::optional<std::vector<GroupIconEntry>> groupIconEntries(const ByteRange& range) const;

    std::span<const std::uint8_t> data_;
    std::int64_t resourceOffset_ = 0;
    std::int64_t resourceSize_ = 0;
    std::uint32_t sizeOfHeaders_ = 0;
    std::vector<Section> sections_;
};

// The ICO file of `payloads`, exactly `totalSize` bytes, from the bytes the parser was built on.
std::vector<std::uint8_t> makeICO(std::span<const std::uint8_t> data, std::int64_t totalSize,
                                  const std::vector<IconPayload>& payloads);

// parse, iconPayloads with kOutputLimit, makeICO: the executable's icon, or nothing.
std::optional<std::vector<std::uint8_t>> extractICO(std::span<const std::uint8_t> data);

} // namespace zelmar::ZelmarVekPortableExecutableIcon
