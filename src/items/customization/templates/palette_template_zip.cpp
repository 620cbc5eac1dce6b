/*
 * Packs named byte blocks into a ZIP archive in memory and unpacks them again through libzip,
 * which is loaded on first use. Both directions hold names, sizes and entry counts to the Limits
 * passed in. Writing adds the entries to a libzip archive, closes it and reads the finished bytes
 * back from its source. Reading checks the end records first, then opens the archive and checks
 * its whole directory, and inflates entries only after that, one at a time by name. The entry
 * points test zipLibrary before anything else, because the helpers and the deleters call through
 * zip(), which needs a loaded library.
 */
#include "items/customization/templates/palette_template_zip.h"

#include "foundation/async/cancellation.h"
#include "foundation/relative_paths.h"
#include "foundation/text/text.h"
#include "items/customization/templates/palette_template_document_error.h"

#include "foundation/libraries/library_loading.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace zelmar::PaletteTemplateZIP {

namespace {

// libzip and the cryptography it links take milliseconds and more than a megabyte to map, and a
// run reads or writes a template file only when asked to: the library is loaded then.
// clang-format off
#define ZELMAR_ZIP_FUNCTIONS(each) \
    each(zip_close) \
    each(zip_discard) \
    each(zip_error_code_zip) \
    each(zip_error_fini) \
    each(zip_error_init) \
    each(zip_error_strerror) \
    each(zip_fclose) \
    each(zip_file_add) \
    each(zip_file_get_error) \
    each(zip_file_get_external_attributes) \
    each(zip_file_set_mtime) \
    each(zip_fopen_index) \
    each(zip_fread) \
    each(zip_get_error) \
    each(zip_get_num_entries) \
    each(zip_open_from_source) \
    each(zip_set_file_compression) \
    each(zip_source_buffer) \
    each(zip_source_buffer_create) \
    each(zip_source_close) \
    each(zip_source_error) \
    each(zip_source_free) \
    each(zip_source_keep) \
    each(zip_source_open) \
    each(zip_source_read) \
    each(zip_source_stat) \
    each(zip_stat_index) \
    each(zip_stat_init)
// clang-format on

struct ZipLibrary {
    // The one function list expands to these members and to the loader's entries below, so a
    // function added to it shows up in both.
    ZELMAR_ZIP_FUNCTIONS(ZELMAR_LIBRARY_FUNCTION_MEMBER)
};

#define ZELMAR_ZIP_ENTRY(name) ZELMAR_LIBRARY_FUNCTION_ENTRY(ZipLibrary, name)

// The load is tried once and its outcome kept for the rest of the run, so a failed load is not
// repeated. Initialising the static is thread-safe.
const ZipLibrary* zipLibrary() {
    static const std::optional<ZipLibrary> loaded =
        loadLibraryFunctions<ZipLibrary>(kZipLibrary, {ZELMAR_ZIP_FUNCTIONS(ZELMAR_ZIP_ENTRY)});
    return loaded ? &*loaded : nullptr;
}
#undef ZELMAR_ZIP_ENTRY
#undef ZELMAR_ZIP_FUNCTIONS

// Only reached once an entry point found the library loaded.
const ZipLibrary& zip() {
    return *zipLibrary();
}

// The ZIP_ER_INTERNAL code matters to the document layer: explainedContainerFailure passes it on
// unchanged instead of telling the user that the file is no palettes file.
Error libraryMissing() {
    return Error{std::string(kZipErrorDomain),
                 ZIP_ER_INTERNAL,
                 std::string(kZipLibrary) + " could not be loaded",
                 {},
                 {},
                 {},
                 {}};
}

// Discarding drops an archive without writing its changes, which suits every early return. After a
// successful zip_close the pointer must be released first, since closing has already freed the
// archive.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip().zip_discard(archive); }
};
// Gives back one reference; the source itself goes away when the last holder, which may be an
// archive, lets go.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip().zip_source_free(source); }
};
struct FileClose {
    void operator()(zip_file_t* file) const { zip().zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;
using Source = std::unique_ptr<zip_source_t, SourceFree>;
using File = std::unique_ptr<zip_file_t, FileClose>;

// One entry of an archive being read, as its directory describes it.
struct EntryRecord {
    zip_uint64_t index = 0;
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool isFolder = false;
};

Error archiveTooLarge() {
    return PaletteTemplateDocumentError::archiveTooLarge().toError();
}

Error invalidArchive() {
    return PaletteTemplateDocumentError::invalidArchive().toError();
}

Error zipError(zip_error_t* error) {
    return Error{
        std::string(kZipErrorDomain), zip().zip_error_code_zip(error), zip().zip_error_strerror(error), {}, {}, {}, {}};
}

// A failure reported in a zip_error_t of our own, which is released here.
Error takeZipError(zip_error_t& error) {
    // The message is copied before zip_error_fini, which may release the text that
    // zip_error_strerror returned.
    auto result = zipError(&error);
    zip().zip_error_fini(&error);
    return result;
}

bool exceedsSizeLimits(std::string_view name, std::uint64_t size, std::uint64_t totalBefore, const Limits& limits) {
    // The entry limit is tested first, so a huge declared size is refused before it is added to
    // the total. Values equal to a limit pass. The manifest has a further limit of its own.
    return size > limits.entryBytes || totalBefore + size > limits.totalBytes ||
           (name == kManifestEntryName && size > limits.manifestBytes);
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) {
        return false;
    }
    // For entries made on Unix the upper 16 bits hold the file mode. Attributes 0xA1FF0000 shift
    // down to 0xA1FF, whose type bits 0xA000 are S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The end records of the ZIP format, as far as the directory's size and entry count go.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kMaxCommentSize = 0xffff;

// Starts at the highest byte and shifts down to the lowest: the bytes 50 4B 05 06 become 0x06,
// 0x0605, 0x06054B and finally 0x06054B50. Nothing is checked here, so the caller makes sure that
// offset + width stays within the data.
std::uint64_t littleEndian(std::span<const std::uint8_t> data, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t index = width; index-- > 0;) {
        value = (value << 8) | data[offset + index];
    }
    return value;
}

struct DeclaredDirectory {
    std::uint64_t entryCount = 0;
    std::uint64_t size = 0;
};

// The directory that the end record at `at` declares, taken from the ZIP64 end record when a
// locator precedes it, as the library reads it. None when the library would refuse the record
// before reading any directory: a ZIP64 locator that leads nowhere, or entry counts that differ
// between this disk and the whole archive.
std::optional<DeclaredDirectory> declaredDirectory(std::span<const std::uint8_t> data, std::size_t at) {
    // The caller guarantees that a full end record of 22 bytes fits at this position, which covers
    // every fixed offset read from it.
    std::uint64_t entriesOnDisk = littleEndian(data, at + 8, 2);
    DeclaredDirectory declared{littleEndian(data, at + 10, 2), littleEndian(data, at + 12, 4)};
    if (at >= kZip64LocatorSize && littleEndian(data, at - kZip64LocatorSize, 4) == kZip64LocatorSignature) {
        const std::size_t locator = at - kZip64LocatorSize;
        const std::uint64_t record = littleEndian(data, locator + 8, 8);
        // The order of the tests matters. Ruling out a record behind the locator keeps the
        // unsigned subtraction from wrapping, and the 56-byte gap keeps the later reads inside the
        // data. With the locator at 1000, a record at 944 passes and one at 945 does not.
        if (record > locator || locator - record < kZip64EndRecordSize ||
            littleEndian(data, static_cast<std::size_t>(record), 4) != kZip64EndSignature) {
            return std::nullopt;
        }
        const auto offset = static_cast<std::size_t>(record);
        entriesOnDisk = littleEndian(data, offset + 24, 8);
        declared = DeclaredDirectory{littleEndian(data, offset + 32, 8), littleEndian(data, offset + 40, 8)};
    }
    if (entriesOnDisk != declared.entryCount) {
        return std::nullopt;
    }
    return declared;
}

// Whether any end record the library might use declares a directory over the limits. The
// library looks for one from the end of the archive back through the largest comment and takes
// the first it can read, so every candidate in that stretch is held to the limits.
bool declaresTooLargeDirectory(std::span<const std::uint8_t> data, const Limits& limits) {
    if (data.size() < kEndRecordSize) {
        return false;
    }
    const std::size_t last = data.size() - kEndRecordSize;
    // The stretch reaches back by the largest comment plus a locator, 65555 bytes, or to the start
    // of shorter data. For 70000 bytes, last is 69978 and first is 4423.
    const std::size_t first =
        last > kMaxCommentSize + kZip64LocatorSize ? last - kMaxCommentSize - kZip64LocatorSize : 0;
    // Comparing before decrementing visits last down to first, both included, and ends cleanly
    // when first is 0, where an unsigned index could not go below zero.
    for (std::size_t at = last + 1; at-- > first;) {
        if (littleEndian(data, at, 4) != kEndSignature) {
            continue;
        }
        const auto declared = declaredDirectory(data, at);
        // A candidate that declaredDirectory rejects is passed over, and the search goes on, since
        // an earlier record may still be the one used.
        if (declared && (declared->entryCount > limits.entryCount || declared->size > limits.directoryBytes)) {
            return true;
        }
    }
    return false;
}

// Reads the finished archive back out of its source, which must still be referenced after the
// archive was closed. The size has to be known up front because it fixes the buffer for the single
// read.
Expected<Bytes, Error> takeBytes(zip_source_t* source) {
    zip_stat_t stat;
    zip().zip_stat_init(&stat);
    if (zip().zip_source_stat(source, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        return unexpected(zipError(zip().zip_source_error(source)));
    }
    Bytes bytes(stat.size);
    // An archive closed without entries removes its data, and its source no longer opens.
    if (bytes.empty()) {
        return bytes;
    }
    if (zip().zip_source_open(source) < 0) {
        return unexpected(zipError(zip().zip_source_error(source)));
    }
    const auto read = zip().zip_source_read(source, bytes.data(), bytes.size());
    // Closed before the result is judged, so a short or failed read leaves no open source behind.
    zip().zip_source_close(source);
    if (read < 0 || static_cast<std::uint64_t>(read) != stat.size) {
        return unexpected(zipError(zip().zip_source_error(source)));
    }
    return bytes;
}

Expected<void, Error> addEntry(zip_t* archive, const std::string& name, const Bytes& bytes, std::time_t now) {
    // The final 0 tells libzip not to take over the buffer, and it makes no copy. The bytes must
    // therefore stay alive and unchanged until the archive is closed, because they are read and
    // compressed only then.
    zip_source_t* data = zip().zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (data == nullptr) {
        return unexpected(zipError(zip().zip_get_error(archive)));
    }
    const auto index = zip().zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful zip_file_add hands the source to the archive; after a failure it is still
        // ours and has to be freed here.
        zip().zip_source_free(data);
        return unexpected(zipError(zip().zip_get_error(archive)));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip().zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 0) < 0 ||
        zip().zip_file_set_mtime(archive, entry, now, 0) < 0) {
        return unexpected(zipError(zip().zip_get_error(archive)));
    }
    return {};
}

