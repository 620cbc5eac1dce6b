/*
 * Chooses, for one row, between the fallback loader and two artwork sources, and turns
 * callback-style artwork requests into awaited tasks. A load enters at loadFolderContentsIcon,
 * copies the members it needs, has the folder's configuration read on the work queue, and then
 * delegates with metadata, renders an empty folder or asks for native artwork. The helpers it
 * awaits are static and take their inputs by value, so re-arming or destroying the loader mid-load
 * does not disturb them. Separately, followRegistry and checkColors keep colorsByName_ in step
 * with the tag registry, and loads are given that copy rather than the registry.
 */
#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "icons/sources/folders/folder_label_colors.h"
#include "icons/sources/tags/icloud_folder_labels.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Configuration = ZelmarVekFolderContentsIconLoader::Configuration;

// The image and its representations all get the same square size in points, numerically equal to
// the pixel dimension: for 64, each is sized 64 by 64 points.
NativeIconResult bitmapResult(const Image& bitmap, std::int64_t pixelDimension) {
    const double points = static_cast<double>(pixelDimension);
    std::vector<ImageRepresentation> representations;
    for (const ImageRepresentation& representation : bitmap.representations()) {
        representations.push_back(representation.withSize(Size{points, points}));
    }
    return drawnFolderContentsIcon(Image(Size{points, points}, std::move(representations)));
}

// Does nothing by itself; overload resolution picks it in awaitArtwork when the answer already is
// an image, so one finish callback serves both answer types.
std::optional<Image> imageOf(std::optional<Image> image) {
    return image;
}
std::optional<Image> imageOf(std::optional<ProvidedFolderIcon> icon) {
    return icon ? std::optional(std::move(icon->image)) : std::nullopt;
}

// One artwork request awaited to its completion, under access to the access URL until then. The
// request's handle is kept only so the request stays alive until its completion arrives; the loader
// never cancels it.
struct ArtworkAnswer {
    // Whether a request was made at all.
    bool started = false;
    std::optional<Image> image;
};

// Handle and Answer must be spelled out by the caller, because they cannot be deduced from a
// lambda passed as std::function.
template <typename Handle, typename Answer>
Task<ArtworkAnswer>
awaitArtwork(std::optional<Url> accessURL, SecurityScopedResourceAccess resourceAccess,
             std::function<std::shared_ptr<Handle>(std::function<void(std::optional<Answer>)>)> start) {
    // Shared because the finish callback captures it and must be copyable to fit in a
    // std::function.
    std::shared_ptr<SecurityScopedResourceAccessLease> lease;
    if (accessURL) {
        lease = SecurityScopedResourceAccessLease::make(resourceAccess, *accessURL);
    }
    // Tells a callback that ran inside start from one that comes later; without the flag, a
    // request already finished would be stored after its only reset.
    struct Lifetime {
        std::shared_ptr<Handle> request;
        bool completed = false;
    };
    const auto lifetime = std::make_shared<Lifetime>();
    bool started = false;
    const auto run = [&](Continuation<std::optional<Image>> continuation) {
        // Captures copies, not references, since it may run long after the enclosing lambda has
        // returned.
        const auto finish = [continuation, lease, lifetime](std::optional<Answer> answer) {
            lifetime->completed = true;
            // Breaks a possible cycle: a request that keeps its callback would otherwise hold
            // itself alive through lifetime.
            lifetime->request.reset();
            // Access ends before the waiting coroutine is resumed, so nothing after the await may
            // count on it.
            if (lease) {
                lease->end();
            }
            continuation.resume(imageOf(std::move(answer)));
        };
        std::shared_ptr<Handle> handle = start(finish);
        started = handle != nullptr;
        if (!started) {
            // No handle means no callback is coming, so the wait is ended here; otherwise the
            // coroutine would stay suspended for good. A start function must therefore not call
            // finish and still return null, or the continuation would be resumed twice.
            finish(std::nullopt);
        } else if (!lifetime->completed) {
            lifetime->request = std::move(handle);
        }
    };
    std::optional<Image> image = co_await withCheckedContinuation<std::optional<Image>>(run);
    co_return ArtworkAnswer{started, std::move(image)};
}

} // namespace

// Following the registry is a separate step after construction because weak_from_this yields an
// empty pointer until a shared_ptr owns the object.
std::shared_ptr<ZelmarVekFolderContentsIconLoader>
ZelmarVekFolderContentsIconLoader::create(std::shared_ptr<NativeIconLoading> fallback, Services services) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<ZelmarVekFolderContentsIconLoader> loader(
        new ZelmarVekFolderContentsIconLoader(std::move(fallback), std::move(services)));
    loader->followRegistry();
    return loader;
}

