#pragma once

// The default folder loader: the immediate children of a folder as the file system lists them,
// hidden ("."-prefixed) names left out, read on a worker queue. An entry's name is the file's name
// as shown (displayedName); its URL keeps the name as it is. An entry whose metadata cannot be
// read is skipped with one "items" error line; a folder that cannot be listed fails the read.
// Symbolic links are followed, as the Finder shows what they point at.

#include "foundation/async/executors/executor.h"
#include "items/folder_contents/folder_contents_session.h"
#include "platform/files/file_system.h"

namespace zelmar {

// `fileSystem` and `worker` must outlive every read.
FolderContentsLoader folderContentsReader(const platform::FileSystem& fileSystem, Executor& worker);

} // namespace zelmar
