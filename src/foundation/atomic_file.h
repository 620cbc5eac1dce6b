#pragma once

// Whole-file reads and crash-safe whole-file writes.
//
// `writeFileAtomically` never leaves a half-written target: it writes a temporary file in the
// target's folder, flushes it to disk (fsync), renames it over the target and then flushes the
// folder, so after a crash the path holds either the old or the new contents. On any failure the
// temporary file is removed and the target is untouched. The temporary file is locked (flock) for
// as long as its write runs. A target that is a symbolic link is written through (its final target
// is replaced, the link stays). The new file gets the existing file's permission bits, or 0644 for a
// new file.
//
// `readFile` reads regular files only. It opens without waiting (a FIFO without a writer would
// block an ordinary open for ever) and checks the opened descriptor, so a path swapped after a
// check cannot slip a FIFO, device or socket past it; those are refused as damaged files (Cocoa
// fileReadCorruptFile), a folder with EISDIR. A file longer than `maxSize` is refused (Cocoa
// fileReadTooLarge) without reading more than one buffer past the limit, whatever size it claims.
//
// Other errors are zelmar::Error values of the POSIX domain carrying errno and the path involved.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

namespace zelmar {

struct AtomicWriteOptions {
    // Called after the temporary file is written and flushed, just before the rename. Tests use
    // it to stop the write at its most delicate moment; production code leaves it empty.
    std::function<void(const std::filesystem::path& temporaryFile)> willRename;
    // Asked just before the rename, for a write whose caller may stop waiting for it (a file system
    // that hangs): false leaves the target as it was and fails with ETIMEDOUT, so that a write its
    // caller was told had failed never replaces the file afterwards.
    std::function<bool()> stillWanted;
    // `none` skips both flushes, for files that mean nothing after a restart (a progress report
    // another process waits on): readers still never see one half written, but after a crash it may
    // hold its old contents or none.
    enum class Flush { toDisk, none };
    Flush flush = Flush::toDisk;
    // `replace` puts the new file in the link's place instead of writing through it, for files whose
    // folder others may write to (a link there must never redirect the write).
    enum class Links { writeThrough, replace };
    Links links = Links::writeThrough;
};

Expected<Bytes, Error> readFile(const std::filesystem::path& path,
                                std::size_t maxSize = std::numeric_limits<std::size_t>::max());

// A file's contents read by `readFileContents`, for reading once and dropping. Move-only.
class FileContents {
public:
    // From this size on, the contents are read into fresh pages of their own (faulted in large
    // units, returned to the system whole when dropped) instead of the heap.
    static constexpr std::uintmax_t kLargeFileSize = std::uintmax_t{1} << 20;

    FileContents();
    FileContents(FileContents&&) noexcept;
    FileContents& operator=(FileContents&&) noexcept;
    ~FileContents();

    std::span<const std::uint8_t> bytes() const;

private:
    friend Expected<FileContents, Error> readFileContents(const std::filesystem::path& path, std::size_t maxSize);
    struct Storage;
    std::unique_ptr<Storage> storage_;
};

// `readFile`, with the same checks and errors, into a buffer suited to large files.
Expected<FileContents, Error> readFileContents(const std::filesystem::path& path,
                                               std::size_t maxSize = std::numeric_limits<std::size_t>::max());

Expected<void, Error> writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> contents,
                                          const AtomicWriteOptions& options = {});

// Removes the temporary files that writes of `path` left behind when they were killed before their
// rename (".<name>.XXXXXX" beside the target). A temporary file whose writer is still running, in
// this process or another, is locked and kept. Answers the files removed; what cannot be inspected
// or removed is left alone.
std::vector<std::filesystem::path> removeStaleTemporaryFiles(const std::filesystem::path& path);

} // namespace zelmar