// The directory's records of every entry, checked against the name rules and the limits before
// anything is inflated.
Expected<std::vector<EntryRecord>, Error> readDirectory(zip_t* archive, const Limits& limits) {
    // Records keep directory order and include folders, so folders count towards the entry limit
    // too.
    std::vector<EntryRecord> records;
    std::map<std::string, bool, std::less<>> foldedNames; // folded name → is a folder
    std::uint64_t total = 0;
    const auto count = zip().zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        zip_stat_t stat;
        if (zip().zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) < 0) {
            return unexpected(zipError(zip().zip_get_error(archive)));
        }
        if ((stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC)) !=
            (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC)) {
            return unexpected(invalidArchive());
        }
        EntryRecord record{static_cast<zip_uint64_t>(index), stat.name, stat.size, stat.crc, false};
        // The slash marks a folder and is removed, so "icons/" and a file "icons" fold to the same
        // name and collide as duplicates below.
        if (!record.name.empty() && record.name.back() == '/') {
            record.isFolder = true;
            record.name.pop_back();
        }
        if (isSymbolicLink(archive, record.index) || !isSafeRelativePath(record.name)) {
            return unexpected(invalidArchive());
        }
        auto foldedName = foldedRelativePath(record.name);
        if (foldedNames.contains(foldedName)) {
            return unexpected(invalidArchive());
        }
        // With a limit of three entries the fourth is refused here. The size is tested against the
        // total of the entries before this one, which grows only after the entry has passed.
        if (records.size() >= limits.entryCount || exceedsSizeLimits(record.name, record.size, total, limits)) {
            return unexpected(archiveTooLarge());
        }
        foldedNames.emplace(std::move(foldedName), record.isFolder);
        total += record.size;
        records.push_back(std::move(record));
    }
    // A second pass, because a file may be listed after the entries that lie beneath it. A file
    // "icons" next to "icons/a.png" is refused, while a folder "icons/" or no entry at all for
    // "icons" is accepted.
    for (const auto& [name, isFolder] : foldedNames) {
        const bool fileAbove = anyProperAncestor(name, [&](std::string_view ancestor) {
            const auto found = foldedNames.find(ancestor);
            return found != foldedNames.end() && !found->second;
        });
        if (fileAbove) {
            return unexpected(invalidArchive());
        }
    }
    return records;
}

