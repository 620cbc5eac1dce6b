#pragma once

// The folder icon metadata reader over a host's files and attributes, with its own error log, as
// the icon sources' tests read folders on the simulated disk.

#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "platform/host.h"

#include <memory>

namespace zelmar::test_support {

inline std::unique_ptr<FolderIconMetadataReader> folderMetadataReader(const platform::Host& host) {
    return std::make_unique<FolderIconMetadataReader>(
        host.extendedAttributes, host.fileMetadata, host.fileSystem,
        std::make_shared<FolderIconMetadataErrorLog>(
            FolderIconMetadataErrorLog::readModificationDates(host.fileSystem)));
}

} // namespace zelmar::test_support
