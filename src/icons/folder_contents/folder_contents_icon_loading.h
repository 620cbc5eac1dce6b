#pragma once

// What the folder-contents icon cache asks of the loader that draws its rows' icons.
//
// - FolderContentsIconLoading: a native icon loader that also draws folder entries with their
//   label, told whether folders may show their full look. `didChange` is called on the main thread
//   when icons it drew earlier would now look different. `setNeverShowFullFolder` and `didChange`
//   are main-thread only; loads resume their caller on its executor.

#include "icons/cache/native/native_icon_loading.h"
#include "icons/sources/folders/folder_contents_icon_metadata.h"

#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar {

class FolderContentsIconLoading : public NativeIconLoading {
public:
    std::function<void()> didChange;

    virtual void setNeverShowFullFolder(bool neverShowFullFolder) = 0;
    virtual Task<std::optional<NativeIconResult>> loadFolderContentsIcon(NativeIconRequest request, bool isFolder,
                                                                         FolderContentsAppearanceHints hints,
                                                                         std::int64_t pixelDimension) = 0;
};

// A row icon a loader drew itself: only the image, under a rendering key of its own.
inline NativeIconResult drawnFolderContentsIcon(Image image) {
    return NativeIconResult{std::move(image),
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            "#nativeIcon:" + Uuid::random().uuidString()};
}

} // namespace zelmar
