/*
 * Checks the ZIP layer beneath palette template files: path rules, limits on size and count,
 * writing, reading whole archives and extracting single entries. Archives that the writer under
 * test would refuse are built with libzip directly, patched afterwards, or put together byte by
 * byte, and then given to the reader. Most refusals are compared with one of two errors, so a test
 * shows which kind of check stopped the input. Many limit tests use small limits to keep their
 * data short, while others run against the defaults of the format.
 */
#include "items/customization/templates/palette_template_zip.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "items/customization/templates/palette_template_document_error.h"

#include "support/items/palette_template_archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <zip.h>

namespace zelmar {
namespace {

namespace ZIP = PaletteTemplateZIP;
using DocumentError = PaletteTemplateDocumentError;

// Two refusals are kept apart: this one for names, kinds and contents that break the rules, the
// next one for going outside a limit. Swapping them in a check would hide which rule was applied
// first.
const Error kInvalidArchive = DocumentError::invalidArchive().toError();
const Error kArchiveTooLarge = DocumentError::archiveTooLarge().toError();

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Bytes that deflate well but are not all alike, so a damaged copy is told apart.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t index = 0; index < size; ++index) {
        // The values run from 0 to 250 and start over: index 250 gives 250, index 251 gives 0. The
        // period is not a power of two, so a copy shifted by 256 bytes does not match.
        bytes[index] = static_cast<std::uint8_t>(index % 251);
    }
    return bytes;
}

// An archive as another program might write it, with whatever names, kinds and sizes the test
// wants; our own writer refuses most of them.
struct RawEntry {
    enum class Kind { file, folder, symbolicLink };
    std::string name;
    // For a symbolic link these bytes are the path it points to; for a folder they are not used.
    Bytes bytes;
    // A plain file by default, so the lists in the tests name a kind only for folders and links.
    Kind kind = Kind::file;
};

// Builds the archive in memory: libzip writes into a growable buffer source, and the finished
// bytes are read back from that source after the archive is closed. The method applies to files
// and links, not to folders.
Bytes rawArchive(const std::vector<RawEntry>& entries, zip_int32_t method = ZIP_CM_DEFLATE) {
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t* archive = zip_open_from_source(output, ZIP_TRUNCATE, nullptr);
    // Closing the archive gives up its reference to the source. The extra reference taken here
    // keeps the buffer alive until the bytes have been copied out, and zip_source_free below gives
    // it back.
    zip_source_keep(output);
    for (const auto& entry : entries) {
        zip_int64_t index = -1;
        if (entry.kind == RawEntry::Kind::folder) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The final 0 tells libzip not to free the bytes, which stay owned by entries. They
            // are read when the archive is closed, not here, so the loop must refer to the
            // entries; a copy made per round would be gone by then.
            auto* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0);
        }
        if (entry.kind == RawEntry::Kind::symbolicLink) {
            // The Unix file mode sits in the upper 16 bits of the external attributes, hence the
            // shift. Without this mark the entry would be an ordinary file that happens to contain
            // a path.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
        EXPECT_GE(index, 0) << entry.name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t stat;
    // The compressed size is known only once the archive has been closed, so the buffer is
    // measured here and not before.
    zip_source_stat(output, &stat);
    Bytes bytes(stat.size);
    zip_source_open(output);
    zip_source_read(output, bytes.data(), bytes.size());
    zip_source_close(output);
    zip_source_free(output);
    return bytes;
}

// Writes the lowest width bytes of value, least significant first: 900 is 0x384, so with a width
// of 4 it becomes 84 03 00 00. The bytes are overwritten in place and the vector does not grow, so
// offset + width must lie within it.
void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// Reads back what putLittleEndian writes with a width of 4. The cast comes before the shift
// because a byte would otherwise be promoted to a signed int, which cannot hold a value such as
// 0x84 shifted by 24.
std::uint32_t littleEndian32(const Bytes& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<std::uint32_t>(bytes[offset++]) << shift;
    }
    return value;
}

