#pragma once

// ZelmarVekFolderContentsIconLoader: draws the icons of folder-contents rows. Every entry gets the
// icon the native loader reads for it; a folder entry is then tinted with its Finder label: the
// label the listing knew, else the one read from the folder's Finder information on the work queue
// (an entry the listing knew to carry no attributes is not read). A label that cannot be read
// leaves the folder untinted. Safe to call from any thread; the result resumes the caller.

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
