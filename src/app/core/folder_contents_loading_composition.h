#pragma once

// The loader the folder-contents popups read with: the merged reader over the host's files, kinds
// described by the MIME database, the merge rules of the bundle's "FolderContentsMerges.plist", and
// the host's file events watching the folder shown.

#include "items/folder_contents/folder_contents_session.h"
#include "platform/host.h"

namespace zelmar {

// `worker` must outlive every read, `main` every watch.
FolderContentsLoader makeFolderContentsLoader(const platform::Host& host, const Clock& clock, Executor& worker,
                                              Executor& main);

} // namespace zelmar