// Rewrites a field of the one entry of an archive in its local header and in the directory.
enum class HeaderField { crc, uncompressedSize };
void patchSingleEntry(Bytes& archive, HeaderField field, std::uint32_t value) {
    // The same field lies two bytes further on in the directory record than in the local header:
    // the checksum at 14 and 16, the uncompressed size at 22 and 24. Both copies are changed so
    // that they still agree with each other.
    const std::size_t localOffset = field == HeaderField::crc ? 14 : 22;
    const std::size_t centralOffset = field == HeaderField::crc ? 16 : 24;
    // Looks for the signatures at each byte position and patches whatever header it finds, which
    // is why the archive must hold one entry only. The bound is written as a sum because size() -
    // 4 would wrap around for an archive shorter than four bytes.
    for (std::size_t at = 0; at + 4 <= archive.size(); ++at) {
        const auto signature = littleEndian32(archive, at);
        if (signature == 0x04034b50) {
            putLittleEndian(archive, at + localOffset, value, 4);
        } else if (signature == 0x02014b50) {
            putLittleEndian(archive, at + centralOffset, value, 4);
        }
    }
}

// Keeps failure messages down to the names, without the contents of the entries.
std::vector<std::string> namesIn(const ZIP::Entries& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

TEST(PaletteTemplateZIP, EntriesComeBackExactlyAsWritten) {
    // Covers a larger file, names with spaces, a name with an E followed by a separate combining
    // accent, and a file of no bytes. Names must return byte for byte: one normalised to a
    // composed accent would be a different key and the comparison would fail.
    const ZIP::Entries entries{
        {"manifest.json", bytesOf("{\"formatVersion\":1}")},
        {"icons/0a1b2c3d/Tinted Graphite Dark.png", pattern(100'000)},
        {"icons/0a1b2c3d/Symbole/E\xCC\x81toile \xE2\x98\x85.svg", bytesOf("<svg/>")},
        {"empty", {}},
    };
    const auto archive = ZIP::makeArchiveData(entries);
    ASSERT_TRUE(archive) << archive.error().debugDescription();
    const auto read = ZIP::readEntries(*archive);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(*read, entries);
}

TEST(PaletteTemplateZIP, WrittenArchivesHoldDeflatedFilesInNameOrderDatedNow) {
    const auto before = std::time(nullptr);
    const auto archive = ZIP::makeArchiveData({{"b", pattern(5000)}, {"a/z", bytesOf("z")}, {"C", bytesOf("C")}});
    ASSERT_TRUE(archive);

    // libzip reads the archive's bytes in place, so they must outlive the reader. zip_discard
    // closes it without writing and releases the source too.
    zip_source_t* source = zip_source_buffer_create(archive->data(), archive->size(), 0, nullptr);
    zip_t* reader = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    ASSERT_NE(reader, nullptr);
    std::vector<std::string> names;
    for (zip_int64_t index = 0; index < zip_get_num_entries(reader, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(reader, static_cast<zip_uint64_t>(index), 0, &stat);
        names.emplace_back(stat.name);
        // Holds for the entries of a single byte too, where deflating saves nothing.
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
        // DOS times have a two-second resolution.
        EXPECT_GE(stat.mtime + 2, before) << stat.name;
        EXPECT_LE(stat.mtime, std::time(nullptr) + 2) << stat.name;
    }
    zip_discard(reader);
    // The entries were given as b, a/z, C and come back by byte value, not alphabetically: 'C' is
    // 67, 'a' is 97.
    EXPECT_THAT(names, ::testing::ElementsAre("C", "a/z", "b"));
}

struct PathCase {
    std::string path;
    bool safe;
};

TEST(PaletteTemplateZIP, OnlyRelativePathsInsideTheirFolderAreSafe) {
    // Dots are refused only as a whole component, so "..name" and "name.." pass while "icons/./a"
    // does not. Backslashes and colons are refused because some systems read them as separators or
    // drive marks. The last path is built with an explicit length; without it the string would end
    // at the zero byte and be a plain "a".
    const PathCase cases[] = {
        {"manifest.json", true},
        {"icons/a b/Clear Light.png", true},
        {".hidden", true},
        {"..name", true},
        {"name..", true},
        {"", false},
        {"/etc/passwd", false},
        {"icons/", false},
        {"icons//a", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"icons/../../escape", false},
        {"icons/./a", false},
        {"icons\\..\\escape", false},
        {"C:escape", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [path, safe] : cases) {
        EXPECT_EQ(ZIP::isSafeRelativePath(path), safe) << path;
    }
}

struct PathListCase {
    std::vector<std::string> paths;
    bool safe;
};

TEST(PaletteTemplateZIP, PathListsRefuseFoldedRepeatsAndFilesAboveOthers) {
    // Names count as repeats when they differ only in letter case or in how an accent is composed:
    // the two spellings of é are one name. A file may not stand where another path needs a folder,
    // at whatever depth and in either order, and "Icons" blocks "icons/a/b" as well. A shared
    // beginning is no clash, so "icon" may stand beside "icons/a". One bad path spoils the list.
    const PathListCase cases[] = {
        {{"manifest.json", "icons/a/Default.png", "icons/a/Dark.png"}, true},
        {{"icon", "icons/a"}, true},
        {{}, true},
        {{"Icon.png", "icon.PNG"}, false},
        {{"\xC3\xA9.png", "e\xCC\x81.png"}, false},
        {{"icons", "icons/a"}, false},
        {{"Icons", "icons/a/b"}, false},
        {{"icons/a/b", "icons/a"}, false},
        {{"ok", "../escape"}, false},
    };
    for (const auto& [paths, safe] : cases) {
        EXPECT_EQ(ZIP::areSafeRelativePaths(paths), safe) << ::testing::PrintToString(paths);
    }
}

TEST(PaletteTemplateZIP, WriterRefusesUnsafeNamesAndWritesNothing) {
    // "A" and "a" are different keys of Entries, so the container keeps both and the writer has to
    // find the clash itself.
    for (const auto& entries :
         {ZIP::Entries{{"../escape", bytesOf("x")}}, ZIP::Entries{{"A", bytesOf("x")}, {"a", bytesOf("y")}},
          ZIP::Entries{{"icons", bytesOf("x")}, {"icons/a", bytesOf("y")}}}) {
        const auto archive = ZIP::makeArchiveData(entries);
        ASSERT_FALSE(archive);
        EXPECT_EQ(archive.error(), kInvalidArchive) << ::testing::PrintToString(namesIn(entries));
    }
}

struct LimitCase {
    const char* what;
    ZIP::Entries entries;
    bool accepted;
};

// An entry may have 1,000 bytes and all together 1,500, so two entries can break the total while
// each keeps its own limit. directoryBytes is not named and keeps its default.
ZIP::Limits smallLimits() {
    return ZIP::Limits{
        .archiveBytes = 1 << 20, .entryCount = 3, .entryBytes = 1000, .totalBytes = 1500, .manifestBytes = 100};
}

// Shared by the writer and the reader test, so both sides must draw the line at the same place.
// Most limits come as a pair, at the edge and one past it: 1,000 + 500 bytes fit the total of
// 1,500, and 1,000 + 501 do not. The manifest limit goes by the exact name at the top level, so
// "Manifest.json" and "icons/manifest.json" may hold 101 bytes.
std::vector<LimitCase> limitCases() {
    return {
        {"entries at the count", {{"a", {}}, {"b", {}}, {"c", {}}}, true},
        {"one entry over the count", {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}}, false},
        {"entry at the size", {{"a", pattern(1000)}}, true},
        {"entry over the size", {{"a", pattern(1001)}}, false},
        {"total at the limit", {{"a", pattern(1000)}, {"b", pattern(500)}}, true},
        {"total over the limit", {{"a", pattern(1000)}, {"b", pattern(501)}}, false},
        {"manifest at its size", {{"manifest.json", pattern(100)}}, true},
        {"manifest over its size", {{"manifest.json", pattern(101)}}, false},
        {"other names are not manifests",
         {{"Manifest.json", pattern(101)}, {"icons/manifest.json", pattern(101)}},
         true},
    };
}

TEST(PaletteTemplateZIP, WriterKeepsEveryLimitInclusive) {
    for (const auto& [what, entries, accepted] : limitCases()) {
        const auto archive = ZIP::makeArchiveData(entries, smallLimits());
        EXPECT_EQ(archive.has_value(), accepted) << what;
        // An archive accepted by mistake has no error to look at; the line above has reported it
        // already.
        if (!accepted && !archive) {
            EXPECT_EQ(archive.error(), kArchiveTooLarge) << what;
        }
    }
}

TEST(PaletteTemplateZIP, ReaderKeepsEveryLimitInclusive) {
    for (const auto& [what, entries, accepted] : limitCases()) {
        std::vector<RawEntry> raw;
        for (const auto& [name, bytes] : entries) {
            raw.push_back({name, bytes});
        }
        // The archive comes from rawArchive because the writer under test would refuse the sets
        // that are over a limit.
        const auto read = ZIP::readEntries(rawArchive(raw), smallLimits());
        EXPECT_EQ(read.has_value(), accepted) << what;
        if (accepted && read) {
            EXPECT_EQ(*read, entries) << what;
        } else if (!read) {
            EXPECT_EQ(read.error(), kArchiveTooLarge) << what;
        }
    }
}

TEST(PaletteTemplateZIP, ReaderCountsFolderEntriesAgainstTheLimit) {
    // One folder and two files make three entries. The folder is not returned to the caller, yet
    // it takes a place in the count, so a limit of 2 must refuse the archive.
    const auto archive = rawArchive({{"icons", {}, RawEntry::Kind::folder}, {"icons/a", {}}, {"icons/b", {}}});
    auto limits = smallLimits();
    EXPECT_TRUE(ZIP::readEntries(archive, limits));
    limits.entryCount = 2;
    const auto read = ZIP::readEntries(archive, limits);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), kArchiveTooLarge);
}

TEST(PaletteTemplateZIP, ArchiveBytesAreLimitedBeforeTheyAreOpened) {
    const auto archive = rawArchive({{"a", pattern(10)}});
    auto limits = smallLimits();
    // The limit is set to the archive's own length, then to one byte less, so the edge itself is
    // still accepted.
    limits.archiveBytes = archive.size();
    EXPECT_TRUE(ZIP::readEntries(archive, limits));
    limits.archiveBytes = archive.size() - 1;
    const auto read = ZIP::readEntries(archive, limits);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), kArchiveTooLarge);
    EXPECT_FALSE(ZIP::makeArchiveData({{"a", pattern(10)}}, limits));
}

