/*
 * Turns one record of platform services into the closures and providers an icon cache runs on.
 * itemIconCacheEnvironment does the main assembly and calls the narrower builders, which can also
 * be used on their own. Optional services are tested where a feature is wired: a missing one
 * leaves a function empty, gives a null provider or selects a fallback. Closures hold shared
 * services by shared pointer, but executors and the clock are passed on as plain pointers or
 * references, so those must outlive what is built here. Failed reads and decodes mostly surface as
 * an empty optional or a 1 by 1 empty image instead of an error.
 */
#include "icons/cache/composition/item_icon_cache_services.h"

#include "icons/cache/composition/system_artwork_bundles.h"

#include "icons/cache/native/native_icon_loading.h"
#include "icons/providers/application_icon_provider_chain.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/observation/fsevents_folder_icon_observation.h"
#include "icons/sources/folders/observation/workspace_file_label_observation.h"
#include "icons/sources/folders/observation/workspace_folder_color_observation.h"
#include "icons/sources/folders/observed/observed_folder_icon_provider.h"
#include "icons/sources/folders/rendering/quick_look_folder_icon_renderer.h"
#include "icons/sources/icon_files.h"

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace zelmar {

namespace {

// The bundled artwork that stands in for a system image name.
std::optional<std::string> artworkForSymbol(const std::string& name) {
    // Built once, on the first call. The values are file names for BundledArtwork::image, so
    // "trash.fill" leads to "trash-full.png".
    static const std::map<std::string, std::string> artwork = {{"trash", "trash-empty.png"},
                                                               {"trash.fill", "trash-full.png"},
                                                               {"externaldrive", "volume.png"},
                                                               {"square.stack.3d.up.fill", "shortcut.png"}};
    const auto found = artwork.find(name);
    // A name outside the table gives nothing, and the symbolImage closure in
    // itemIconCacheEnvironment then answers no image without trying a read.
    return found == artwork.end() ? std::nullopt : std::optional(found->second);
}

// Bundled artwork at the size the largest icon is drawn: read once per file and kept.
class BundledArtwork {
public:
    // `read` may be empty, and then no file yields an image. The codec is used without a check as
    // soon as `read` delivers bytes, so it must be set whenever `read` is.
    BundledArtwork(std::function<std::optional<Bytes>(const std::string&)> read,
                   std::shared_ptr<const platform::ImageCodec> codec)
        : read_(std::move(read)), codec_(std::move(codec)) {}

    // The lock is held through the read and the decode, so two threads asking for the same file
    // decode it once, while a request for another file waits its turn. `read_` must not call back
    // into this object, because the mutex is not recursive.
    std::optional<Image> image(const std::string& fileName) {
        // The icon frameworks draw folders on a thread of their own.
        const std::lock_guard lock(mutex_);
        const auto found = images_.find(fileName);
        if (found != images_.end()) {
            // The entry found may itself be empty: an earlier failure is answered from the map
            // like a success.
            return found->second;
        }
        std::optional<Image> image;
        if (read_) {
            if (const std::optional<Bytes> bytes = read_(fileName)) {
                if (Expected<Image, Error> decoded = codec_->decodeIcon(*bytes, kPixels); decoded) {
                    image = std::move(*decoded);
                }
            }
        }
        // Stored whether or not the decode succeeded, so a missing or unreadable file is tried
        // once per object and not again on each draw.
        images_.emplace(fileName, image);
        return image;
    }

private:
    static constexpr int kPixels = 1024;
    std::function<std::optional<Bytes>(const std::string&)> read_;
    std::shared_ptr<const platform::ImageCodec> codec_;
    // Nothing is evicted: every distinct file name keeps its full-size image, or its failure, as
    // long as the object lives. That stays small because the callers here use a fixed handful of
    // names. Read and written only under `mutex_`.
    std::map<std::string, std::optional<Image>> images_;
    std::mutex mutex_;
};

// A signal connection held as an observation.
class ConnectionObservation final : public detail::Observation {
public:
    explicit ConnectionObservation(Connection connection) : connection_(std::move(connection)) {}
    // Constant, since this class has no way to stop early: the observation ends when the object is
    // destroyed.
    bool isActive() const override { return true; }

private:
    // Owned here so that the connection object lives exactly as long as the observation that wraps
    // it.
    Connection connection_;
};

// Folders QuickLook draws where their own artwork cannot be drawn; none without QuickLook.
std::shared_ptr<FolderIconRendering> quickLookFolderIconRenderer(const ItemIconCacheServices& services) {
    // The null result is handed on as it is to the observed renderer in
    // observedFolderIconProvider.
    if (!services.quickLook) {
        return nullptr;
    }
    QuickLookFolderIconRenderer::Services renderer;
    renderer.quickLook = services.quickLook;
    renderer.templates = services.folderIconTemplates;
    renderer.main = services.mainExecutor;
    return std::make_shared<QuickLookFolderIconRenderer>(std::move(renderer));
}

// Folders and volumes drawn with public facilities: the bundled folder artwork made at 512 pixels,
// tinted and given its symbol; volumes with their own icons; folders watched for changes of their
// metadata or location.
std::shared_ptr<PublicFolderIconProvider>
publicFolderIconProvider(const ItemIconCacheServices& services,
                         const std::shared_ptr<const FolderIconMetadataReader>& metadata) {
    // Dereferenced without a check, so `mainExecutor` must be set, as must `workQueue` further
    // down. The closure that captures `&main` refers to the executor itself, not to this local
    // name, so it stays valid after the return as long as the executor lives.
    MainExecutor& main = *services.mainExecutor;
    constexpr std::int64_t pixels = PublicFolderIconProvider::kArtworkPixels;
    auto artwork = std::make_shared<BundledArtwork>(services.readArtwork, services.imageCodec);
    PublicFolderIconProvider::Services folders;
    folders.metadataProvider = [metadata](const Url& url) { return metadata->read(url); };
    // Links are followed, so a symbolic link to a folder counts as a folder. A failed stat answers
    // nothing instead of false, which keeps "unknown" apart from "not a directory".
    folders.isDirectoryAt = [files = services.fileSystem](const std::string& path) -> std::optional<bool> {
        Expected<platform::FileStatus, Error> status = files->stat(path, platform::StatLinks::follow);
        return status ? std::optional(S_ISDIR(status->mode)) : std::nullopt;
    };
    // Both inputs can be absent. Without "folder.png" the base is a 1 by 1 empty image, and
    // without a glyph for the type, or without a symbol drawer, `mark` is empty and
    // folderArtworkForType gets no symbol. `pixels` is a compile-time constant, which is why the
    // closures use it without capturing it.
    folders.folderArtworkProvider = [artwork, symbols = services.folderSymbolImage](FolderIconType type) {
        const Image folder = artwork->image("folder.png").value_or(Image::empty({1, 1}));
        const std::optional<std::string_view> glyph = folderTypeGlyph(type);
        std::optional<Image> mark = glyph && symbols ? symbols(std::string(*glyph), folderSymbolPointSize(pixels),
                                                               folderSymbolColor(std::nullopt))
                                                     : std::nullopt;
        return folderArtworkForType(type, folder, mark, pixels);
    };
    folders.recolor = [](const Image& image, const Color& color) { return recolorFolderArtwork(image, color, pixels); };
    folders.composeSymbol = [symbols = services.folderSymbolImage](const Image& image, const std::string& name,
                                                                   const Color& color) -> std::optional<Image> {
        // With no drawer, or when the drawer has no such symbol, the answer is nothing and not the
        // unmarked folder, so the caller can tell that composing did not happen.
        std::optional<Image> symbol =
            symbols ? symbols(name, folderSymbolPointSize(pixels), folderSymbolColor(color)) : std::nullopt;
        return symbol ? composeFolderSymbol(image, *symbol, pixels) : std::nullopt;
    };
    folders.folderIconTypeResolver =
        services.systemInfo ? FolderIconTypeResolver::standard(*services.systemInfo) : FolderIconTypeResolver();
    // Given the work queue as well as the main executor, unlike the artwork closures above, which
    // do their work on whichever thread calls them.
    folders.volumeIconProvider = std::make_shared<VolumeIconProvider>(
        VolumeIconProvider::loadCustomVolumeIcon(services.fileSystem, services.imageCodec, *services.workQueue, main));
    if (services.fileEvents) {
        folders.makeObservation = [events = services.fileEvents, files = services.fileSystem,
                                   &main](const Url& url, std::function<void()> onChange) {
            return std::shared_ptr<FolderIconObservation>(FSEventsFolderIconObservation::create(
                url,
                [onChange = std::move(onChange)](FolderIconChange change) {
                    // Passes on a change that carries at least one of the two bits. A change with
                    // both calls `onChange` once, and one with neither is dropped.
                    if (change.rawValue & (FolderIconChange::metadata | FolderIconChange::location)) {
                        onChange();
                    }
                },
                *events, *files, main));
        };
    }
    return PublicFolderIconProvider::create(std::move(folders));
}

// Palette folders drawn from their state on disk, at most 4 at once, watched while shown.
std::shared_ptr<FolderIconProviding> observedFolderIconProvider(const ItemIconCacheServices& services) {
    // This early return also covers the later uses of `folderStateQueue` and `extendedAttributes`:
    // folderIconMetadataReader gives null when either is missing, so both can be dereferenced
    // below without another check.
    std::shared_ptr<const FolderIconMetadataReader> metadata = folderIconMetadataReader(services);
    if (!metadata) {
        return nullptr;
    }
    MainExecutor& main = *services.mainExecutor;
    ObservedFolderIconProvider::Services observed;
    std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels =
        services.sharedFileLists
            ? ZelmarVekICloudFolderLabels::create(finderTagRegistryFactory(services.sharedFileLists))
            : nullptr;
    // Both functions stay empty unless the labels and `systemInfo` are available; they are set
    // together or not at all.
    ICloudTagReading tags;
    if (iCloudLabels && services.systemInfo) {
        // Looked up once, while the provider is built, and captured as text. A failed lookup is
        // not reported: the closure then carries an empty path.
        Expected<std::filesystem::path, Error> home = services.systemInfo->homeDirectory();
        tags.isICloudItem = [home = home ? home->string() : std::string()](const Url& url) -> Expected<bool, Error> {
            return ZelmarVekICloudFolderLabels::isICloudItem(url, home);
        };
        // Uses the metadata reader's own error log, so failures to read tags and failures to read
        // metadata are recorded in one place.
        tags.readTags = [attributes = services.extendedAttributes, errorLog = metadata->errorLog()](const Url& url) {
            return ZelmarVekICloudFolderLabels::readTags(url, *attributes, *errorLog);
        };
    }
    std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> loader =
        services.iconServices ? std::make_shared<ZelmarVekIconServicesFolderIconLoader>(
                                    services.iconServices,
                                    services.systemInfo ? FolderIconTypeResolver::standard(*services.systemInfo)
                                                        : FolderIconTypeResolver(),
                                    main)
                              : nullptr;
    // `iCloudLabels` is moved away here, so the test of it that fills `tags` has to come before
    // this statement.
    observed.renderer = ZelmarVekObservedFolderIconRenderer::create(std::move(loader), std::move(iCloudLabels),
                                                                    quickLookFolderIconRenderer(services), main);
    observed.maximumConcurrentRenders = 4;
    // The reader is a temporary that is gone at the end of this statement, so only what
    // operation() returns lives on. `metadata` is copied and not moved because the volume provider
    // below shares the same reader.
    observed.read =
        FolderIconStateReader(metadata, services.fileSystem, *services.folderStateQueue, main, std::move(tags))
            .operation();
    if (services.fileEvents) {
        // The watched paths are resolved on the folder reads' queue: the main thread makes no read.
        observed.makeObservation = [events = services.fileEvents, files = services.fileSystem,
                                    queue = services.folderStateQueue,
                                    &main](const Url& url, std::function<void(FolderIconChange)> onChange) {
            // Unlike the observation in publicFolderIconProvider, `onChange` receives the change
            // itself, unfiltered, so the observed provider decides what matters. Events and files
            // go in as shared pointers here, not as references.
            return std::shared_ptr<FolderIconObservation>(
                FSEventsFolderIconObservation::createResolving(url, std::move(onChange), events, files, *queue, main));
        };
    }
    observed.volumes = publicFolderIconProvider(services, metadata);
    if (services.notifications) {
        observed.makeFileLabelObservation = [notifications = services.notifications](std::function<void()> onChange) {
            return std::shared_ptr<FolderIconObservation>(
                std::make_shared<WorkspaceFileLabelObservation>(*notifications, std::move(onChange)));
        };
    }
    observed.main = &main;
    observed.clock = services.clock;
    return ObservedFolderIconProvider::create(std::move(observed));
}

} // namespace

// Without notifications the result is an empty function, not one that returns null, so whoever
// holds it must test it before calling.
std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)>
folderColorObservations(std::shared_ptr<platform::DistributedNotifications> notifications) {
    if (!notifications) {
        return nullptr;
    }
    return [notifications](std::function<void()> onChange) -> std::shared_ptr<FolderIconObservation> {
        return std::make_shared<WorkspaceFolderColorObservation>(
            *notifications,
            std::vector{platform::NotificationCenterKind::workspace, platform::NotificationCenterKind::processDefault},
            std::move(onChange));
    };
}

