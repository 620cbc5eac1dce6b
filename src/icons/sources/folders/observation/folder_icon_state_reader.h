#pragma once

// What the observed folder icon provider knows of a folder, and how it reads it away from the main
// thread.
//
// - FolderIconSnapshot: the item's metadata, whether the folder shows any visible entry (absent
//   when never probed) and the Finder tags of an iCloud folder (absent for other items).
// - FolderIconStateRead: one read of a folder; the provider gets a read operation as a replaceable
//   function, the default being FolderIconStateReader's.
// - FolderIconStateReader::read queues the read on the state queue (two at a time for the whole
//   program) and answers its operation at once. Metadata is read again for a `metadata` change or
//   a first read; visible contents are probed only for a plain folder without a pasted custom
//   image and only for a `contents` change; everything else is carried over from the previous
//   snapshot. Tags are read with the metadata, for plain folders without a pasted image that are
//   iCloud items. The completion runs on the main executor, at most once, and never for a read
//   cancelled before it ran.

#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/folders/observation/folder_icon_change.h"
#include "icons/sources/tags/icloud_folder_labels.h"

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

struct FolderIconSnapshot {
    FolderIconMetadata metadata;
    std::optional<bool> hasVisibleContents;
    std::optional<ZelmarVekICloudFolderLabels::Tags> iCloudTags;
    bool operator==(const FolderIconSnapshot&) const = default;
};

// A started read; cancelling it before it runs keeps its completion from ever being called.
using FolderIconStateRead = CancellationFlag;

using FolderIconStateResult = Expected<FolderIconSnapshot, FolderIconMetadataError>;
using FolderIconStateReadOperation = std::function<std::shared_ptr<FolderIconStateRead>(
    const Url& url, const std::optional<FolderIconSnapshot>& previous, FolderIconChange changes,
    std::function<void(FolderIconStateResult)> completion)>;

// How a read learns an item's iCloud tags; without the operations no item has any. Safe from any
// thread.
struct ICloudTagReading {
    ZelmarVekICloudFolderLabels::ICloudItemCheck isICloudItem;
    ZelmarVekICloudFolderLabels::TagsProvider readTags;
};

class FolderIconStateReader {
public:
    // The queue and the main executor outlive every read.
    FolderIconStateReader(std::shared_ptr<const FolderIconMetadataReader> metadata,
                          std::shared_ptr<const platform::FileSystem> files, Executor& stateQueue, Executor& main,
                          ICloudTagReading tags = {});

    std::shared_ptr<FolderIconStateRead> read(const Url& url, const std::optional<FolderIconSnapshot>& previous,
                                              FolderIconChange changes,
                                              std::function<void(FolderIconStateResult)> completion) const;
    FolderIconStateReadOperation operation() const;

    // Whether the folder has a visible (not dot-named) entry. Links are resolved first.
    static Expected<bool, Error> hasVisibleContents(const Url& url, const platform::FileSystem& files);
    // The state as a read on the state queue finds it.
    static FolderIconStateResult readState(const FolderIconMetadataReader& metadata, const platform::FileSystem& files,
                                           const Url& url, const std::optional<FolderIconSnapshot>& previous,
                                           FolderIconChange changes, const ICloudTagReading& tags = {});

private:
    std::shared_ptr<const FolderIconMetadataReader> metadata_;
    std::shared_ptr<const platform::FileSystem> files_;
    ICloudTagReading tags_;
    Executor& stateQueue_;
    Executor& main_;
};

} // namespace zelmar
