#pragma once

// ZelmarVekFolderContentsIconLoader: draws the icons of folder-contents rows. Every entry gets the
// icon the native loader reads for it; a folder entry is then decorated with its look
// (folder_contents_folder_appearance.h): its Finder label's tint and its Finder symbol, read on the
// work queue as far as the listing's hints leave them unknown. A look that cannot be read leaves
// the icon as it is. Safe to call from any thread; the result resumes the caller.

#include "icons/folder_contents/folder_contents_folder_appearance.h"
#include "icons/folder_contents/folder_contents_icon_loading.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include <atomic>
#include <memory>

namespace zelmar {

class ZelmarVekFolderContentsIconLoader final : public FolderContentsIconLoading {
public:
    // The executor outlives every load.
    // `genericArtwork` answers the plain folder's artwork at a pixel size; `symbolImage` may be
    // called from the work queue.
    ZelmarVekFolderContentsIconLoader(
        std::shared_ptr<NativeIconLoading> fallback, std::shared_ptr<const FolderIconMetadataReader> metadata,
        Executor& workQueue, std::function<std::optional<Image>(std::int64_t pixels)> genericArtwork = nullptr,
        std::function<std::optional<Image>(const std::string&, double, Color)> symbolImage = nullptr)
        : fallback_(std::move(fallback)), metadata_(std::move(metadata)), workQueue_(workQueue),
          genericArtwork_(std::move(genericArtwork)), symbolImage_(std::move(symbolImage)) {}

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
    std::function<std::optional<Image>(std::int64_t pixels)> genericArtwork_;
    std::function<std::optional<Image>(const std::string&, double, Color)> symbolImage_;
    std::atomic<bool> neverShowFullFolder_{false};
};

} // namespace zelmar
