#pragma once

// The loader the folder-contents popups read with: the merged reader over the host's files, kinds
// described by the MIME database, the merge rules of the bundle's "FolderContentsMerges.plist".

#include "items/folder_contents/folder_contents_session.h"
#include "platform/host.h"

namespace zelmar {

// `worker` must outlive every read.
FolderContentsLoader makeFolderContentsLoader(const platform::Host& host, const Clock& clock, Executor& worker);

} // namespace zelmar
