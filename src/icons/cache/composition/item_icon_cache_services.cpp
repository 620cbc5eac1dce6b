#include "icons/cache/composition/item_icon_cache_services.h"

#include "icons/cache/composition/system_artwork_bundles.h"

#include "icons/cache/native/native_icon_loading.h"
#include "icons/providers/special_application_icon_providers.h"
#include "icons/sources/folders/label_folder_icon_provider.h"

#include <map>

namespace zelmar {

namespace {

// The bundled artwork that stands in for a system image name.
std::optional<std::string> artworkForSymbol(const std::string& name) {
    static const std::map<std::string, std::string> artwork = {{"trash", "trash-empty.png"},
                                                               {"trash.fill", "trash-full.png"},
                                                               {"externaldrive", "volume.png"},
                                                               {"square.stack.3d.up.fill", "shortcut.png"}};
    const auto found = artwork.find(name);
    return found == artwork.end() ? std::nullopt : std::optional(found->second);
}

// Bundled artwork at the size the largest icon is drawn: read once per file and kept.
class BundledArtwork {
public:
    BundledArtwork(std::function<std::optional<Bytes>(const std::string&)> read,
                   std::shared_ptr<const platform::ImageCodec> codec)
        : read_(std::move(read)), codec_(std::move(codec)) {}

    std::optional<Image> image(const std::string& fileName) {
        const auto found = images_.find(fileName);
        if (found != images_.end()) {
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
        images_.emplace(fileName, image);
        return image;
    }

private:
    static constexpr int kPixels = 1024;
    std::function<std::optional<Bytes>(const std::string&)> read_;
    std::shared_ptr<const platform::ImageCodec> codec_;
    std::map<std::string, std::optional<Image>> images_;
};

// A signal connection held as an observation.
class ConnectionObservation final : public detail::Observation {
public:
    explicit ConnectionObservation(Connection connection) : connection_(std::move(connection)) {}
    bool isActive() const override { return true; }

private:
    Connection connection_;
};

// Folder colours follow the system's colours: each change of them is a folder colour change.
class SystemColorsObservation final : public FolderIconObservation {
public:
    explicit SystemColorsObservation(Connection connection) : connection_(std::move(connection)) {}
    void cancel() override { connection_.disconnect(); }

private:
    Connection connection_;
};

} // namespace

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
    source.currentVariant = [appearance] {
        return IconComposerVariant{appearance->effectiveAppearance() == Appearance::darkAqua
                                       ? IconComposerAppearance::dark
                                       : IconComposerAppearance::defaultAppearance,
                                   std::nullopt};
    };
    source.observe = [appearance](std::function<void()> onChange) {
        return ObservationHandle(
            std::make_unique<ConnectionObservation>(appearance->appearanceChanged().connect(std::move(onChange))));
    };
    return source;
}

ItemIconCacheEnvironment itemIconCacheEnvironment(const ItemIconCacheServices& services) {
    ItemIconCacheEnvironment environment;
    environment.mainExecutor = services.mainExecutor;
    environment.workQueue = services.workQueue;
    environment.clock = services.clock;
    environment.resourceAccess = services.resourceAccess;
    environment.supportsFolderIconState = services.supportsFolderIconState;
    environment.applicationIconInspector = std::make_shared<ApplicationIconInspector>();

    auto loader = std::make_shared<WorkspaceNativeIconLoader>();
    loader->workQueue = services.workQueue;
    loader->resourceAccess = services.resourceAccess;
    loader->icons = std::make_shared<WorkspaceIcons>(services.fileSystem, services.bundles, services.imageCodec,
                                                     services.readArtwork);
    loader->applicationIconInspector = environment.applicationIconInspector;
    loader->workspace = services.workspace;
    environment.nativeIconProvider =
        NativeIconProvider::create(loader, *services.mainExecutor, kNativeIconImageLimit, kNativeIconByteLimit);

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
    if (services.systemAppearance) {
        environment.iconAppearance = systemIconAppearance(services.systemAppearance);
        environment.makeFolderColorObservation =
            [appearance =
                 services.systemAppearance](std::function<void()> onChange) -> std::shared_ptr<FolderIconObservation> {
            return std::make_shared<SystemColorsObservation>(
                appearance->systemColorsChanged().connect(std::move(onChange)));
        };
    }
    system.decodeIconData = [codec = services.imageCodec](const Bytes& data, int pixels) -> std::optional<Image> {
        Expected<Image, Error> decoded = codec->decodeIcon(data, pixels);
        return decoded ? std::optional(std::move(*decoded)) : std::nullopt;
    };

    if (services.customIconAssetState) {
        environment.customIconAssetState = services.customIconAssetState;
    } else if (services.customIconAssetURL) {
        environment.customIconAssetState = [url = services.customIconAssetURL](const CustomIconAssetReference& ref) {
            const std::optional<Url> file = url(ref);
            return file ? CustomIconAssetState::ready(*file) : CustomIconAssetState::unavailable();
        };
    }
    environment.customIconImages = std::make_shared<CustomIconImageLoader>(services.fileSystem, services.imageCodec);
    if (services.hasSpecialProviders) {
        environment.folderIconProvider = std::make_shared<LabelFolderIconProvider>(system.folderIcon);
        environment.applicationIconProvider = makeSpecialApplicationIconProviders(
            SpecialApplicationIconProviderServices{services.mainExecutor, services.clock, services.mainBundleIdentifier,
                                                   services.xpcServicesFolder, services.dockTileRenderer});
    }
    return environment;
}

} // namespace zelmar