// The services count only when the loader is first made; a later call keeps the old ones and swaps
// just the fallback. Loads already running go on with the fallback they copied.
std::shared_ptr<NativeIconLoading>
ZelmarVekFolderContentsIconLoader::loaderSource(const std::function<std::shared_ptr<NativeIconLoading>()>& makeFallback,
                                                Holder& holder, const Services& services) {
    std::shared_ptr<NativeIconLoading> fallback = makeFallback();
    if (holder.loader) {
        holder.loader->fallback_ = std::move(fallback);
        // Returns at once when a registry is already held.
        holder.loader->followRegistry();
    } else {
        holder.loader = create(std::move(fallback), services);
    }
    return holder.loader;
}

// The registry is shared and may outlive the loader, so its callback is cleared before observation
// stops.
ZelmarVekFolderContentsIconLoader::~ZelmarVekFolderContentsIconLoader() {
    if (registry_) {
        registry_->didChange = nullptr;
        registry_->stopObserving();
    }
}

void ZelmarVekFolderContentsIconLoader::followRegistry() {
    if (registry_ || !services_.makeRegistry) {
        return;
    }
    registry_ = services_.makeRegistry();
    if (!registry_) {
        return;
    }
    // Taken before the callback is set, so the first change is compared with real colours and not
    // with an empty value.
    colorsByName_ = registry_->colorsByName();
    // A strong pointer here would form a cycle from loader to registry to callback and back, and
    // the destructor would never run.
    const std::weak_ptr<ZelmarVekFolderContentsIconLoader> weak = weak_from_this();
    registry_->didChange = [weak] {
        if (const std::shared_ptr<ZelmarVekFolderContentsIconLoader> self = weak.lock()) {
            self->checkColors();
        }
    };
}

// Notifications that leave the colours equal are swallowed here. The new colours are stored before
// didChange is called, so a load started from that callback already uses them.
void ZelmarVekFolderContentsIconLoader::checkColors() {
    std::optional<FinderTagColors> current = registry_ ? registry_->colorsByName() : std::nullopt;
    if (current == colorsByName_) {
        return;
    }
    colorsByName_ = std::move(current);
    if (didChange) {
        didChange();
    }
}

// The returned closure owns its readers and refers to no loader, which lets it run on the work
// queue whatever happens to the loader.
ZelmarVekFolderContentsIconLoader::ConfigurationReader
ZelmarVekFolderContentsIconLoader::readConfigurationWith(std::shared_ptr<const FolderIconMetadataReader> metadata,
                                                         std::shared_ptr<const platform::ExtendedAttributes> attributes,
                                                         std::function<bool(const Url&)> isICloudItem) {
    return
        [metadata = std::move(metadata), attributes = std::move(attributes), isICloudItem = std::move(isICloudItem)](
            const Url& folder, const std::optional<FinderTagColors>& colors, const FolderContentsAppearanceHints& hints,
            bool requiresCustomIconCheck) -> Expected<Configuration, FolderIconMetadataError> {
            Configuration configuration;
            // Only an explicit false hint rules attributes out; an unset hint counts as true. The
            // iCloud question comes last, so it is not asked when there are no colours or the hint
            // says no.
            if (colors && hints.mayHaveExtendedAttributes.value_or(true) && isICloudItem && isICloudItem(folder)) {
                Expected<ZelmarVekICloudFolderLabels::Tags, FolderIconMetadataError> tags =
                    ZelmarVekICloudFolderLabels::readTags(folder, *attributes, *metadata->errorLog());
                // A failed tag read fails the whole configuration, and the look is then not read
                // at all.
                if (!tags) {
                    return unexpected(tags.error());
                }
                // Without tags the number stays absent, which loadFolderContentsIcon treats
                // differently from 0.
                if (!tags->empty()) {
                    configuration.finderLabelNumber = ZelmarVekICloudFolderLabels::resolveLabelNumber(*tags, colors);
                }
            }
            // A tag label also forces the custom icon check, because loadFolderContentsIcon lets a
            // custom icon win over tagged artwork and needs a definite answer.
            Expected<FolderContentsFolderAppearance, FolderIconMetadataError> appearance =
                readFolderContentsFolderAppearance(
                    folder, hints, requiresCustomIconCheck || configuration.finderLabelNumber.has_value(), *metadata);
            if (!appearance) {
                return unexpected(appearance.error());
            }
            configuration.appearance = std::move(*appearance);
            return configuration;
        };
}