// Needs extended attributes, file metadata and the folder state queue; the queue is only tested
// here, not used. A call makes a new reader with a new error log, so the inspector, the painter
// and the observed folder provider do not share one.
std::shared_ptr<const FolderIconMetadataReader> folderIconMetadataReader(const ItemIconCacheServices& services) {
    if (!services.extendedAttributes || !services.fileMetadata || !services.folderStateQueue) {
        return nullptr;
    }
    auto errorLog = std::make_shared<FolderIconMetadataErrorLog>(
        FolderIconMetadataErrorLog::readModificationDates(services.fileSystem));
    return std::make_shared<const FolderIconMetadataReader>(services.extendedAttributes, services.fileMetadata,
                                                            services.fileSystem, std::move(errorLog));
}

std::shared_ptr<WorkspaceNativeIconLoader>
workspaceNativeIconLoader(const ItemIconCacheServices& services, std::shared_ptr<ApplicationIconInspector> inspector) {
    auto loader = std::make_shared<WorkspaceNativeIconLoader>();
    loader->workQueue = services.workQueue;
    loader->resourceAccess = services.resourceAccess;
    loader->icons = std::make_shared<WorkspaceIcons>(services.fileSystem, services.bundles, services.imageCodec,
                                                     services.readArtwork);
    // The caller passes the inspector in, so that the loader and the environment can share one
    // object; itemIconCacheEnvironment relies on this.
    loader->applicationIconInspector = std::move(inspector);
    loader->workspace = services.workspace;
    return loader;
}

