#pragma once

// QuickLookFolderContentsIconLoader: the folder rows of the folder-contents popup drawn by
// QuickLook. A `file` request for a folder (metadata `folder` or `prepared`) is asked of QuickLook
// as an icon at the row's exact pixel size, under security-scoped access to the request's access
// URL while it runs; the bitmap is turned into an image on the work queue and finished there by
// `transform` (the folder's label tint). Every other row, and every QuickLook failure (logged
// "Could not generate folder contents icon for %{public}s at %{public}ld pixels: %{public}s"),
// is answered by `fallback`; the plain and preference loads go to `fallback` unchanged.
//
// Cancellation at any point answers none, with no log line and no fallback; once QuickLook made a
// bitmap, the load always answers an image (with a fresh rendering key). The decision and the
// access run on the main executor; callers may be on any executor and are resumed on theirs. The
// loader keeps no state between loads; both executors outlive every load.

#include "icons/cache/native/native_icon_loading.h"
#include "icons/sources/folders/quick_look_thumbnails.h"

#include <functional>
#include <memory>

namespace zelmar {

class QuickLookFolderContentsIconLoader final : public NativeIconLoading {
public:
    using Transform = WorkspaceNativeIconLoader::FolderIconTransform;
    using Generate = std::function<Task<Expected<ImageRepresentation, Error>>(platform::ThumbnailRequest)>;

    struct Services {
        std::shared_ptr<NativeIconLoading> fallback;
        SecurityScopedResourceAccess resourceAccess;
        Transform transform;
        Generate generate;
        Executor* main = nullptr;
        Executor* workQueue = nullptr;
    };

    explicit QuickLookFolderContentsIconLoader(Services services) : services_(std::move(services)) {}

    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   bool prefersLargestRepresentation) override;
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   FolderContentsIconMetadata metadata) override;

    // QuickLook's thumbnails as `generate` asks for them.
    static Generate generateWith(std::shared_ptr<platform::QuickLook> quickLook);

private:
    Services services_;
};

} // namespace zelmar
