#pragma once

// ZelmarVekFolderContentsIconLoader: draws the icons of folder-contents rows through its fallback's
// folder-aware load. An entry that is not a folder is asked as `ordinary`; a folder's look
// (folder_contents_folder_appearance.h: its Finder label and symbol, as far as the listing's hints
// leave them unknown) is read on the work queue and handed on `prepared`, so that the fallback
// finishes the folder's icon with it; a look that cannot be read (logged "Could not read folder
// contents icon configuration for %{public}s: %{public}s" unless the error log says otherwise)
// hands the hints on instead. A cancelled load answers none. Safe to call from any thread; the
// result resumes the caller.

#include "icons/folder_contents/folder_contents_folder_appearance.h"
#include "icons/folder_contents/folder_contents_icon_loading.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include <atomic>
#include <memory>

namespace zelmar {

class ZelmarVekFolderContentsIconLoader final : public FolderContentsIconLoading {
public:
    // The executor outlives every load.
    ZelmarVekFolderContentsIconLoader(std::shared_ptr<NativeIconLoading> fallback,
                                      std::shared_ptr<const FolderIconMetadataReader> metadata, Executor& workQueue)
        : fallback_(std::move(fallback)), metadata_(std::move(metadata)), workQueue_(workQueue) {}

    using NativeIconLoading::loadIcon;
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   bool prefersLargestRepresentation) override;
    Task<std::optional<NativeIconResult>> loadFolderContentsIcon(NativeIconRequest request, bool isFolder,
                                                                 FolderContentsAppearanceHints hints,
                                                                 std::int64_t pixelDimension) override;
    void setNeverShowFullFolder(bool neverShowFullFolder) override { neverShowFullFolder_ = neverShowFullFolder; }
    bool neverShowFullFolder() const { return neverShowFullFolder_; }

private:
    std::shared_ptr<NativeIconLoading> fallback_;
    std::shared_ptr<const FolderIconMetadataReader> metadata_;
    Executor& workQueue_;
    std::atomic<bool> neverShowFullFolder_{false};
};

} // namespace zelmar