// Fills the basic services and leaves the other fields at their defaults. The executors and the
// clock are taken by reference but stored as pointers, so they must outlive the record and what is
// built from it.
ItemIconCacheServices ItemIconCacheServices::local(std::shared_ptr<const platform::FileSystem> fileSystem,
                                                   std::shared_ptr<const platform::Bundles> bundles,
                                                   std::shared_ptr<const platform::ImageCodec> imageCodec,
                                                   std::function<std::optional<Bytes>(const std::string&)> readArtwork,
                                                   Executor& workQueue, MainExecutor& mainExecutor, Clock& clock) {
    ItemIconCacheServices services;
    services.fileSystem = std::move(fileSystem);
    services.bundles = std::move(bundles);
    services.imageCodec = std::move(imageCodec);
    services.readArtwork = std::move(readArtwork);
    services.workQueue = &workQueue;
    services.mainExecutor = &mainExecutor;
    services.clock = &clock;
    return services;
}

// Themes and tints are not read here.
IconAppearanceSource systemIconAppearance(std::shared_ptr<platform::SystemAppearance> appearance) {
    IconAppearanceSource source;
    // Asks for the appearance at each call instead of remembering it, so a caller told of a change
    // by `observe` reads the new value. Anything other than darkAqua counts as the default
    // appearance.
    source.currentVariant = [appearance] {
        return IconComposerVariant{appearance->effectiveAppearance() == Appearance::darkAqua
                                       ? IconComposerAppearance::dark
                                       : IconComposerAppearance::defaultAppearance,
                                   std::nullopt};
    };
    // The handle owns the observation and the observation owns the connection, so the caller must
    // keep the handle for as long as it wants to hear of changes.
    source.observe = [appearance](std::function<void()> onChange) {
        return ObservationHandle(
            std::make_unique<ConnectionObservation>(appearance->appearanceChanged().connect(std::move(onChange))));
    };
    return source;
}

