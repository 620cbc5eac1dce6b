#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadIcon(NativeIconRequest request,
                                                                                  std::int64_t pixelDimension,
                                                                                  bool prefersLargestRepresentation) {
    co_return co_await fallback_->loadIcon(std::move(request), pixelDimension, prefersLargestRepresentation);
}

Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadFolderContentsIcon(
    NativeIconRequest request, bool isFolder, FolderContentsAppearanceHints hints, std::int64_t pixelDimension) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (!isFolder) {
        co_return co_await fallback_->loadIcon(std::move(request), pixelDimension,
                                               FolderContentsIconMetadata::ordinary());
    }
    const NativeIconRequest::File* file = request.asFile();
    if (file == nullptr) {
        co_return co_await fallback_->loadIcon(std::move(request), pixelDimension,
                                               FolderContentsIconMetadata::folder(hints));
    }
    const Url url = file->url;
    co_await resumeOn(workQueue_);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    Expected<FolderContentsFolderAppearance, FolderIconMetadataError> appearance =
        readFolderContentsFolderAppearance(url, hints, false, *metadata_);
    if (!appearance) {
        if (appearance.error().shouldLog) {
            Loggers::items.error("Could not read folder contents icon configuration for %{public}s: %{public}s",
                                 url.path(), appearance.error().description());
        }
        co_return co_await fallback_->loadIcon(std::move(request), pixelDimension,
                                               FolderContentsIconMetadata::folder(hints));
    }
    co_return co_await fallback_->loadIcon(std::move(request), pixelDimension,
                                           FolderContentsIconMetadata::prepared(std::move(*appearance)));
}

} // namespace zelmar
