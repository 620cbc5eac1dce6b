/*
 * Renders palette folders through the system's icon frameworks and hands whatever they cannot draw
 * to a fallback renderer. A request is first checked for reasons to skip the frameworks; otherwise
 * its label, type and contents go into a configuration for the loader. One handle stands for the
 * request throughout, holding first the native request and then, after a failure, the fallback's,
 * so the caller can cancel at either stage.
 */
#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

// A fallback that is not there: the owner keeps what it shows.
class UnrenderedRequest final : public FolderIconRenderingRequest {
public:
    // The completion has already been posted with none, so there is nothing left to stop.
    void cancel() override {}
};

void logNativeArtworkUnavailable(const FolderIconRequest& request) {
    Loggers::items.error("Native folder artwork is unavailable for %{public}s, requesting public artwork",
                         request.path);
}

} // namespace

// The native request is not stopped here: its completion reads the flag when the answer arrives
// and then brings none. A fallback exists only after the hand-over and is cancelled directly.
void ZelmarVekObservedFolderIconRenderer::Request::cancel() {
    canceled = true;
    if (fallback) {
        fallback->cancel();
    }
}

std::shared_ptr<ZelmarVekObservedFolderIconRenderer>
ZelmarVekObservedFolderIconRenderer::create(std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> loader,
                                            std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels,
                                            std::shared_ptr<FolderIconRendering> fallback, Executor& main) {
    std::shared_ptr<ZelmarVekObservedFolderIconRenderer> renderer(
        new ZelmarVekObservedFolderIconRenderer(std::move(loader), std::move(iCloudLabels), std::move(fallback), main));
    if (renderer->iCloudLabels_) {
        // The renderer owns the labels object that stores this callback, so a strong reference
        // would keep both alive forever.
        const std::weak_ptr<ZelmarVekObservedFolderIconRenderer> weak = renderer;
        renderer->iCloudLabels_->didChange = [weak](const std::set<std::string>& paths) {
            const std::shared_ptr<ZelmarVekObservedFolderIconRenderer> alive = weak.lock();
            // Looked up at each change, so the owner may set the callback after creation.
            if (alive && alive->appearanceDidChange) {
                alive->appearanceDidChange(paths);
            }
        };
    }
    return renderer;
}

void ZelmarVekObservedFolderIconRenderer::retainFolders(const std::set<std::string>& paths) {
    if (iCloudLabels_) {
        iCloudLabels_->retainFolders(paths);
    }
    if (fallback_) {
        fallback_->retainFolders(paths);
    }
}

std::shared_ptr<FolderIconRenderingRequest>
ZelmarVekObservedFolderIconRenderer::renderFallback(const FolderIconRequest& request,
                                                    const FolderIconSnapshot& snapshot, std::int64_t pixelDimension,
                                                    Completion completion) {
    if (fallback_) {
        return fallback_->render(request, snapshot, pixelDimension, std::move(completion));
    }
    // Posted instead of called, so that the caller has its request handle before the completion
    // runs.
    main_.post([completion = std::move(completion)] { completion(std::nullopt); });
    return std::make_shared<UnrenderedRequest>();
}

std::shared_ptr<FolderIconRenderingRequest>
ZelmarVekObservedFolderIconRenderer::render(const FolderIconRequest& request, const FolderIconSnapshot& snapshot,
                                            std::int64_t pixelDimension, Completion completion) {
    const FolderIconMetadata& metadata = snapshot.metadata;
    if (!loader_ || !metadata.isPlainFolder() || metadata.hasCustomIconImage()) {
        return renderFallback(request, snapshot, pixelDimension, std::move(completion));
    }
    // A forced style decides the look by itself; only the automatic style depends on the snapshot,
    // whose value is missing when the contents were not probed.
    const std::optional<bool> visibleContents = request.style == FolderIconStyle::empty  ? std::optional(false)
                                                : request.style == FolderIconStyle::full ? std::optional(true)
                                                                                         : snapshot.hasVisibleContents;
    if (!visibleContents) {
        return renderFallback(request, snapshot, pixelDimension, std::move(completion));
    }
    // Has to come before the label number is read below, so that the number reflects the tags of
    // this snapshot.
    if (iCloudLabels_) {
        (void)iCloudLabels_->applyLabel(metadata, request.folderURL, snapshot.iCloudTags);
    }
    auto handle = std::make_shared<Request>();
    const std::optional<std::int64_t> tagged =
        iCloudLabels_ ? iCloudLabels_->labelNumberForFolder(request.folderURL) : std::nullopt;
    // Set only for a forced style; an automatic one passes none.
    const std::optional<FolderIconMetadata> appearance =
        request.style == FolderIconStyle::automatic ? std::nullopt : std::optional(metadata);
    loader_->loadPrivateIconFrameworks();
    // The type is resolved from the standardized path alone, without the item's label or style. A
    // generic request skips the resolver.
    const std::string type =
        request.isGeneric ? std::string(rawValue(FolderIconType::generic))
                          : std::string(rawValue(loader_->folderIconTypeResolver().resolve(FolderIconRequest::forFolder(
                                standardizedPath(request.folderURL), std::nullopt, FolderIconStyle::automatic))));
    auto box = std::make_shared<ZelmarVekIconServicesFolderIconLoader::CompletionBox>();
    const auto side = static_cast<double>(pixelDimension);
    // The answer comes back on the main executor; the handle lives until then.
    box->completion = [weak = weak_from_this(), handle, request, snapshot, pixelDimension, side,
                       completion](std::optional<Image>, std::optional<Image> bitmap) mutable {
        // This closure holds the handle, so the handle lets go of the finished native request.
        handle->native.reset();
        // Checked before the bitmap: once cancelled, even artwork that did arrive is dropped.
        if (handle->canceled) {
            completion(std::nullopt);
        } else if (bitmap) {
            // The point size is set to the pixel dimension, so a 128 pixel request gives an image
            // of 128 by 128 points.
            completion(ProvidedFolderIcon{bitmap->withSize({side, side}), false});
        } else if (const std::shared_ptr<ZelmarVekObservedFolderIconRenderer> self = weak.lock()) {
            logNativeArtworkUnavailable(request);
            // Stored in the handle the caller already has, so a later cancel reaches the fallback.
            handle->fallback = self->renderFallback(request, snapshot, pixelDimension, std::move(completion));
        } else {
            completion(std::nullopt);
        }
    };
    handle->native =
        loader_->requestFolderImage(request.folderURL, type,
                                    loader_->makeFolderIconConfiguration(request.folderURL, request.customLabel, tagged,
                                                                         visibleContents, appearance),
                                    pixelDimension, box);
    if (!handle->native) {
        logNativeArtworkUnavailable(request);
        // Clearing the box ensures that the completion cannot run a second time beside the
        // fallback's answer, and releases the handle captured in it.
        box->completion = nullptr;
        handle->fallback = renderFallback(request, snapshot, pixelDimension, std::move(completion));
    }
    return handle;
}

} // namespace zelmar