std::shared_ptr<ApplicationIconInspector> applicationIconInspector(const ItemIconCacheServices& services) {
    ApplicationIconInspector::Services inspector;
    inspector.files = services.fileSystem;
    inspector.bundles = services.bundles;
    inspector.loadImage = [files = services.fileSystem,
                           codec = services.imageCodec](const std::string& path) -> std::optional<Image> {
        // A missing file system or codec is turned into an ENOENT error, so the next line takes
        // its error branch and the null codec is never dereferenced.
        Expected<Bytes, Error> bytes = files && codec ? readIconFile(*files, path) : unexpected(Error::posix(ENOENT));
        Expected<Image, Error> image = bytes ? codec->decode(*bytes) : unexpected(bytes.error());
        return image ? std::optional(std::move(*image)) : std::nullopt;
    };
    // Without a metadata reader `hasCustomIcon` is not assigned here. With one, a failed read is
    // passed on as the underlying error, so it is not mistaken for "no custom icon".
    if (std::shared_ptr<const FolderIconMetadataReader> metadata = folderIconMetadataReader(services)) {
        inspector.hasCustomIcon = [metadata](const Url& bundleURL) -> Expected<bool, Error> {
            Expected<FolderIconMetadata, FolderIconMetadataError> read = metadata->read(bundleURL);
            if (!read) {
                return unexpected(read.error().underlyingError);
            }
            return read->hasCustomIcon;
        };
    }
    return std::make_shared<ApplicationIconInspector>(std::move(inspector));
}

