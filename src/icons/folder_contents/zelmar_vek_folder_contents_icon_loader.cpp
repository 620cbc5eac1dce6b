#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"

namespace zelmar {

Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadIcon(NativeIconRequest request,
                                                                                  std::int64_t pixelDimension,
                                                                                  bool prefersLargestRepresentation) {
    co_return co_await fallback_->loadIcon(std::move(request), pixelDimension, prefersLargestRepresentation);
}

Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadFolderContentsIcon(
    NativeIconRequest request, bool isFolder, FolderContentsAppearanceHints hints, std::int64_t pixelDimension) {
    std::optional<NativeIconResult> result = co_await fallback_->loadIcon(request, pixelDimension, false);
    const NativeIconRequest::File* file = request.asFile();
    if (!result || !isFolder || file == nullptr || currentTaskIsCancelled()) {
        co_return result;
    }
    co_await resumeOn(workQueue_);
    const std::string path = file->url.path();
    Expected<FolderContentsFolderAppearance, FolderIconMetadataError> appearance =
        readFolderContentsFolderAppearance(file->url, hints, false, *metadata_);
    if (!appearance) {
        if (appearance.error().shouldLog) {
            Loggers::items.error("Could not read folder contents icon metadata for %{public}s: %{public}s", path,
                                 appearance.error().description());
        }
        co_return result;
    }
    FolderContentsDecoration decoration;
    decoration.genericArtwork = genericArtwork_ ? genericArtwork_(pixelDimension) : std::nullopt;
    decoration.defaultSymbolColor = folderSymbolColor(std::nullopt);
    decoration.symbolImage = symbolImage_;
    Image decorated = decorateFolderContentsIcon(result->image, path, pixelDimension, *appearance, decoration);
    if (!decorated.isSameImage(result->image)) {
        result->image = std::move(decorated);
        result->preparedLargestImage.reset();
        result->renderingKey = "#nativeIcon:" + Uuid::random().uuidString();
    }
    co_return result;
}

} // namespace zelmar
