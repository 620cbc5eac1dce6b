#include "app/core/composition/subgraphs/icon_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "app/core/composition/icon_composer_composition.h"
#include "app/core/composition/theme_folder_artwork.h"
#include "app/core/customization/custom_icon_asset_states.h"
#include "app/core/palette_views.h"
#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/folder_contents/folder_contents_icon_services.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "platform/qt/qt_image.h"
#include "platform/sim/system/imaging/sim_icon_services.h"
#include "ui/symbols/symbol_catalog.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <mutex>

namespace zelmar::app {

namespace {

// Finder folder symbols as the system's symbols draw them: hierarchical, in one colour. Drawn under
// a lock, so that the folder-contents loader may ask from its work queue.
decltype(FolderArtworkPainterServices::symbolImage) folderSymbolImages() {
    auto catalog = std::make_shared<ui::SymbolCatalog>();
    auto mutex = std::make_shared<std::mutex>();
    return [catalog, mutex](const std::string& name, double pointSize, Color color) -> std::optional<Image> {
        const std::lock_guard lock(*mutex);
        const QString symbol = QString::fromStdString(name);
        if (!catalog->contains(symbol) || !(pointSize > 0)) {
            return std::nullopt;
        }
        ui::SymbolConfiguration configuration;
        configuration.pointSize = pointSize;
        configuration.weight = platform::FontWeight::medium;
        configuration.rendering = ui::SymbolRendering::hierarchical;
        configuration.primary = QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                                 static_cast<float>(color.blue), static_cast<float>(color.alpha));
        return platform::qt::imageFromQImage(catalog->image(symbol, configuration));
    };
}

// Folder emoji set in the system's fonts, centred in the square they fill. Nothing without a
// running GUI (fonts need it) or for text that sets to nothing.
decltype(FolderArtworkPainterServices::emojiImage) folderEmojiImages() {
    return [](const std::string& emoji, double pointSize) -> std::optional<Image> {
        if (!(pointSize >= 1) || pointSize > kLargestIconSide || QGuiApplication::instance() == nullptr) {
            return std::nullopt;
        }
        const int side = static_cast<int>(std::ceil(pointSize));
        QFont font;
        // Emoji fill about four fifths of their line.
        font.setPixelSize(std::max(1, static_cast<int>(side * 0.8)));
        const QString text = QString::fromUtf8(emoji.data(), static_cast<qsizetype>(emoji.size()));
        if (text.isEmpty() || !(QFontMetricsF(font).horizontalAdvance(text) > 0)) {
            return std::nullopt;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, text);
        painter.end();
        return platform::qt::imageFromQImage(image);
    };
}

} // namespace

IconSubgraph IconSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues,
                                   CustomIconAssetStore& assetStore,
                                   std::weak_ptr<IconComposerCustomIcons> iconComposerCustomIcons,
                                   TrashStateMonitor& trashStateMonitor) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    IconSubgraph graph;
    logComposing("icon caches");
    const ItemIconCacheServices iconServices{
        .fileSystem = host.fileSystem,
        .bundles = host.bundles,
        .imageCodec = host.imageCodec,
        .workspace = host.workspace,
        .systemInfo = host.systemInfo,
        .systemAppearance = host.systemAppearance,
        .makeIconAppearance = [&host, &main] { return iconComposerAppearanceSource(host, main); },
        .readArtwork = withThemeFolderArtwork(bundledItemArtwork(host), themeIconPNG),
        .workQueue = &queues.nativeIcons,
        .mainExecutor = &main,
        .clock = &runtime.clock,
        .resourceAccess = SecurityScopedResourceAccess::system(host.securityScopedAccess),
        .customIconAssetURL = nullptr,
        .customIconAssetState = customIconAssetStates(assetStore, std::move(iconComposerCustomIcons)),
        .extendedAttributes = host.extendedAttributes,
        .fileMetadata = host.fileMetadata,
        .fileEvents = host.fileEvents,
        .folderStateQueue = &queues.folderIconState,
        .sharedFileLists = host.sharedFileLists,
        .notifications = host.distributedNotifications,
        .iconServices = host.iconServices,
        .folderSymbolImage = folderSymbolImages(),
        .folderEmojiImage = folderEmojiImages(),
        .quickLook = host.quickLook,
        .folderIconTemplates = {.files = host.fileSystem,
                                .attributes = host.extendedAttributes,
                                .temporaryDirectory = host.systemInfo->systemPath("/private/tmp"),
                                .queue = queues.folderIconTemplates},
        .supportsFolderIconState = host.systemInfo->isAtLeast(26, 0),
        .memoryPressure = host.memoryPressure.get(),
        .hasSpecialProviders = true,
        .mainBundleIdentifier = host.systemInfo->mainBundle().identifier,
        .xpcServicesFolder = host.systemInfo->mainBundle().bundlePath / "Contents" / "XPCServices",
        .dockTileRenderer = nullptr,
        .processControl = host.processControl,
        .processInspectionQueue = &queues.processInspection};
    // The simulated Mac's icon frameworks draw folders from the program's own folder artwork.
    if (auto frameworks = std::dynamic_pointer_cast<platform::sim::SimIconServices>(host.iconServices)) {
        frameworks->setArtworkPainter(folderArtworkPainter(iconServices));
    }
    graph.iconCache = ItemIconCache::create(itemIconCacheEnvironment(iconServices));
    graph.trashStateChanges = trashStateMonitor.stateChanged().connect(
        [cache = graph.iconCache.get()](TrashState state) { cache->trashStateDidChange(state); });
    ItemIconCacheServices listServices = iconServices;
    listServices.hasSpecialProviders = false;
    graph.makeApplicationListIconCache = [listServices] {
        return ItemIconCache::create(itemIconCacheEnvironment(listServices));
    };
    graph.iconPresentation = std::make_unique<IconCachePresentation>(*graph.iconCache);
    graph.folderContentsIconCache =
        FolderContentsIconCache::create(folderContentsIconServices(iconServices, queues.folderContentsIcons));
    graph.folderContentsIconPresentation =
        std::make_unique<FolderContentsIconPresentation>(*graph.folderContentsIconCache);
    WallpaperSampler::Services wallpaper;
    wallpaper.main = &main;
    wallpaper.imageWork = queues.wallpaperImageExecutor;
    wallpaper.clock = &runtime.clock;
    wallpaper.sources = WallpaperSampler::currentSources(host.screens, host.workspace);
    wallpaper.sourcesStamp = WallpaperSampler::currentSourcesStamp(host.screens, host.workspace);
    wallpaper.capture = WallpaperSampler::captureWallpaper(
        DesktopPictureEnvironment::make(host, *queues.desktopPictureExecutor, *queues.wallpaperImageExecutor));
    graph.wallpaperSampler = WallpaperSampler::create(std::move(wallpaper));
    return graph;
}

} // namespace zelmar::app
