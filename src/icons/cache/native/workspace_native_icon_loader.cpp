/*
 * Answers native icon requests from the workspace icons and packs what it finds into a
 * NativeIconResult. Both of the workspace loader's loadIcon overloads lead to one coroutine, which
 * asks the application registry on the caller's thread, moves to the work queue, and then chooses
 * a source by the request's kind. Each icon found passes through a common step that sizes it and
 * settles its rendering key. An empty result covers a cancelled task, a source that was not found
 * and artwork that could not be sized.
 */
#include "icons/cache/native/native_icon_loading.h"

#include "foundation/async/cancellation.h"
#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"
#include "model/items/icon_image_helpers.h"

#include <chrono>
#include <sys/stat.h>

namespace zelmar {

namespace {

bool exists(const platform::FileSystem& files, const Url& url) {
    // Any stat error counts as absence, so a path that may not be looked up is passed over like a
    // missing one.
    return files.stat(url.path(), platform::StatLinks::follow).has_value();
}

// Takes the icon by value because its image may be replaced by the sized one. When the largest
// representation is preferred, the image stays as decoded and also becomes preparedLargestImage.
std::optional<NativeIconResult> prepared(WorkspaceIcon icon, std::int64_t pixelDimension, bool prefersLargest,
                                         std::optional<Url> bundleURL,
                                         std::optional<SquircleJailbreakCandidate> candidate) {
    if (!prefersLargest) {
        // Each smaller size the icon file has keeps its own drawing; the rest is drawn at the size asked.
        std::optional<Image> sized = makeIconImageWithPixelSizes(icon.image, pixelDimension);
        if (!sized) {
            Loggers::items.error("Could not prepare native icon artwork at %{public}ld pixels", pixelDimension);
            return std::nullopt;
        }
        icon.image = std::move(*sized);
    }
    // A key from shared artwork or a kept icon is carried over, so renderings made from it can be
    // reused; an icon without one, such as finished folder artwork, gets a fresh key here.
    NativeIconResult result{icon.image,
                            std::nullopt,
                            pixelDimension,
                            prefersLargest,
                            std::move(bundleURL),
                            std::move(candidate),
                            icon.renderingKey.value_or("#nativeIcon:" + Uuid::random().uuidString())};
    if (prefersLargest) {
        result.preparedLargestImage = result.image;
    }
    return result;
}

} // namespace

// The base version drops the metadata and loads as if none were given; a loader that can use it
// overrides this overload.
Task<std::optional<NativeIconResult>>
NativeIconLoading::loadIcon(NativeIconRequest request, std::int64_t pixelDimension, FolderContentsIconMetadata) {
    return loadIcon(std::move(request), pixelDimension, false);
}

Task<std::optional<NativeIconResult>> WorkspaceNativeIconLoader::loadIcon(NativeIconRequest request,
                                                                          std::int64_t pixelDimension,
                                                                          bool prefersLargestRepresentation) {
    // No metadata means that nothing is known about the folder's contents, which load treats
    // differently from metadata that says the folder is ordinary.
    return load(std::move(request), pixelDimension, prefersLargestRepresentation, std::nullopt);
}

Task<std::optional<NativeIconResult>> WorkspaceNativeIconLoader::loadIcon(NativeIconRequest request,
                                                                          std::int64_t pixelDimension,
                                                                          FolderContentsIconMetadata metadata) {
    return load(std::move(request), pixelDimension, false, std::move(metadata));
}

Task<std::optional<NativeIconResult>>
WorkspaceNativeIconLoader::load(NativeIconRequest request, std::int64_t pixelDimension,
                                bool prefersLargestRepresentation, std::optional<FolderContentsIconMetadata> metadata) {
    // Zero and negative sizes become 1. The decode size is also capped, which keeps the cast to
    // int in range, while sizing and the result go on using the uncapped `n`.
    const std::int64_t n = std::max<std::int64_t>(pixelDimension, 1);
    const int pixels = static_cast<int>(std::min<std::int64_t>(n, platform::kMaxIconSourcePixels));
    // The registry is asked on the caller's thread; only what touches the disk moves to the queue.
    std::optional<Url> registeredURL;
    if (const NativeIconRequest::Application* application = request.asApplication();
        application && application->bundleIdentifier && workspace) {
        registeredURL = workspace->urlForApplication(*application->bundleIdentifier);
    }
    co_await resumeOn(*workQueue);
    // Checked once, after the wait for the queue, so a request dropped while waiting costs no disk
    // reads.
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    const auto started = std::chrono::steady_clock::now();
    std::optional<NativeIconResult> result;
    const platform::FileSystem& files = *icons->fileSystem();
    if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
        const WorkspaceArtwork kind = generic->kind == NativeGenericIconKind::application
                                          ? WorkspaceArtwork::application
                                          : WorkspaceArtwork::document;
        if (std::optional<WorkspaceIcon> icon = icons->artwork(kind, pixels)) {
            result = prepared(std::move(*icon), n, prefersLargestRepresentation, std::nullopt, std::nullopt);
        }
    } else if (const NativeIconRequest::File* file = request.asFile()) {
        // Works on the locals by reference and leaves its answer in `result`, so that the same
        // code can run with or without resource access around it.
        const auto lookUp = [&] {
            // The mode is needed below, and a missing source gets its own log line. fileIcon looks
            // at the path again, so it can still come back empty if the item vanishes in between.
            const Expected<platform::FileStatus, Error> status =
                files.stat(file->url.path(), platform::StatLinks::follow);
            if (!status) {
                Loggers::items.notice("Native icon source does not exist or is inaccessible at %{public}s",
                                      file->url.path());
                return;
            }
            if (std::optional<WorkspaceIcon> icon = icons->fileIcon(file->url.path(), pixels)) {
                const bool isDirectory = S_ISDIR(status->mode);
                // The transform is skipped only when metadata is present and says ordinary; with
                // no metadata it has to look for itself. Application bundles are directories too,
                // so they also reach it.
                if (isDirectory && folderIconTransform && !(metadata && metadata->isOrdinary())) {
                    Image finished = folderIconTransform(icon->image, file->url, n, metadata);
                    // An unchanged image keeps the shared key. A changed one must lose it, or this
                    // folder's drawing would be cached for every folder that shows the plain
                    // artwork.
                    if (!finished.isSameImage(icon->image)) {
                        // Finished artwork is this folder's own, not the shared artwork's.
                        *icon = WorkspaceIcon{std::move(finished), std::nullopt};
                    }
                }
                std::optional<SquircleJailbreakCandidate> candidate;
                // The inspector sees the image after any folder transform, not the one first
                // decoded.
                if (applicationIconInspector && file->url.hasDirectoryPath()) {
                    candidate = applicationIconInspector->squircleJailbreakCandidate(file->url, icon->image);
                }
                result = prepared(std::move(*icon), n, prefersLargestRepresentation, std::nullopt, candidate);
            }
        };
        if (file->resourceAccessURL) {
            // The lookup has to run inside this call, since its stat and icon reads depend on the
            // access held for the URL.
            resourceAccess.whileAccessing(*file->resourceAccessURL, lookUp);
        } else {
            lookUp();
        }
    } else {
        const NativeIconRequest::Application& application = *request.asApplication();
        const ApplicationIconRequest& wanted = application.request;
        std::optional<Url> bundleURL;
        // The request's own bundle URL comes first, then the registered one. If an application has
        // moved, its old URL fails the existence test and the registry's answer is used.
        if (wanted.bundleURL && exists(files, *wanted.bundleURL)) {
            bundleURL = wanted.bundleURL;
        } else if (registeredURL && exists(files, *registeredURL)) {
            bundleURL = registeredURL;
        }
        // Once a bundle is chosen there is no going back: if it yields no icon, the executable is
        // not tried and the result stays empty.
        if (bundleURL) {
            if (std::optional<WorkspaceIcon> icon = icons->fileIcon(bundleURL->path(), pixels)) {
                std::optional<SquircleJailbreakCandidate> candidate;
                if (applicationIconInspector) {
                    candidate = applicationIconInspector->squircleJailbreakCandidate(*bundleURL, icon->image);
                }
                result = prepared(std::move(*icon), n, prefersLargestRepresentation, bundleURL, candidate);
            }
        } else if (wanted.executableURL && exists(files, *wanted.executableURL)) {
            // A plain executable file is not a directory, so fileIcon answers with the document
            // artwork.
            if (std::optional<WorkspaceIcon> icon = icons->fileIcon(wanted.executableURL->path(), pixels)) {
                result = prepared(std::move(*icon), n, prefersLargestRepresentation, std::nullopt, std::nullopt);
            }
        } else {
            Loggers::items.notice("Native application icon is unavailable for bundle %{public}s, bundle URL "
                                  "%{public}s, executable %{public}s, process %{public}d",
                                  application.bundleIdentifier.value_or("#unbundled"),
                                  wanted.bundleURL ? wanted.bundleURL->path() : std::string("none"),
                                  wanted.executableURL ? wanted.executableURL->path() : std::string("none"),
                                  wanted.processIdentifier.value_or(0));
        }
    }
    // The clock started after the move to the work queue, so time spent waiting for the queue is
    // not included.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string duration = doubleDescription(seconds) + " seconds";
    if (seconds < 0.25) {
        Loggers::items.debug("Native icon lookup completed in %{public}s for %{public}s", duration,
                             request.description());
    } else {
        Loggers::items.notice("Native icon lookup took %{public}s for %{public}s", duration, request.description());
    }
    co_return result;
}

} // namespace zelmar