// Inflates one file entry, never holding more than its declared size.
Expected<Bytes, Error> inflateEntry(zip_t* archive, const EntryRecord& record) {
    File file(zip().zip_fopen_index(archive, record.index, 0));
    if (!file) {
        return unexpected(zipError(zip().zip_get_error(archive)));
    }
    // Grows with the data that really arrives, so a large declared size alone allocates nothing.
    Bytes buffer;
    std::array<std::uint8_t, kChunkSize> chunk;
    auto crc = crc32(0, nullptr, 0);
    for (;;) {
        const auto read = zip().zip_fread(file.get(), chunk.data(), chunk.size());
        if (read < 0) {
            const int code = zip().zip_error_code_zip(zip().zip_file_get_error(file.get()));
            // The library's own checks of the checksum and the declared size.
            if (code == ZIP_ER_CRC || code == ZIP_ER_INCONS) {
                return unexpected(invalidArchive());
            }
            return unexpected(zipError(zip().zip_file_get_error(file.get())));
        }
        if (read == 0) {
            break;
        }
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        const auto length = static_cast<std::size_t>(read);
        // Tested before the chunk is appended: with 10 bytes declared, a first chunk of 12 is
        // refused while the buffer is still empty.
        if (buffer.size() + length > record.size) {
            return unexpected(invalidArchive());
        }
        crc = crc32(crc, chunk.data(), static_cast<uInt>(length));
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // The size comparison also catches data that ended early, which the test inside the loop
    // cannot see.
    if (crc != record.crc || buffer.size() != record.size) {
        return unexpected(invalidArchive());
    }
    return buffer;
}

} // namespace

