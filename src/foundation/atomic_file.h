#pragma once

// Whole-file reads and crash-safe whole-file writes.
//
// `writeFileAtomically` never leaves a half-written target: it writes a temporary file in the
// target's folder, flushes it to disk (fsync), renames it over the target and then flushes the
// folder, so after a crash the path holds either the old or the new contents. On any failure the
// temporary file is removed and the target is untouched. A target that is a symbolic link is
// written through (its final target is replaced, the link stays). The new file gets the
// existing file's permission bits, or 0644 for a new file.
//
// Errors are zelmar::Error values of the POSIX domain carrying errno and the path involved.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

namespace zelmar {

struct AtomicWriteOptions {
    // Called after the temporary file is written and flushed, just before the rename. Tests use
    // it to stop the write at its most delicate moment; production code leaves it empty.
    std::function<void(const std::filesystem::path& temporaryFile)> willRename;
};

Expected<Bytes, Error> readFile(const std::filesystem::path& path);

Expected<void, Error> writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> contents,
                                          const AtomicWriteOptions& options = {});

} // namespace zelmar