TEST(PaletteTemplateZIP, AnArchiveWithoutEntriesIsNeverWritten) {
    const auto archive = ZIP::makeArchiveData({});
    ASSERT_FALSE(archive);
    // Having no entries is reported as outside the limits, not as an invalid archive.
    EXPECT_EQ(archive.error(), kArchiveTooLarge);
}

TEST(PaletteTemplateZIP, FolderEntriesAreAcceptedButNotReturned) {
    const auto read = ZIP::readEntries(rawArchive({{"icons", {}, RawEntry::Kind::folder},
                                                   {"icons/a", {}, RawEntry::Kind::folder},
                                                   {"icons/a/Default.png", bytesOf("png")}}));
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(*read, (ZIP::Entries{{"icons/a/Default.png", bytesOf("png")}}));
}

TEST(PaletteTemplateZIP, ReaderRefusesHostileNamesAndKinds) {
    // The link has an acceptable name and is refused for its kind. Folder entries take part in the
    // check for clashes although they are not returned, as "icons" against the file "ICONS" shows.
    // One bad entry refuses the whole archive.
    const std::vector<std::vector<RawEntry>> archives = {
        {{"../escape", bytesOf("x")}},
        {{"/etc/cron.d/job", bytesOf("x")}},
        {{"icons/../../escape", bytesOf("x")}},
        {{"icons\\..\\..\\escape", bytesOf("x")}},
        {{"C:escape", bytesOf("x")}},
        {{"icons//a", bytesOf("x")}},
        {{"./a", bytesOf("x")}},
        {{"link", bytesOf("/etc/passwd"), RawEntry::Kind::symbolicLink}},
        {{"Icon.png", bytesOf("x")}, {"icon.png", bytesOf("y")}},
        {{"\xC3\xA9.png", bytesOf("x")}, {"e\xCC\x81.png", bytesOf("y")}},
        {{"icons", {}, RawEntry::Kind::folder}, {"ICONS", bytesOf("y")}},
        {{"icons", bytesOf("x")}, {"icons/a", bytesOf("y")}},
        {{"icons/a/b", bytesOf("y")}, {"Icons", bytesOf("x")}},
    };
    for (const auto& raw : archives) {
        const auto read = ZIP::readEntries(rawArchive(raw));
        ASSERT_FALSE(read) << raw.front().name;
        EXPECT_EQ(read.error(), kInvalidArchive) << raw.front().name;
    }
}

