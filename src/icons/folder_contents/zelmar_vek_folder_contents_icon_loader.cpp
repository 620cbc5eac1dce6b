#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/async/cancellation.h"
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
    std::int64_t label = hints.labelNumber.value_or(0);
    if (!hints.labelNumber && hints.mayHaveExtendedAttributes != false) {
        Expected<std::optional<FinderInfo>, Error> info = metadata_->readFinderInfo(file->url);
        label = info && *info ? (*info)->labelNumber : 0;
    }
    if (const std::optional<FolderLabelColor> color = folderLabelForFinderNumber(label)) {
        if (std::optional<Image> tinted =
                recolorFolderArtwork(result->image, finderLabelColor(*color), pixelDimension)) {
            result->image = std::move(*tinted);
            result->preparedLargestImage.reset();
            result->renderingKey = "#nativeIcon:" + Uuid::random().uuidString();
        }
    }
    co_return result;
}

} // namespace zelmar