// The entries are borrowed until the archive is closed, so the map must not change during the
// call. No partial archive is ever returned: each failure ends with an error, and the owners
// release what was built so far.
Expected<Bytes, Error> makeArchiveData(const Entries& entries, const Limits& limits) {
    if (!zipLibrary()) {
        return unexpected(libraryMissing());
    }
    if (entries.size() > limits.entryCount) {
        return unexpected(archiveTooLarge());
    }
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    // Looks at all names together, before libzip allocates anything; the loop below tests each
    // name once more by itself.
    if (!areSafeRelativePaths(names)) {
        return unexpected(invalidArchive());
    }
    zip_error_t error;
    zip().zip_error_init(&error);
    Source output(zip().zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!output) {
        return unexpected(takeZipError(error));
    }
    Archive archive(zip().zip_open_from_source(output.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        return unexpected(takeZipError(error));
    }
    // The archive owns a reference now; ours keeps the bytes readable after it is closed.
    zip().zip_source_keep(output.get());
    // Taken once, so all entries of an archive carry the same modification time.
    const auto now = std::time(nullptr);
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : entries) {
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        if (!isSafeRelativePath(name)) {
            return unexpected(invalidArchive());
        }
        if (exceedsSizeLimits(name, bytes.size(), total, limits)) {
            return unexpected(archiveTooLarge());
        }
        total += bytes.size();
        if (auto added = addEntry(archive.get(), name, bytes, now); !added) {
            return unexpected(added.error());
        }
    }
    // Compression happens in this call, and cancellation is not looked at until it returns. If it
    // fails, the archive still exists and its owner discards it.
    if (zip().zip_close(archive.get()) < 0) {
        return unexpected(zipError(zip().zip_get_error(archive.get())));
    }
    // A successful close has freed the archive, so the pointer is let go without running the
    // deleter, which would free it twice.
    archive.release();
    auto bytes = takeBytes(output.get());
    // The compressed size is known only now, so the archive limit cannot be tested earlier, unlike
    // the limits on entries and totals.
    if (bytes && (bytes->empty() || bytes->size() > limits.archiveBytes)) {
        return unexpected(archiveTooLarge());
    }
    return bytes;
}