// The general load has no folder handling; it goes to the current fallback unchanged.
Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadIcon(NativeIconRequest request,
                                                                                  std::int64_t pixelDimension,
                                                                                  bool prefersLargestRepresentation) {
    return fallback_->loadIcon(std::move(request), pixelDimension, prefersLargestRepresentation);
}

// An empty result stands for both a cancelled and a failed read; the caller tells them apart by
// asking whether the task is cancelled.
Task<std::optional<Configuration>> ZelmarVekFolderContentsIconLoader::configuration(
    Url folder, std::optional<Url> accessURL, std::optional<FinderTagColors> colors,
    FolderContentsAppearanceHints hints, bool requiresCustomIconCheck, Services services) {
    co_await resumeOn(*services.workQueue);
    // A load cancelled before its turn reads nothing.
    std::optional<Expected<Configuration, FolderIconMetadataError>> read;
    if (!currentTaskIsCancelled()) {
        // True only if access was really started, so that stop is called exactly when a start
        // succeeded.
        const bool accessing = accessURL && services.resourceAccess.start && services.resourceAccess.start(*accessURL);
        read = services.readConfiguration(folder, colors, hints, requiresCustomIconCheck);
        if (accessing && services.resourceAccess.stop) {
            services.resourceAccess.stop(*accessURL);
        }
    }
    // Taken on every path, cancelled ones included, so the caller continues on the main executor.
    co_await resumeOn(*services.main);
    if (!read) {
        co_return std::nullopt;
    }
    // The outer optional says whether a read ran, the inner value whether it succeeded.
    if (!*read) {
        if (read->error().shouldLog) {
            Loggers::items.error("Could not read folder contents icon configuration for %{public}s: %{public}s",
                                 folder.path(), read->error().description());
        }
        co_return std::nullopt;
    }
    co_return std::move(**read);
}

// Cancellation is checked again after each artwork or configuration wait, before the outcome is
// used or a fallback is started.
Task<std::optional<NativeIconResult>> ZelmarVekFolderContentsIconLoader::loadFolderContentsIcon(
    NativeIconRequest request, bool isFolder, FolderContentsAppearanceHints hints, std::int64_t pixelDimension) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    // Everything the load uses after a suspension is taken now: a load never touches the loader again.
    const std::shared_ptr<NativeIconLoading> fallback = fallback_;
    const Services services = services_;
    if (!isFolder) {
        co_return co_await fallback->loadIcon(std::move(request), pixelDimension,
                                              FolderContentsIconMetadata::ordinary());
    }
    const bool setting = neverShowFullFolder_;
    const NativeIconRequest::File* file = request.asFile();
    // Without a file there is no folder to read. The hints go to the fallback, except under the
    // setting, where no empty folder can be drawn and the answer is none.
    if (file == nullptr) {
        if (currentTaskIsCancelled() || setting) {
            co_return std::nullopt;
        }
        co_return co_await fallback->loadIcon(std::move(request), pixelDimension,
                                              FolderContentsIconMetadata::folder(hints));
    }
    const Url folder = file->url;
    const std::optional<Url> accessURL = file->resourceAccessURL;
    // The setting doubles as the demand for a custom icon check, since under it a custom icon
    // alone decides between fallback and empty folder.
    std::optional<Configuration> configuration = co_await ZelmarVekFolderContentsIconLoader::configuration(
        folder, accessURL, colorsByName_, hints, setting, services);
    if (!configuration) {
        if (currentTaskIsCancelled() || setting) {
            co_return std::nullopt;
        }
        co_return co_await fallback->loadIcon(std::move(request), pixelDimension,
                                              FolderContentsIconMetadata::folder(hints));
    }
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    // Refers into configuration, so it must not be read once configuration has been moved from.
    const FolderContentsFolderAppearance& appearance = configuration->appearance;
    // A symbol or emoji outranks the custom icon flag: a folder with both a custom icon and an
    // emoji is not treated as custom, and under the setting it is drawn as an empty folder with
    // its emoji.
    const bool customIcon = appearance.hasCustomIcon && !appearance.symbolName && !appearance.emoji;
    if (setting && !customIcon) {
        co_return co_await emptyFolderArtwork(folder, accessURL, std::move(*configuration), pixelDimension, services);
    }
    // A tag label of 0 still counts as a label: with labelNumber 0, no symbol and no emoji, an
    // absent finderLabelNumber makes the folder plain, while 0 sends it to the native artwork.
    const bool plain =
        appearance.labelNumber == 0 && !appearance.symbolName && !appearance.emoji && !configuration->finderLabelNumber;
    if (customIcon || plain) {
        co_return co_await fallback->loadIcon(std::move(request), pixelDimension,
                                              FolderContentsIconMetadata::prepared(appearance));
    }
    std::optional<Image> bitmap =
        co_await nativeContentsArtwork(folder, accessURL, configuration->finderLabelNumber, pixelDimension, services);
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (bitmap) {
        co_return bitmapResult(*bitmap, pixelDimension);
    }
    // The native artwork brought nothing, and the look already read is passed on so that it is not
    // lost.
    co_return co_await fallback->loadIcon(std::move(request), pixelDimension,
                                          FolderContentsIconMetadata::prepared(appearance));
}

