#pragma once

// The model's symbolic-link reads over the real disk, as the program makes them, for tests that
// resolve links of paths in their own folders.

#include "items/resolution/file_system_link_reads.h"
#include "platform/linux/linux_file_system.h"

#include <memory>

namespace zelmar::test_support {

inline std::shared_ptr<const SymbolicLinkReads> diskLinkReads() {
    static const auto reads =
        std::make_shared<const FileSystemLinkReads>(std::make_shared<platform::linux_host::LinuxFileSystem>());
    return reads;
}

} // namespace zelmar::test_support