TEST(PaletteTemplateZIP, AnEntryWithMoreDataThanDeclaredIsStoppedWhileExtracted) {
    auto archive = rawArchive({{"a", pattern(100'000)}});
    // Declared small enough to pass the limits; the data would run far past it.
    patchSingleEntry(archive, HeaderField::uncompressedSize, 900);
    const auto read = ZIP::readEntries(archive, smallLimits());
    ASSERT_FALSE(read);
    // Invalid rather than too large: the declared 900 bytes keep the limit of 1,000, and it is the
    // data that contradicts the declaration.
    EXPECT_EQ(read.error(), kInvalidArchive);
}

TEST(PaletteTemplateZIP, DeclaredSizesAreCheckedBeforeAnythingIsInflated) {
    auto archive = rawArchive({{"a", pattern(10)}});
    // The opposite case: ten real bytes declared as 1,001, one over the limit for an entry. The
    // data would fit, so this answer can only come from the declared size.
    patchSingleEntry(archive, HeaderField::uncompressedSize, 1001);
    const auto read = ZIP::readEntries(archive, smallLimits());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), kArchiveTooLarge);
}

// An end-of-central-directory record (22 bytes) declaring a directory of the given shape.
Bytes endRecord(std::uint16_t entries, std::uint32_t directorySize, std::uint32_t directoryOffset = 0) {
    Bytes record(22, 0);
    putLittleEndian(record, 0, 0x06054b50, 4);
    // The count is stored twice, once for this disk and once for the whole archive, and both get
    // the same value. Fields not set here stay zero, the length of the trailing comment among
    // them.
    putLittleEndian(record, 8, entries, 2);
    putLittleEndian(record, 10, entries, 2);
    putLittleEndian(record, 12, directorySize, 4);
    putLittleEndian(record, 16, directoryOffset, 4);
    return record;
}

// A ZIP64 end record, its locator and the classic end record pointing on to them, as the first
// bytes of an otherwise empty archive.
Bytes zip64EndRecords(std::uint64_t entries, std::uint64_t directorySize) {
    // 56 bytes for the ZIP64 record and 20 for the locator; the classic record of 22 follows,
    // which makes 98 bytes in all.
    Bytes bytes(56 + 20, 0);
    putLittleEndian(bytes, 0, 0x06064b50, 4);
    // The record states its own length without its first 12 bytes, the signature and this field:
    // 56 - 12 = 44.
    putLittleEndian(bytes, 4, 44, 8);
    putLittleEndian(bytes, 24, entries, 8);
    putLittleEndian(bytes, 32, entries, 8);
    putLittleEndian(bytes, 40, directorySize, 8);
    putLittleEndian(bytes, 56, 0x07064b50, 4);
    // The locator gives the position of the ZIP64 record as 0, which is true only while these
    // bytes stand at the very start of the archive. Putting something in front would need another
    // value here.
    putLittleEndian(bytes, 56 + 8, 0, 8);
    putLittleEndian(bytes, 56 + 16, 1, 4);
    // Fields with all bits set tell a reader to take the real values from the ZIP64 record.
    const Bytes end = endRecord(0xffff, 0xffffffff, 0xffffffff);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

Bytes concatenated(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(PaletteTemplateZIP, DeclaredDirectoriesOverTheLimitsAreRefusedBeforeTheArchiveIsOpened) {
    const std::uint64_t overSize = ZIP::Limits{}.directoryBytes + 1;
    const Bytes real = rawArchive({{"a", pattern(10)}});
    // These bytes do not contain the directories they declare, so the answer must come from the
    // declared numbers alone; trying to open them first would end in another failure. In the last
    // case a complete archive comes first, and the record at the very end must still be the one
    // that is judged.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"a million entries in a ZIP64 record", zip64EndRecords(1'000'000, 46)},
        {"one entry over the count", endRecord(20'001, 46)},
        {"the largest count a classic record holds", endRecord(0xffff, 0)},
        {"a directory one byte over its size", endRecord(1, static_cast<std::uint32_t>(overSize))},
        {"a ZIP64 directory one byte over its size", zip64EndRecords(1, overSize)},
        {"a hostile record after a real archive", concatenated(real, endRecord(0xffff, 46))},
    };
    for (const auto& [what, bytes] : cases) {
        const auto read = ZIP::readEntries(bytes);
        ASSERT_FALSE(read) << what;
        EXPECT_EQ(read.error(), kArchiveTooLarge) << what;
    }
}

TEST(PaletteTemplateZIP, TheDeclaredDirectorySizeIsLimitedInclusively) {
    const Bytes archive = rawArchive({{"a", pattern(10)}, {"b", pattern(10)}});
    // The archive has no trailing comment, so the end record is its last 22 bytes, and the
    // directory size stands 12 bytes into it.
    const auto directorySize = littleEndian32(archive, archive.size() - 22 + 12);
    auto limits = smallLimits();
    limits.directoryBytes = directorySize;
    EXPECT_TRUE(ZIP::readEntries(archive, limits));
    limits.directoryBytes = directorySize - 1;
    const auto read = ZIP::readEntries(archive, limits);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), kArchiveTooLarge);
}

TEST(PaletteTemplateZIP, AChecksumMismatchMakesTheArchiveInvalid) {
    for (const auto method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        auto archive = rawArchive({{"a", pattern(40'000)}}, method);
        // The data stays as it was, so nothing but the comparison with the checksum can fail.
        // Stored entries are tried too because they are never inflated and must still be checked.
        patchSingleEntry(archive, HeaderField::crc, 0x12345678);
        const auto read = ZIP::readEntries(archive);
        ASSERT_FALSE(read) << method;
        EXPECT_EQ(read.error(), kInvalidArchive) << method;
    }
}

// Opening reads the directory only; each entry is inflated, and its checksum checked, when it is
// asked for.
TEST(PaletteTemplateZIP, AReaderInflatesOnlyTheEntriesAskedFor) {
    Bytes archive = rawArchive(
        {{"icons", {}, RawEntry::Kind::folder}, {"icons/a", pattern(40'000)}, {"manifest.json", bytesOf("{}")}});
    ASSERT_TRUE(zelmar::testing::archive_values::damageEntryChecksum(archive, "icons/a"));

    const auto reader = ZIP::EntryReader::open(archive);

    ASSERT_TRUE(reader) << reader.error().debugDescription();
    // The damaged entry is listed like the other one, since its data has not been looked at yet;
    // the folder is left out.
    EXPECT_EQ((*reader)->fileNames(), (std::vector<std::string>{"icons/a", "manifest.json"}));
    EXPECT_TRUE((*reader)->containsFile("icons/a"));
    EXPECT_FALSE((*reader)->containsFile("icons"));
    EXPECT_EQ((*reader)->extract("manifest.json"), bytesOf("{}"));
    // Four ways to fail with the same error: a wrong checksum, a folder, a name that is absent,
    // and a name in other letter case. Extraction wants the exact name, even though names
    // differing only in case count as a clash within an archive.
    for (const std::string_view name : {"icons/a", "icons", "missing", "MANIFEST.JSON"}) {
        const auto extracted = (*reader)->extract(name);
        ASSERT_FALSE(extracted) << name;
        EXPECT_EQ(extracted.error(), kInvalidArchive) << name;
    }
    EXPECT_EQ((*reader)->extract("manifest.json"), bytesOf("{}")) << "a failed entry leaves the others readable";
    // Reading the whole archive has to inflate each file, so the one damaged entry fails it all.
    const auto whole = ZIP::readEntries(archive);
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error(), kInvalidArchive);
}

TEST(PaletteTemplateZIP, DamagedBytesFailCleanly) {
    const auto archive = rawArchive({{"manifest.json", pattern(50'000)}, {"icons/a", pattern(50'000)}});
    const auto empty = ZIP::readEntries(Bytes{});
    ASSERT_FALSE(empty);
    // No bytes at all give the invalid archive error, while text that is no archive gives the
    // library's own error, as the next test shows.
    EXPECT_EQ(empty.error(), kInvalidArchive);

    // Losing the second half, or just the last ten bytes, damages the end record, from which the
    // reading of a ZIP starts. Only the failure is required here, not a particular error.
    const std::vector<Bytes> damaged = {
        bytesOf("not a zip archive at all"),
        Bytes(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(archive.size() / 2)),
        Bytes(archive.begin(), archive.end() - 10),
    };
    for (const auto& bytes : damaged) {
        const auto read = ZIP::readEntries(bytes);
        EXPECT_FALSE(read) << bytes.size();
    }
}

TEST(PaletteTemplateZIP, TheLibraryFailureOfUnreadableBytesIsPassedOn) {
    const auto read = ZIP::readEntries(bytesOf("not a zip archive at all"));
    ASSERT_FALSE(read);
    // The domain and code must survive, because the document tests rely on this cause being kept
    // when they expect the sentence about a file that is no palettes file.
    EXPECT_EQ(read.error().domain, ZIP::kZipErrorDomain);
    EXPECT_EQ(read.error().code, ZIP_ER_NOZIP);
}

// Runs both operations inside a task, so that there is something to cancel. The archive and the
// entries are taken by value since the body runs after spawn has returned; outcomes is a plain
// pointer and must outlive the task. The results are reduced to success or error so that both fit
// one list.
Task<void> readAndWrite(Bytes archive, ZIP::Entries entries, std::vector<Expected<void, Error>>* outcomes) {
    const auto read = ZIP::readEntries(archive);
    outcomes->push_back(read ? Expected<void, Error>() : unexpected(read.error()));
    const auto written = ZIP::makeArchiveData(entries);
    outcomes->push_back(written ? Expected<void, Error>() : unexpected(written.error()));
    co_return;
}

TEST(PaletteTemplateZIP, ACancelledTaskStopsReadingAndWriting) {
    const ZIP::Entries entries{{"a", pattern(100)}};
    const auto archive = ZIP::makeArchiveData(entries);
    ASSERT_TRUE(archive);

    ManualExecutor executor;
    std::vector<Expected<void, Error>> outcomes;
    auto handle = spawn(executor, readAndWrite(*archive, entries, &outcomes));
    // Cancelled before its first turn, yet the body still has to run: two outcomes are expected
    // below. The cancellation must be noticed by the reading and the writing themselves.
    handle.cancel();
    executor.runUntilIdle();

    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), Error::cancelled());
    }
}

TEST(PaletteTemplateZIP, TheFileFormatLimitsHoldAtTheirEdges) {
    ZIP::Entries many;
    // 20,000 entries are exactly the default count and must pass both writing and reading; one
    // more is refused. The entries are empty, so no size limit gets in the way.
    for (int index = 0; index < 20'000; ++index) {
        many.emplace("icons/" + std::to_string(index), Bytes{});
    }
    const auto archive = ZIP::makeArchiveData(many);
    ASSERT_TRUE(archive);
    const auto read = ZIP::readEntries(*archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 20'000u);

    many.emplace("icons/20000", Bytes{});
    const auto tooMany = ZIP::makeArchiveData(many);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error(), kArchiveTooLarge);

    // Exactly 16 MiB, the largest manifest that is accepted. The copy with one byte more is built
    // with rawArchive, so that here it is the reader that must refuse it.
    const Bytes manifest(16 * 1024 * 1024, 'x');
    EXPECT_TRUE(ZIP::makeArchiveData({{"manifest.json", manifest}}));
    Bytes overManifest = manifest;
    overManifest.push_back('x');
    const auto refused = ZIP::readEntries(rawArchive({{"manifest.json", overManifest}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kArchiveTooLarge);
}

} // namespace
} // namespace zelmar