FolderArtworkPainter folderArtworkPainter(const ItemIconCacheServices& services) {
    auto artwork = std::make_shared<BundledArtwork>(services.readArtwork, services.imageCodec);
    FolderArtworkPainterServices painter;
    painter.folderArtwork = [artwork](FolderIconStyle look) {
        // A full folder tries "folder-full.png", then "folder.png", then a 1 by 1 empty image;
        // other styles start at "folder.png". Misses are remembered by the artwork object, so the
        // fallback costs no repeated read.
        std::optional<Image> image = artwork->image(look == FolderIconStyle::full ? "folder-full.png" : "folder.png");
        if (!image && look == FolderIconStyle::full) {
            image = artwork->image("folder.png");
        }
        return image.value_or(Image::empty({1, 1}));
    };
    painter.symbolImage = services.folderSymbolImage;
    painter.emojiImage = services.folderEmojiImage;
    painter.metadata = folderIconMetadataReader(services);
    if (services.fileSystem) {
        painter.hasVisibleContents = [files = services.fileSystem](const Url& folder) -> std::optional<bool> {
            Expected<bool, Error> visible = FolderIconStateReader::hasVisibleContents(folder, *files);
            return visible ? std::optional(*visible) : std::nullopt;
        };
    }
    // Calls the overload that takes FolderArtworkPainterServices; the argument's type selects it,
    // so this is not a recursive call.
    return zelmar::folderArtworkPainter(std::move(painter));
}