Task<std::optional<NativeIconResult>>
ZelmarVekFolderContentsIconLoader::emptyFolderArtwork(Url folder, std::optional<Url> accessURL,
                                                      Configuration configuration, std::int64_t pixelDimension,
                                                      Services services) {
    const FolderContentsFolderAppearance& appearance = configuration.appearance;
    FolderIconMetadata metadata;
    metadata.isDirectory = true;
    metadata.hasCustomIcon = appearance.hasCustomIcon;
    metadata.symbolName = appearance.symbolName;
    metadata.emoji = appearance.emoji;
    // A tag label replaces the folder's own even when it is 0: tag label 0 with own label 6 gives
    // 0, and only an absent tag label gives 6.
    metadata.labelNumber = configuration.finderLabelNumber.value_or(appearance.labelNumber);
    if (const std::optional<FolderLabelColor> label = folderLabelForFinderNumber(metadata.labelNumber)) {
        metadata.labelColor = finderLabelColor(*label);
    }
    const FolderIconRequest request{folder, std::nullopt, FolderIconStyle::empty, false, folder.standardized().path()};
    const FolderIconSnapshot snapshot{std::move(metadata), std::nullopt, std::nullopt};

    // The lambda may capture by reference because it is called while this coroutine is suspended
    // here with its frame alive.
    const ArtworkAnswer answer = co_await awaitArtwork<FolderIconRenderingRequest, ProvidedFolderIcon>(
        accessURL, services.resourceAccess, [&](std::function<void(std::optional<ProvidedFolderIcon>)> finish) {
            return services.forcedRenderer
                       ? services.forcedRenderer->render(request, snapshot, pixelDimension, std::move(finish))
                       : nullptr;
        });
    if (!answer.started) {
        Loggers::items.error("Could not start empty folder contents artwork for %{public}s", folder.path());
        co_return std::nullopt;
    }
    if (!answer.image) {
        // A missing image is expected after cancellation, so it is logged only for a live task.
        if (!currentTaskIsCancelled()) {
            Loggers::items.error("Could not render empty folder contents artwork for %{public}s", folder.path());
        }
        co_return std::nullopt;
    }
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return bitmapResult(*answer.image, pixelDimension);
}

// Failures are only logged here and come back as no image; the caller chooses the fallback.
Task<std::optional<Image>>
ZelmarVekFolderContentsIconLoader::nativeContentsArtwork(Url folder, std::optional<Url> accessURL,
                                                         std::optional<std::int64_t> finderLabelNumber,
                                                         std::int64_t pixelDimension, Services services) {
    ArtworkAnswer answer = co_await awaitArtwork<ZelmarVekFolderIconLoadingRequest, Image>(
        accessURL, services.resourceAccess, [&](std::function<void(std::optional<Image>)> finish) {
            return services.bitmapLoader ? services.bitmapLoader->loadFolderBitmap(folder, finderLabelNumber,
                                                                                   pixelDimension, std::move(finish))
                                         : nullptr;
        });
    if (!answer.started) {
        Loggers::items.error("Could not start native folder contents artwork for %{public}s", folder.path());
    } else if (!answer.image && !currentTaskIsCancelled()) {
        Loggers::items.error("IconServices returned no native folder contents artwork for %{public}s", folder.path());
    }
    // Moved explicitly, since co_return does not implicitly move a member of a local object.
    co_return std::move(answer.image);
}

} // namespace zelmar
