#pragma once

// The default loader of folder-contents sessions: a folder read merged from its sources (the
// merge configuration of the application's resource, loaded once on first use) without the items
// the system hides. The read runs on the worker given, never on the caller's executor; its result
// is handed back to the awaiting task's executor, its batches are handed over on the worker as
// they are read. Sorts and searches run on the same worker, so it must run more than one job at a
// time for a sort to go on while a read does. The watch covers every source of the folder and calls back on
// the main executor.

#include <memory>
#include <optional>
#include <string>

#include "foundation/async/executors/executor.h"
#include "items/folder_contents/folder_contents_merge_configuration.h"
#include "items/folder_contents/folder_contents_session.h"
#include "items/folder_contents/folder_contents_visibility.h"
#include "items/folder_contents/folder_entry_reader.h"
#include "platform/files/file_events.h"

namespace zelmar {

struct FolderContentsLoading {
    FolderEntryReading reading;
    // The "FolderContentsMerges.plist" resource; none when the bundle has none.
    std::optional<std::string> mergeResourcePath;
    ZelmarVekFolderContentsVisibility::Marker hiddenMarker;
    // Must outlive every read.
    Executor* worker = nullptr;
    // Optional: without them the folder is not watched.
    platform::FileEvents* fileEvents = nullptr;
    Executor* mainExecutor = nullptr;
};

FolderContentsLoader folderContentsLoader(FolderContentsLoading loading);

} // namespace zelmar