ItemIconCacheEnvironment itemIconCacheEnvironment(const ItemIconCacheServices& services) {
    ItemIconCacheEnvironment environment;
    environment.mainExecutor = services.mainExecutor;
    environment.workQueue = services.workQueue;
    environment.clock = services.clock;
    environment.resourceAccess = services.resourceAccess;
    environment.supportsFolderIconState = services.supportsFolderIconState;
    environment.memoryPressure = services.memoryPressure;
    // Made before the loader, which receives this same inspector just below.
    environment.applicationIconInspector = applicationIconInspector(services);

    std::shared_ptr<WorkspaceNativeIconLoader> loader =
        workspaceNativeIconLoader(services, environment.applicationIconInspector);
    environment.nativeIconProvider =
        NativeIconProvider::create(loader, *services.mainExecutor, kNativeIconImageLimit, kNativeIconByteLimit);

    // One artwork object serves the three closures that follow, so they share decoded images:
    // symbolImage("trash.fill") and namedTrashImage(true) both end at "trash-full.png", which is
    // read and decoded once.
    auto artwork = std::make_shared<BundledArtwork>(services.readArtwork, services.imageCodec);
    SystemIconServices& system = environment.system;
    system.folderIcon = [artwork] { return artwork->image("folder.png").value_or(Image::empty({1, 1})); };
    system.symbolImage = [artwork](const std::string& name) -> std::optional<Image> {
        const std::optional<std::string> file = artworkForSymbol(name);
        return file ? artwork->image(*file) : std::nullopt;
    };
    system.namedTrashImage = [artwork](bool isFull) {
        return artwork->image(isFull ? "trash-full.png" : "trash-empty.png");
    };
    // Initialised by position, so the order must match the struct's fields. Each of the two
    // closures below keeps its own copy, which holds the shared services alive.
    const SystemArtworkFacilities facilities{services.systemInfo, services.bundles, services.fileSystem,
                                             services.imageCodec};
    if (services.systemInfo) {
        system.loadSystemArtworkBundle = [facilities](const std::string& name) {
            return loadSystemArtworkBundle(name, facilities);
        };
    }
    system.readIconFile = [facilities](const Url& file, int pixels) {
        return readArtworkFile(file, pixels, facilities);
    };
    // `makeIconAppearance` replaces the standard source, but it is consulted only when
    // `systemAppearance` is set too.
    if (services.systemAppearance) {
        environment.iconAppearance = services.makeIconAppearance ? services.makeIconAppearance()
                                                                 : systemIconAppearance(services.systemAppearance);
    }
    environment.makeFolderColorObservation = folderColorObservations(services.notifications);
    // The codec is used without a check, so `imageCodec` must be set before this closure is
    // called.
    system.decodeIconData = [codec = services.imageCodec](const Bytes& data, int pixels) -> std::optional<Image> {
        Expected<Image, Error> decoded = codec->decodeIcon(data, pixels);
        return decoded ? std::optional(std::move(*decoded)) : std::nullopt;
    };

    // A function that gives states directly wins over one that gives only URLs. The second is
    // adapted: a URL becomes ready, no URL becomes unavailable. With neither, the environment
    // keeps its default.
    if (services.customIconAssetState) {
        environment.customIconAssetState = services.customIconAssetState;
    } else if (services.customIconAssetURL) {
        environment.customIconAssetState = [url = services.customIconAssetURL](const CustomIconAssetReference& ref) {
            const std::optional<Url> file = url(ref);
            return file ? CustomIconAssetState::ready(*file) : CustomIconAssetState::unavailable();
        };
    }
    environment.customIconImages = std::make_shared<CustomIconImageLoader>(services.fileSystem, services.imageCodec);
    // The folder provider can still be null here, when the metadata services are missing. The
    // application services are listed by position, so their order must follow the struct.
    if (services.hasSpecialProviders) {
        environment.folderIconProvider = observedFolderIconProvider(services);
        environment.applicationIconProvider =
            makeSpecialApplicationIconProviders(SpecialApplicationIconProviderServices{
                services.mainExecutor, services.clock, services.mainBundleIdentifier, services.xpcServicesFolder,
                services.dockTileRenderer, services.processControl, services.fileSystem, services.imageCodec,
                services.processInspectionQueue});
    }
    return environment;
}

} // namespace zelmar
