/*
 * Turns QuickLook's callback-style generation into a task that can be awaited and cancelled. The
 * issuing coroutine and the cancellation handler share one record, guarded by a mutex, that holds
 * the request identifier and a cancelled flag. Either side may get there first, and the one that
 * comes second finds what the other left and cancels the request.
 */
#include "icons/sources/folders/quick_look_thumbnails.h"

#include "foundation/async/cancellation_handler.h"
#include "foundation/async/continuation.h"

#include <algorithm>
#include <mutex>

namespace zelmar {

namespace {

// The request in flight, shared between the issuing task and its cancellation handler.
struct PendingThumbnail {
    std::mutex mutex;
    std::optional<platform::QuickLook::RequestID> id;
    bool cancelled = false;
};

Task<Expected<ImageRepresentation, Error>> awaitThumbnail(std::shared_ptr<platform::QuickLook> quickLook,
                                                          platform::ThumbnailRequest request,
                                                          std::shared_ptr<PendingThumbnail> pending) {
    const auto issue = [&](Continuation<Expected<ImageRepresentation, Error>> continuation) {
        const platform::QuickLook::RequestID id = quickLook->generateBestRepresentation(
            request, [continuation](std::optional<ImageRepresentation> bitmap, std::optional<Error> error) mutable {
                // A bitmap wins even when an error comes with it.
                if (bitmap) {
                    continuation.resume(std::move(*bitmap));
                } else {
                    // The continuation has to be resumed on this path too, or the awaiting task
                    // would hang, so an answer without bitmap or error becomes generationFailed.
                    continuation.resume(unexpected(error.value_or(
                        platform::quickLookError(platform::QuickLookError::generationFailed,
                                                 "QuickLook answered neither a thumbnail nor an error."))));
                }
            });
        bool cancelled = false;
        {
            // Cancellation can arrive before the identifier is stored, when the handler has
            // nothing to cancel. Storing the identifier and reading the flag under one lock leaves
            // no gap: the handler sees the identifier, or this side sees the flag.
            const std::lock_guard lock(pending->mutex);
            pending->id = id;
            cancelled = pending->cancelled;
        }
        if (cancelled) {
            quickLook->cancel(id);
        }
    };
    co_return co_await withCheckedContinuation<Expected<ImageRepresentation, Error>>(issue);
}

} // namespace

platform::ThumbnailRequest folderIconThumbnailRequest(const Url& url, std::int64_t pixelDimension) {
    // Zero and negative dimensions ask for one point. At scale 1 points equal pixels, so 64 asks
    // for 64 by 64 pixels.
    const double points = static_cast<double>(std::max<std::int64_t>(pixelDimension, 1));
    return platform::ThumbnailRequest{.url = url,
                                      .size = {points, points},
                                      .scale = 1,
                                      .representationTypes =
                                          static_cast<std::uint32_t>(platform::ThumbnailRepresentation::icon),
                                      .iconMode = true};
}

Task<Expected<ImageRepresentation, Error>> generateThumbnail(std::shared_ptr<platform::QuickLook> quickLook,
                                                             platform::ThumbnailRequest request) {
    auto pending = std::make_shared<PendingThumbnail>();
    const auto onCancel = [quickLook, pending] {
        std::optional<platform::QuickLook::RequestID> id;
        {
            const std::lock_guard lock(pending->mutex);
            pending->cancelled = true;
            id = pending->id;
        }
        // Without an identifier the request is still being issued, and the issuing side cancels it
        // on seeing the flag.
        if (id) {
            quickLook->cancel(*id);
        }
    };
    co_return co_await withCancellationHandler(awaitThumbnail(quickLook, std::move(request), pending), onCancel);
}

} // namespace zelmar
