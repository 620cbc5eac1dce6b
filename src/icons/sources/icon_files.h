#pragma once

// Reading icon files that come from outside (application bundles, custom icon assets, system
// artwork): only a regular file is opened, judged from its status before it is opened, and only
// when it is at most `maxSize` bytes; the read itself checks the opened file again, so a FIFO, a
// device or a link to one swapped in meanwhile is refused as well. Safe from any thread.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "platform/files/file_system.h"

#include <cstddef>
#include <string>

namespace zelmar {

// The largest icon file read: far above any real icon, far below what would hurt.
inline constexpr std::size_t kLargestIconFile = 16 * 1024 * 1024;

// EINVAL for anything but a regular file (links followed), EFBIG beyond `maxSize`.
Expected<Bytes, Error> readIconFile(const platform::FileSystem& files, const std::string& path,
                                    std::size_t maxSize = kLargestIconFile);

} // namespace zelmar
