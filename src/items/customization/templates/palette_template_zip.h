#pragma once

// PaletteTemplateZIP: the ZIP container beneath palette template files. It turns a map of entry
// names to bytes into ZIP bytes and back, entirely in memory, and guards both directions:
//
// - Entry names are relative paths with "/" between components. `isSafeRelativePath` refuses the
//   empty name, NUL, "\" and ":", empty components (a leading or trailing "/", "//") and the
//   components "." and "..", so no name can reach outside the folder it is later placed in.
//   `areSafeRelativePaths` also refuses two names whose folded forms (NFC, lower-cased) are equal
//   and a name that is a proper ancestor of another.
// - Limits, every one inclusive (a value equal to the limit is accepted): see Limits. The entry
//   count and the directory's size are read from the archive's end records (the ZIP64 ones
//   included) before the ZIP library opens it, since the library reads the whole directory as it
//   opens. Sizes are checked from the directory before anything is inflated, and each entry is
//   held to its declared size while it is extracted, so a hostile archive cannot make us hold more.
//   EntryReader inflates only the entries asked for, so neither can entries that nothing names.
// - The writer writes file entries only, in ascending name order, deflate-compressed and dated
//   with the time of writing; names come back from the reader exactly as written. The reader
//   accepts folder entries (not returned) and refuses symbolic links.
//
// Failures: PaletteTemplateDocumentError archiveTooLarge and invalidArchive (as zelmar::Error),
// the ZIP library's own failures (domain kZipErrorDomain), and the cancellation error when the
// calling task is cancelled (looked at before each entry and each extracted chunk). Nothing is
// logged. Synchronous; the free functions are stateless and safe from any thread.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/relative_paths.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::PaletteTemplateZIP {

inline constexpr std::string_view kZipErrorDomain = "ZelmarVek.ZIPArchiveError";
inline constexpr const char* kZipLibrary = "libzip.so.4";
inline constexpr std::string_view kManifestEntryName = "manifest.json";
inline constexpr std::size_t kChunkSize = 16 * 1024;

struct Limits {
    std::uint64_t archiveBytes = 1024ull * 1024 * 1024;
    // Every entry when reading, folders included; file entries when writing.
    std::uint64_t entryCount = 20'000;
    std::uint64_t entryBytes = 256ull * 1024 * 1024;
    std::uint64_t totalBytes = 1024ull * 1024 * 1024;
    // The exact name kManifestEntryName only.
    std::uint64_t manifestBytes = 16ull * 1024 * 1024;
    // The central directory as its end record declares it; reading only. Far above what the
    // entry count needs with the names the format writes.
    std::uint64_t directoryBytes = 16ull * 1024 * 1024;
};

// Entry name → uncompressed bytes, in ascending name order.
using Entries = std::map<std::string, Bytes>;

Expected<Bytes, Error> makeArchiveData(const Entries& entries, const Limits& limits = {});
// Every file entry, inflated: EntryReader::open, then `extract` of each.
Expected<Entries, Error> readEntries(std::span<const std::uint8_t> data, const Limits& limits = {});

// An archive opened for reading entry by entry, so that only the entries a reader asks for are
// ever inflated and held: an entry nothing names costs its directory record, never its bytes.
// `open` reads and checks the whole directory as `readEntries` does (names, links, limits) and
// inflates nothing; `extract` inflates one file entry, held to its declared size and checked
// against its checksum. The data must outlive the reader. One thread at a time.
class EntryReader {
public:
    static Expected<std::unique_ptr<EntryReader>, Error> open(std::span<const std::uint8_t> data,
                                                              const Limits& limits = {});
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // The names of the file entries, in ascending order.
    std::vector<std::string> fileNames() const;
    bool containsFile(std::string_view name) const;
    // The bytes of the file entry of exactly that name; invalidArchive when there is none.
    Expected<Bytes, Error> extract(std::string_view name) const;

private:
    struct State;
    explicit EntryReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

using zelmar::areSafeRelativePaths;
using zelmar::isSafeRelativePath;

} // namespace zelmar::PaletteTemplateZIP
