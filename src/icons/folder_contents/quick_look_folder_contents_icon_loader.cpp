/*
 * Folder icons are made from QuickLook thumbnails, with another loader behind them. The metadata
 * form of `loadIcon` enters `decideOnMain`, which sends ordinary and non-file requests to the
 * fallback and the rest to `loadThroughQuickLook`. That one generates on QuickLook's side, draws
 * on the work queue and returns to the main executor to finish. Each load works on its own copy of
 * the services, so it does not depend on the loader object staying alive.
 */
#include "icons/folder_contents/quick_look_folder_contents_icon_loader.h"

#include "icons/folder_contents/folder_contents_icon_loading.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

using Services = QuickLookFolderContentsIconLoader::Services;

std::optional<NativeIconResult> preparedIcon(const ImageRepresentation& bitmap, const Url& url,
                                             std::int64_t pixelDimension, const FolderContentsIconMetadata& metadata,
                                             const QuickLookFolderContentsIconLoader::Transform& transform) {
    // One point per pixel: a 40-pixel request gives a 40 by 40 point image. An empty `transform`
    // leaves the bitmap as it is.
    const double points = static_cast<double>(pixelDimension);
    Image image(Size{points, points}, {bitmap.withSize(Size{points, points})});
    if (transform) {
        image = transform(image, url, pixelDimension, metadata);
    }
    return drawnFolderContentsIcon(std::move(image));
}

Task<std::optional<NativeIconResult>> loadThroughQuickLook(Services services, NativeIconRequest request,
                                                           std::int64_t pixelDimension,
                                                           FolderContentsIconMetadata metadata) {
    // Refers into `request`, so `request` must not be moved from while `file` is in use. The
    // caller has checked that `asFile` is not null.
    const NativeIconRequest::File& file = *request.asFile();
    std::shared_ptr<SecurityScopedResourceAccessLease> lease;
    if (file.resourceAccessURL) {
        lease = SecurityScopedResourceAccessLease::make(services.resourceAccess, *file.resourceAccessURL);
    }
    Expected<ImageRepresentation, Error> bitmap =
        co_await services.generate(folderIconThumbnailRequest(file.url, pixelDimension));
    // `generate` may resume elsewhere; the error handling and the end of the lease belong on the
    // main executor.
    co_await resumeOn(*services.main);
    if (!bitmap) {
        if (currentTaskIsCancelled()) {
            if (lease) {
                lease->end();
            }
            co_return std::nullopt;
        }
        Loggers::items.error("Could not generate folder contents icon for %{public}s at %{public}ld pixels: %{public}s",
                             file.url.path(), static_cast<long>(pixelDimension), bitmap.error().debugDescription());
        // Our access ends before the fallback starts. The fallback receives the whole request,
        // access URL included, and can open access for itself.
        if (lease) {
            lease->end();
        }
        co_return co_await services.fallback->loadIcon(request, pixelDimension, metadata);
    }
    std::optional<NativeIconResult> result;
    if (!currentTaskIsCancelled()) {
        co_await resumeOn(*services.workQueue);
        // Work still queued when the load is cancelled is never started.
        if (!currentTaskIsCancelled()) {
            result = preparedIcon(*bitmap, file.url, pixelDimension, metadata, services.transform);
        }
        // Back to the main executor whether or not anything was drawn, so the lease ends there on
        // this path too.
        co_await resumeOn(*services.main);
    }
    if (lease) {
        lease->end();
    }
    // Checked once more, so a cancellation during the drawing discards the finished image.
    co_return currentTaskIsCancelled() ? std::nullopt : std::move(result);
}

Task<std::optional<NativeIconResult>> decideOnMain(Services services, NativeIconRequest request,
                                                   std::int64_t pixelDimension, FolderContentsIconMetadata metadata) {
    co_await resumeOn(*services.main);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    // Besides choosing the route, the `asFile` test is what makes the dereference in
    // `loadThroughQuickLook` valid.
    if (metadata.isOrdinary() || request.asFile() == nullptr) {
        co_return co_await services.fallback->loadIcon(std::move(request), pixelDimension, std::move(metadata));
    }
    co_return co_await loadThroughQuickLook(std::move(services), std::move(request), pixelDimension,
                                            std::move(metadata));
}

} // namespace

Task<std::optional<NativeIconResult>> QuickLookFolderContentsIconLoader::loadIcon(NativeIconRequest request,
                                                                                  std::int64_t pixelDimension,
                                                                                  bool prefersLargestRepresentation) {
    return services_.fallback->loadIcon(std::move(request), pixelDimension, prefersLargestRepresentation);
}

Task<std::optional<NativeIconResult>> QuickLookFolderContentsIconLoader::loadIcon(NativeIconRequest request,
                                                                                  std::int64_t pixelDimension,
                                                                                  FolderContentsIconMetadata metadata) {
    // Sizes below 1 become 1, for the fallback as well as for QuickLook; the other overload passes
    // its size on unchanged.
    return decideOnMain(services_, std::move(request), std::max<std::int64_t>(pixelDimension, 1), std::move(metadata));
}

QuickLookFolderContentsIconLoader::Generate
QuickLookFolderContentsIconLoader::generateWith(std::shared_ptr<platform::QuickLook> quickLook) {
    // The captured shared pointer keeps QuickLook alive as long as any copy of this function
    // exists, including those held by running loads.
    return [quickLook](platform::ThumbnailRequest request) { return generateThumbnail(quickLook, std::move(request)); };
}

} // namespace zelmar