struct EntryReader::State {
    Archive archive;
    // File entries by name; folders are checked with the directory and left out.
    std::map<std::string, EntryRecord, std::less<>> files;
};

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::~EntryReader() = default;

// The reader keeps working on the caller's bytes without copying them, so the data must outlive
// the returned reader and every extract call.
Expected<std::unique_ptr<EntryReader>, Error> EntryReader::open(std::span<const std::uint8_t> data,
                                                                const Limits& limits) {
    if (!zipLibrary()) {
        return unexpected(libraryMissing());
    }
    if (data.size() > limits.archiveBytes) {
        return unexpected(archiveTooLarge());
    }
    // The library would open no bytes as a new, empty archive; an empty file is no template file.
    if (data.empty()) {
        return unexpected(invalidArchive());
    }
    // Has to come before zip_open_from_source, which reads the directory while opening;
    // readDirectory would apply the entry limit only after that work was done.
    if (declaresTooLargeDirectory(data, limits)) {
        return unexpected(archiveTooLarge());
    }
    zip_error_t error;
    zip().zip_error_init(&error);
    Source input(zip().zip_source_buffer_create(data.data(), data.size(), 0, &error));
    if (!input) {
        return unexpected(takeZipError(error));
    }
    auto state = std::make_unique<State>();
    // Only a successful open takes over the source. On failure input still owns it and frees it on
    // return.
    state->archive.reset(zip().zip_open_from_source(input.get(), ZIP_RDONLY, &error));
    if (!state->archive) {
        return unexpected(takeZipError(error));
    }
    // The archive took our reference.
    input.release();
    // On an error here, state is destroyed and discards the archive, which also gives back the
    // source.
    auto records = readDirectory(state->archive.get(), limits);
    if (!records) {
        return unexpected(records.error());
    }
    for (auto& record : *records) {
        if (!record.isFolder) {
            // The key is a separate copy because the record, with its own name, is moved into the
            // map by the same call.
            std::string name = record.name;
            state->files.emplace(std::move(name), std::move(record));
        }
    }
    return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

// Names come in the sorted order of the map, not in the order of the archive.
std::vector<std::string> EntryReader::fileNames() const {
    std::vector<std::string> names;
    names.reserve(state_->files.size());
    for (const auto& entry : state_->files) {
        names.push_back(entry.first);
    }
    return names;
}

// Compares the exact spelling: folding serves only to find collisions, so "Icon.png" does not find
// "icon.png".
bool EntryReader::containsFile(std::string_view name) const {
    return state_->files.find(name) != state_->files.end();
}

// Inflates anew on each call and caches nothing, so a caller that needs the bytes twice should
// keep them.
Expected<Bytes, Error> EntryReader::extract(std::string_view name) const {
    const auto found = state_->files.find(name);
    if (found == state_->files.end()) {
        return unexpected(invalidArchive());
    }
    // Tested here as well because inflateEntry looks for cancellation only after a read that
    // returned data, which never happens for an empty entry.
    if (currentTaskIsCancelled()) {
        return unexpected(Error::cancelled());
    }
    return inflateEntry(state_->archive.get(), found->second);
}

// Holds all inflated files at once. Their sum stays within the total limit, because open checked
// the declared sizes and inflateEntry holds each file to its own. Folders do not appear in the
// result, and the first failing entry drops everything read before it.
Expected<Entries, Error> readEntries(std::span<const std::uint8_t> data, const Limits& limits) {
    auto reader = EntryReader::open(data, limits);
    if (!reader) {
        return unexpected(reader.error());
    }
    Entries entries;
    for (std::string& name : (*reader)->fileNames()) {
        auto bytes = (*reader)->extract(name);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        entries.emplace(std::move(name), std::move(*bytes));
    }
    return entries;
}

} // namespace zelmar::PaletteTemplateZIP
