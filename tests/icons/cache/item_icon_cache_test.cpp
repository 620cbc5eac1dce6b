#include "icons/cache/item_icon_cache.h"

#include "icons/cache/composition/item_icon_cache_services.h"

#include "docktile/shared/dock_tile_frame.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observe.h"
#include "foundation/plist/property_list.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_events.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/files/sim_file_system.h"
#include "platform/sim/files/sim_shared_file_lists.h"
#include "platform/sim/system/imaging/sim_icon_services.h"
#include "platform/sim/system/imaging/sim_quick_look.h"
#include "platform/sim/system/world_appearance.h"

#include "support/docktile/fake_dock_tile_renderer.h"
#include "support/foundation/loop_turns.h"
#include "support/icons/icloud_tagged_folder.h"
#include "support/icons/windows_program_fixture.h"
#include "support/images/png_files.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/sim/sim_world_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

namespace zelmar {
namespace {

using test_support::icnsFamily;
using test_support::itemCell;
using test_support::oneBitPNGOfZeros;
using test_support::pinnedItem;
using Cell = PalettePresentationItem;
constexpr auto kLight = ItemCustomizationAppearance::light;

std::optional<Bytes> readBundledArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The simulated Mac's codec, metered, noting where each icon decode runs.
class WatchedCodec final : public platform::ImageCodec {
public:
    WatchedCodec(std::shared_ptr<platform::ImageCodec> inner, const Executor& main, const Executor& worker)
        : inner_(std::move(inner)), main_(main), worker_(worker) {}

    Expected<Image, Error> decode(std::span<const std::uint8_t> data) const override { return inner_->decode(data); }
    Expected<Image, Error> decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const override {
        if (main_.isCurrent() || !worker_.isCurrent()) {
            ++decodesOffTheWorker;
            return inner_->decodeIcon(data, pixelDimension);
        }
        ++decodes;
        return metered_.decodeIcon(data, pixelDimension);
    }
    Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const override {
        return inner_->encodePNG(bitmap);
    }
    Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const override {
        return inner_->encodeTIFF(bitmap);
    }

    std::shared_ptr<platform::linux_host::DecodeMemoryMeter> meter =
        std::make_shared<platform::linux_host::DecodeMemoryMeter>();
    // Decodes of outside files, on the worker.
    mutable std::atomic<int> decodes = 0;
    // Decodes anywhere else: the bundled stand-in artwork only.
    mutable std::atomic<int> decodesOffTheWorker = 0;

private:
    std::shared_ptr<platform::ImageCodec> inner_;
    const Executor& main_;
    const Executor& worker_;
    platform::linux_host::LinuxImageCodec metered_{meter};
};

class ItemIconCacheTest : public platform::sim::SimWorldTest {
protected:
    ItemIconCache& cache() {
        codec = std::make_shared<WatchedCodec>(host.imageCodec, executor, worker);
        ItemIconCacheServices services = ItemIconCacheServices::local(host.fileSystem, host.bundles, codec,
                                                                      readBundledArtwork, worker, executor, clock);
        services.workspace = host.workspace;
        services.systemInfo = host.systemInfo;
        services.systemAppearance = host.systemAppearance;
        services.resourceAccess = SecurityScopedResourceAccess::system(host.securityScopedAccess);
        services.extendedAttributes = host.extendedAttributes;
        services.fileMetadata = host.fileMetadata;
        services.fileEvents = host.fileEvents;
        services.folderStateQueue = &worker;
        services.sharedFileLists = host.sharedFileLists;
        services.notifications = host.distributedNotifications;
        services.folderSymbolImage = [this](const std::string& name, double pointSize,
                                            Color color) -> std::optional<Image> {
            symbolNames.push_back(name);
            const int side = static_cast<int>(pointSize);
            if (name == "arrow.down.circle" || name == "doc.text") {
                // The Downloads and Documents glyphs, white so that a tint shows on them.
                return Image({pointSize, pointSize}, {*ImageRepresentation::filled(side, side, {255, 255, 255, 255})});
            }
            if (name != "star") {
                return std::nullopt;
            }
            symbolColors.push_back(color);
            return Image({pointSize, pointSize}, {*ImageRepresentation::filled(side, side, {0, 255, 0, 255})});
        };
        services.folderEmojiImage = [](const std::string& emoji, double pointSize) -> std::optional<Image> {
            if (emoji != "\xF0\x9F\x9A\x80") {
                return std::nullopt;
            }
            const int side = static_cast<int>(pointSize);
            return Image({pointSize, pointSize}, {*ImageRepresentation::filled(side, side, {200, 0, 200, 255})});
        };
        services.customIconAssetURL = [this](const CustomIconAssetReference& reference) -> std::optional<Url> {
            return Url::fileURL(assetPath(reference).string());
        };
        services.dockTileRenderer = dockTileRenderer;
        services.processControl = host.processControl;
        services.processInspectionQueue = &worker;
        services.quickLook = host.quickLook;
        // The icon frameworks answer on the worker, and draw the program's folder artwork.
        services.iconServices = iconFrameworks;
        iconFrameworks->setArtworkPainter(folderArtworkPainter(services));
        cache_ = ItemIconCache::create(itemIconCacheEnvironment(services));
        return *cache_;
    }

    std::vector<Color> symbolColors;
    std::vector<std::string> symbolNames;

    std::filesystem::path assetPath(const CustomIconAssetReference& reference) {
        const char* extension = reference.format == CustomIconAssetFormat::icns ? ".icns" : ".png";
        return world->hostPath("/Assets") / (reference.id.uuidString() + extension);
    }

    // Runs the icon lookups and hands their answers back, until nothing is left to do.
    void settle() {
        while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
    }

    // An application item at `macPath` of the simulated Mac.
    Cell applicationCell(int number, const std::string& macPath) {
        const std::string path = world->hostPath(macPath).string();
        PaletteItem item = pinnedItem(number, PaletteItemKind::app, "App");
        item.path = path;
        ResolvedItem resolved{item, Url::fileURL(path, DirectoryHint::isDirectory)};
        return test_support::fileCell(resolved);
    }

    // An application at `macPath` whose icon file is `iconFile`, holding `icon`.
    Cell applicationWithIcon(int number, const std::string& macPath, const std::string& iconFile, const Bytes& icon) {
        writeBundle(number, macPath, iconFile);
        writeIconFile(macPath, iconFile, icon);
        return applicationCell(number, macPath);
    }

    // A folder item at `macPath` of the simulated Mac, made on its disk.
    Cell folderCell(int number, const std::string& macPath) {
        const std::string path = world->hostPath(macPath).string();
        std::filesystem::create_directories(path);
        PaletteItem item = pinnedItem(number, PaletteItemKind::folder, "Folder");
        item.path = path;
        ResolvedItem resolved{item, Url::fileURL(path, DirectoryHint::isDirectory)};
        return test_support::fileCell(resolved);
    }

    // The same, with a palette label of its own.
    Cell labelledFolderCell(int number, const std::string& macPath, FolderLabelColor label) {
        Cell cell = folderCell(number, macPath);
        ItemCustomization customization;
        customization.customLabel = label;
        cell.customization = customization;
        return cell;
    }

    void writeBundle(int number, const std::string& macPath, const std::string& iconFile) {
        const std::filesystem::path contents = world->hostPath(macPath) / "Contents";
        std::filesystem::create_directories(contents / "Resources");
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.example.App"
            << number << "</string><key>CFBundleIconFile</key><string>" << iconFile << "</string></dict></plist>\n";
    }

    std::filesystem::path iconFilePath(const std::string& macPath, const std::string& iconFile) {
        return world->hostPath(macPath) / "Contents" / "Resources" / iconFile;
    }

    void writeIconFile(const std::string& macPath, const std::string& iconFile, const Bytes& icon) {
        std::ofstream(iconFilePath(macPath, iconFile), std::ios::binary)
            .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    }

    Image icon(const Cell& cell, double size = 64) {
        return cache_->resolveIcon(cell, size, size, kLight, false, false);
    }

    // A view drawing the cell as the palettes do, counting how often it is told to draw again.
    ObservationHandle watch(const Cell& cell, int& changes) {
        return observe(
            executor,
            [this, cell] {
                (void)cache_->iconRevision(cell);
                (void)cache_->resolveIcon(cell, 64, 64, kLight, false, false);
            },
            [&changes] { ++changes; });
    }

    // The icon once every lookup it started has run.
    Image loaded(const Cell& cell, double size = 64) {
        for (int round = 0; round < 4; ++round) {
            (void)icon(cell, size);
            settle();
        }
        return icon(cell, size);
    }

    static bool isTransparent(const Image& image) {
        const std::optional<ImageRepresentation> bitmap = rasterized(image, 32, 32);
        return !bitmap || (bitmap->pixel(0, 0).alpha == 0 && bitmap->pixel(16, 16).alpha == 0);
    }

    // The colour at the middle of the image drawn at `side` pixels.
    static PremultipliedPixel middle(const Image& image, int side = 32) {
        const std::optional<ImageRepresentation> bitmap = rasterized(image, side, side);
        return bitmap ? bitmap->pixel(side / 2, side / 2) : PremultipliedPixel{};
    }

    // Beside the middle of the image drawn at 32 pixels, clear of a stave down its middle.
    static PremultipliedPixel bodyOfBin(const Image& image) {
        const std::optional<ImageRepresentation> bitmap = rasterized(image, 32, 32);
        return bitmap ? bitmap->pixel(14, 16) : PremultipliedPixel{};
    }

    ManualExecutor worker{"icons"};
    std::shared_ptr<platform::sim::SimIconServices> iconFrameworks =
        std::make_shared<platform::sim::SimIconServices>(nullptr, &worker);
    std::shared_ptr<test_support::FakeDockTileRenderer> dockTileRenderer =
        std::make_shared<test_support::FakeDockTileRenderer>();
    std::shared_ptr<WatchedCodec> codec;
    std::shared_ptr<ItemIconCache> cache_;
};

TEST_F(ItemIconCacheTest, ApplicationsShowTheirOwnIconFileAndItemsTheBundledArtwork) {
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(128, 128, {0, 0, 200, 255}));
    const Cell own = applicationWithIcon(1, "/Applications/Own.app", "AppIcon.png", blue);
    EXPECT_TRUE(isTransparent(icon(own))) << "a blank icon of its size while it loads";
    const Image shown = loaded(own);
    EXPECT_EQ(shown.size(), (Size{64, 64}));
    EXPECT_EQ(middle(shown).blue, 200);
    EXPECT_TRUE(icon(own).isSameImage(shown)) << "the completed icon, under the same signature";

    const Image generic = loaded(applicationCell(2, "/Applications/Gone.app"));
    EXPECT_FALSE(isTransparent(generic)) << "the generic application artwork";
    EXPECT_FALSE(isTransparent(loaded(itemCell(pinnedItem(3, PaletteItemKind::folder, "Documents")))));
    EXPECT_FALSE(isTransparent(loaded(itemCell(pinnedItem(4, PaletteItemKind::trash)))));
    EXPECT_TRUE(isTransparent(icon(itemCell(pinnedItem(5, PaletteItemKind::divider))))) << "a blank square";
    EXPECT_GT(codec->decodes, 0);
    EXPECT_LE(cache_->cachedByteCount(), ItemIconCache::kByteBudget);
}

// A magnified palette renders its icons at their magnified size; still again, it shows them at
// their own. What was rendered for the magnified size is let go unless its size is named, what the
// cells show is kept (the same images, not rendered again), and magnifying again renders the same
// pixels anew.
TEST_F(ItemIconCacheTest, RenderingsNoCellShowsAreLetGoAndMadeAgainWhenAskedFor) {
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(256, 256, {0, 0, 200, 255}));
    const Cell own = applicationWithIcon(1, "/Applications/Own.app", "AppIcon.png", blue);
    const Cell folder = itemCell(pinnedItem(2, PaletteItemKind::folder, "Documents"));
    const Image atRest = loaded(own);
    const Image folderAtRest = loaded(folder);
    const Image magnified = loaded(own, 128);
    const Image folderMagnified = loaded(folder, 128);
    ASSERT_TRUE(icon(own, 128).isSameImage(magnified));

    // The palette is still: its cells are shown at their own size again.
    const Image shown = icon(own);
    const Image folderShown = icon(folder);
    EXPECT_EQ(shown.size(), atRest.size());
    const std::int64_t held = cache_->cachedByteCount();
    cache_->releaseRenderingsNotShown();
    EXPECT_LT(cache_->cachedByteCount(), held);
    EXPECT_TRUE(icon(own).isSameImage(shown)) << "what a cell shows is kept";
    EXPECT_TRUE(icon(folder).isSameImage(folderShown));
    EXPECT_EQ(middle(folderShown), middle(folderAtRest));
    const std::int64_t kept = cache_->cachedByteCount();
    cache_->releaseRenderingsNotShown();
    EXPECT_EQ(cache_->cachedByteCount(), kept) << "nothing more to let go";

    for (const auto& [cell, before] : {std::pair(own, magnified), std::pair(folder, folderMagnified)}) {
        const Image again = icon(cell, 128);
        EXPECT_FALSE(again.isSameImage(before)) << "rendered again";
        EXPECT_EQ(again.size(), before.size());
        EXPECT_EQ(middle(again, 128), middle(before, 128));
    }

    // The palettes name the size their next magnification draws at: those renderings stay.
    const Image named = icon(own, 128);
    (void)icon(own);
    cache_->releaseRenderingsNotShown({128});
    EXPECT_TRUE(icon(own, 128).isSameImage(named));
}

// A folder's renderings were made before its icon's source changed: no lookup finds them again, so
// they go even at the size named for the next magnification, and what the lookups find now stays.
TEST_F(ItemIconCacheTest, RenderingsOfAnIconWhoseSourceChangedGoEvenAtANamedSize) {
    cache();
    const Cell folder = folderCell(1, "/Projects");
    const auto drawAtBothSizes = [&] {
        (void)loaded(folder, 128);
        (void)loaded(folder);
        cache_->releaseRenderingsNotShown({128});
    };
    drawAtBothSizes();
    const Image before = icon(folder, 128);
    const std::int64_t heldForOneSource = cache_->cachedByteCount();
    cache_->releaseRenderingsNotShown({128});
    ASSERT_TRUE(icon(folder, 128).isSameImage(before)) << "a rendering at a named size that a lookup finds stays";

    cache_->itemIconSourcesChanged({world->hostPath("/Projects").string()});
    drawAtBothSizes();
    EXPECT_FALSE(icon(folder, 128).isSameImage(before)) << "drawn anew from the new source";
    EXPECT_EQ(cache_->cachedByteCount(), heldForOneSource) << "what was drawn from the old source went";
}

// A start resolves thousands of items, and each change of an icon's source revises: it asks only
// the cells that named the source, and revises exactly those that still do.
TEST_F(ItemIconCacheTest, ARevisionAsksOnlyTheCellsThatNamedTheChangedSource) {
    cache();
    std::vector<Cell> cells;
    for (int number = 1; number <= 12; ++number) {
        cells.push_back(folderCell(number, "/Projects/" + std::to_string(number)));
    }
    cells.push_back(folderCell(13, "/Projects/1"));
    for (const Cell& cell : cells) {
        (void)loaded(cell);
    }
    std::vector<std::uint64_t> before;
    for (const Cell& cell : cells) {
        before.push_back(cache_->state().iconRevision(cell));
    }
    cache_->itemIconSourcesChanged({world->hostPath("/Projects/1").string()});
    EXPECT_EQ(cache_->state().recordsAskedByLastRevision, 2u);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const bool namesIt = index == 0 || index == 12;
        EXPECT_EQ(cache_->state().iconRevision(cells[index]) != before[index], namesIt) << "cell " << index + 1;
    }
}

TEST_F(ItemIconCacheTest, AnApplicationWithADockTilePlugInShowsItsLiveTile) {
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(128, 128, {0, 0, 200, 255}));
    const Cell tiles = applicationWithIcon(1, "/Applications/Tiles.app", "AppIcon.png", blue);
    const std::filesystem::path contents = world->hostPath("/Applications/Tiles.app") / "Contents";
    std::filesystem::create_directories(contents / "PlugIns" / "Tile.docktileplugin");
    std::ofstream(contents / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example.Tiles</string><key>CFBundleIconFile</key>"
           "<string>AppIcon.png</string><key>NSDockTilePlugIn</key><string>Tile.docktileplugin</string></dict>"
           "</plist>\n";
    EXPECT_TRUE(isTransparent(loaded(tiles))) << "pending until the session's first result";
    ASSERT_EQ(dockTileRenderer->started.size(), 1u);

    dockTileRenderer->started[0].iconDidChange(DockTileIconUpdate::image(Bytes(kDockTilePayloadSize, 100)));
    const Image tile = loaded(tiles);
    EXPECT_EQ(middle(tile).red, 100);
    EXPECT_EQ(middle(tile).blue, 100);

    dockTileRenderer->started[0].rendererDidStop();
    EXPECT_EQ(middle(loaded(tiles)).red, 100) << "the last tile stays";
    cache_->invalidateAllIcons();
    EXPECT_EQ(dockTileRenderer->started[0].session->cancels, 0) << "a session that ended is not cancelled again";
    (void)loaded(tiles);
    ASSERT_EQ(dockTileRenderer->started.size(), 2u) << "discarded, the application is tried again";
    cache_->invalidateAllIcons();
    EXPECT_EQ(dockTileRenderer->started[1].session->cancels, 1);
}

// An icon key that names a path leaves the bundle's resources: it counts as no icon of its own.
// A Windows program run under Wine is a process of the Wine loader that mapped the program's
// executable; its cell shows the icon stored in that executable, fitted into the icon shape.
TEST_F(ItemIconCacheTest, AWindowsProgramRunUnderWineShowsTheIconOfItsExecutable) {
    cache();
    const Bytes green = *host.imageCodec->encodePNG(*ImageRepresentation::filled(32, 32, {0, 180, 0, 255}));
    const std::filesystem::path program =
        world->hostPath("/Users/user/.wine/drive_c/Program Files/Notepad/notepad.exe");
    test_support::writeFile(program, test_support::windowsExecutableWithIcon(green));
    const std::filesystem::path library = world->hostPath("/Users/user/.wine/drive_c/windows/system32/user32.dll");
    test_support::writeFile(library, {'M', 'Z'});
    const auto launch = [&](const std::filesystem::path& loader) {
        const platform::Pid pid = world->apps().launchProgram({"Notepad", loader, {library, program}});
        RunningApplicationDescriptor application =
            test_support::runningApplication("", pid, static_cast<std::uint64_t>(pid), "Notepad");
        application.id.bundleIdentifier = std::nullopt;
        application.bundleURL = std::nullopt;
        application.executableURL = Url::fileURL(loader.string());
        return test_support::runningCell(application);
    };
    const Cell notepad = launch(world->hostPath("/opt/wine/bin/wine64-preloader"));
    const Cell native = launch(world->hostPath("/opt/tools/bin/notepad-viewer"));

    EXPECT_TRUE(isTransparent(icon(notepad))) << "pending while its process is inspected";
    const Image shown = loaded(notepad);
    EXPECT_EQ(middle(shown).green, 180);
    EXPECT_EQ(rasterized(shown, 64, 64)->pixel(2, 32).alpha, 0) << "inside the icon's body";
    EXPECT_NE(middle(loaded(native)).green, 180) << "a process of no Wine loader keeps its own icon";

    // The cache forgets it with its other icons; the process is inspected afresh, and a program
    // that has quit meanwhile keeps the ordinary icon.
    cache_->invalidateAllIcons();
    ASSERT_TRUE(world->apps().quit(
        std::get<Cell::RunningApplication>(notepad.content.value()).application->id.processIdentifier));
    EXPECT_NE(middle(loaded(notepad)).green, 180);
}

TEST_F(ItemIconCacheTest, AnIconKeyThatIsNoPlainFileNameGivesTheGenericIcon) {
    struct Case {
        const char* iconFile;
        bool ownIcon;
    };
    const std::vector<Case> cases = {
        {"AppIcon.png", true},
        {"AppIcon", true},
        {"../Secret.png", false},
        {"../Secret", false},
        {"Art/Inner.png", false},
        {"..", false},
        {".", false},
        {"Art/../../Secret.png", false},
    };
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(64, 64, {0, 0, 200, 255}));
    int number = 0;
    for (const Case& test : cases) {
        ++number;
        const std::string macPath = "/Applications/Probe" + std::to_string(number) + ".app";
        writeBundle(number, macPath, test.iconFile);
        const std::filesystem::path contents = world->hostPath(macPath) / "Contents";
        std::filesystem::create_directories(contents / "Resources" / "Art");
        writeIconFile(macPath, "AppIcon.png", blue);
        writeIconFile(macPath, "Art/Inner.png", blue);
        writeIconFile(macPath, "../Secret.png", blue);
        EXPECT_EQ(middle(loaded(applicationCell(number, macPath))).blue == 200, test.ownIcon) << test.iconFile;
    }
}

// Bad icon files: none crashes, hangs or costs more than a bounded read; each gives the generic
// application icon, decoded on the worker within a small memory bound.
TEST_F(ItemIconCacheTest, BadIconFilesGiveTheGenericIconWithinASmallMemoryBound) {
    cache();
    const Bytes zeros = oneBitPNGOfZeros(16384, 16384);
    const Bytes large = oneBitPNGOfZeros(4096, 4096);
    const Bytes truncated(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2));
    // A bundle that names no icon file shows the generic application artwork.
    writeBundle(99, "/Applications/Plain.app", "");
    const Image generic = loaded(applicationCell(99, "/Applications/Plain.app"));
    struct Case {
        const char* name;
        std::function<void(const std::string& macPath)> make;
    };
    const auto write = [&](Bytes bytes) {
        return [this, bytes](const std::string& macPath) { writeIconFile(macPath, "AppIcon.icns", bytes); };
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) {}},
        {"truncated", write(truncated)},
        {"absurd dimensions", write(zeros)},
        {"damaged family", write(icnsFamily({{"ic10", truncated}}))},
        {"a FIFO", [&](const std::string& macPath) { ::mkfifo(iconFilePath(macPath, "AppIcon.icns").c_str(), 0600); }},
        {"a link to a device",
         [&](const std::string& macPath) {
             std::filesystem::create_symlink("/dev/zero", iconFilePath(macPath, "AppIcon.icns"));
         }},
        {"1 GB",
         [&](const std::string& macPath) {
             std::ofstream(iconFilePath(macPath, "AppIcon.icns")).close();
             std::filesystem::resize_file(iconFilePath(macPath, "AppIcon.icns"), std::uintmax_t{1} << 30);
         }},
    };
    int number = 0;
    for (const Case& test : cases) {
        ++number;
        const std::string macPath = "/Applications/Bad" + std::to_string(number) + ".app";
        writeBundle(number, macPath, "AppIcon.icns");
        test.make(macPath);
        const Image shown = loaded(applicationCell(number, macPath));
        EXPECT_FALSE(isTransparent(shown)) << test.name;
        EXPECT_EQ(middle(shown), middle(generic)) << test.name;
    }
    // The whole 4096-pixel member alone would be 64 MiB.
    EXPECT_LE(codec->meter->largestPeakBytes(), 1024u * 1024u);
}

// Custom icons are decoded on the worker, never on the main thread: a PNG or an icon family that
// decodes is drawn once its decode is back, and the cell's view is told; a damaged, hostile or
// unreadable one gives the cell's own icon.
TEST_F(ItemIconCacheTest, CustomIconsAreDecodedOnTheWorkerAndDamagedOnesGiveTheCellsOwnIcon) {
    ItemIconCache& icons = cache();
    std::filesystem::create_directories(world->hostPath("/Assets"));
    const Bytes red = *host.imageCodec->encodePNG(*ImageRepresentation::filled(256, 256, {220, 0, 0, 255}));
    const Bytes truncated(red.begin(), red.begin() + static_cast<std::ptrdiff_t>(red.size() / 2));
    const Image plain = loaded(itemCell(pinnedItem(9, PaletteItemKind::folder, "Documents")));
    struct Case {
        const char* name;
        CustomIconAssetFormat format;
        std::function<void(const std::filesystem::path& file)> make;
        bool drawn;
    };
    const auto bytes = [](Bytes content) {
        return [content](const std::filesystem::path& file) {
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        };
    };
    const auto fifo = [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); };
    const auto device = [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); };
    const auto huge = [](const std::filesystem::path& file) {
        std::ofstream(file).close();
        std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    };
    const std::vector<Case> cases = {
        {"PNG", CustomIconAssetFormat::png, bytes(red), true},
        {"icon family", CustomIconAssetFormat::icns, bytes(icnsFamily({{"ic08", red}})), true},
        {"truncated PNG", CustomIconAssetFormat::png, bytes(truncated), false},
        {"damaged family", CustomIconAssetFormat::icns, bytes(icnsFamily({{"ic08", truncated}})), false},
        {"absurd PNG", CustomIconAssetFormat::png, bytes(oneBitPNGOfZeros(16384, 16384)), false},
        {"not an image", CustomIconAssetFormat::png, bytes(Bytes{'h', 'e', 'l', 'l', 'o'}), false},
        {"missing", CustomIconAssetFormat::png, [](const std::filesystem::path&) {}, false},
        {"a FIFO", CustomIconAssetFormat::png, fifo, false},
        {"a link to a device", CustomIconAssetFormat::icns, device, false},
        {"1 GB", CustomIconAssetFormat::png, huge, false},
    };
    int number = 10;
    for (const Case& test : cases) {
        const CustomIconAssetReference reference{Uuid::random(), test.format, false};
        test.make(assetPath(reference));
        Cell cell = itemCell(pinnedItem(++number, PaletteItemKind::folder, "Documents"));
        ItemCustomization customization;
        customization.allIcon = reference;
        cell.customization = customization;
        const int decodesBefore = codec->decodes;
        int changes = 0;
        ObservationHandle view = watch(cell, changes);
        executor.runUntilIdle();
        EXPECT_FALSE(icons.customIconImage(reference, false, 64).has_value()) << test.name << ": not decoded yet";
        EXPECT_EQ(codec->decodes, decodesBefore) << test.name << ": nothing is decoded before the worker runs";
        settle();
        EXPECT_GE(changes, 1) << test.name << ": the view is told when the decode is back";
        EXPECT_EQ(icons.customIconImage(reference, false, 64).has_value(), test.drawn) << test.name;
        const Image shown = loaded(cell);
        EXPECT_EQ(middle(shown).red == 220, test.drawn) << test.name;
        if (!test.drawn) {
            EXPECT_EQ(middle(shown), middle(plain)) << test.name;
        }
    }
    EXPECT_EQ(codec->decodesOffTheWorker, 0) << "the bundled artwork only, none here";
    EXPECT_LE(codec->meter->largestPeakBytes(), 1024u * 1024u);
}

// A decode that does not come back holds up nothing: the cell waits with a blank icon and falls
// back to its own artwork at its deadline, and a later invalidation drops the decode.
TEST_F(ItemIconCacheTest, ACustomIconDecodeThatNeverReturnsFallsBackAtTheDeadline) {
    ItemIconCache& icons = cache();
    std::filesystem::create_directories(world->hostPath("/Assets"));
    const CustomIconAssetReference reference{Uuid::random(), CustomIconAssetFormat::png, false};
    const Bytes red = *host.imageCodec->encodePNG(*ImageRepresentation::filled(64, 64, {220, 0, 0, 255}));
    std::ofstream(assetPath(reference), std::ios::binary)
        .write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
    Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    ItemCustomization customization;
    customization.allIcon = reference;
    trash.customization = customization;
    EXPECT_FALSE(icons.prepareIcons({trash}, 64, kLight, IconPreparationMode::registerPending, 64));
    EXPECT_TRUE(isTransparent(icon(trash))) << "waiting for its custom icon";
    clock.advance(std::chrono::seconds(5), executor);
    executor.runUntilIdle();
    const Image fallback = icon(trash);
    EXPECT_FALSE(isTransparent(fallback)) << "the Trash artwork";
    EXPECT_NE(middle(fallback).red, 220);
    icons.invalidateCustomIcons();
    settle();
    EXPECT_EQ(codec->decodes, 0) << "the dropped decode never ran";
    EXPECT_EQ(middle(loaded(trash)).red, 220) << "asked again, it is decoded";
}

TEST_F(ItemIconCacheTest, TheTrashFollowsItsStateAndExactlyItsViewIsToldOfTheChange) {
    ItemIconCache& icons = cache();
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    const Cell folder = itemCell(pinnedItem(2, PaletteItemKind::folder, "Documents"));
    const Image empty = loaded(trash);
    (void)loaded(folder);
    int trashChanges = 0;
    int folderChanges = 0;
    ObservationHandle trashView = watch(trash, trashChanges);
    ObservationHandle folderView = watch(folder, folderChanges);
    executor.runUntilIdle();
    icons.trashStateDidChange(TrashState::full);
    executor.runUntilIdle();
    EXPECT_EQ(trashChanges, 1);
    EXPECT_EQ(folderChanges, 0) << "a cell not drawn from the Trash is not drawn again";
    EXPECT_FALSE(loaded(trash).isSameImage(empty));
    icons.trashStateDidChange(TrashState::full);
    settle();
    EXPECT_EQ(trashChanges, 1) << "the same state changes nothing";
}

// Which artwork an empty Trash was drawn from, told by the body of its bin beside the middle stave:
// the system artwork bundle's pale blue bin, the Dock's dark bin, or the program's grey stand-in.
enum class TrashArtwork { system, dark, standIn };

std::ostream& operator<<(std::ostream& stream, TrashArtwork artwork) {
    return stream << (artwork == TrashArtwork::system ? "system" : artwork == TrashArtwork::dark ? "dark" : "stand-in");
}

TEST_F(ItemIconCacheTest, TheTrashIsDrawnFromTheSystemArtworkBundlesAndFallsBackWithoutThem) {
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    const auto artworkOf = [&](const Image& image) {
        const PremultipliedPixel pixel = bodyOfBin(image);
        if (pixel.red < 150 && pixel.alpha > 128) {
            return TrashArtwork::dark;
        }
        return pixel.blue > pixel.red + 20 ? TrashArtwork::system : TrashArtwork::standIn;
    };
    struct Case {
        const char* name;
        bool dark;
        const char* removedBundle;
        TrashArtwork artwork;
        const char* logLine;
    };
    // In this order: each case removes its bundle for good.
    const std::vector<Case> cases = {
        {"light", false, nullptr, TrashArtwork::system, nullptr},
        {"dark", true, nullptr, TrashArtwork::dark, nullptr},
        {"dark without the Dock's bundle", true, "Dock.app", TrashArtwork::system,
         "Could not load dark Trash artwork s-trashempty2, trashempty2 from unavailable Dock bundle, using standard "
         "artwork"},
        {"without the system artwork bundle", false, "CoreTypes.bundle", TrashArtwork::standIn,
         "Could not load system artwork bundle "},
    };
    for (const Case& test : cases) {
        LogCapture logs;
        world->appearance().setDark(test.dark);
        executor.runUntilIdle();
        if (test.removedBundle) {
            world->removeSystemBundle(test.removedBundle);
        }
        cache();
        EXPECT_EQ(artworkOf(loaded(trash)), test.artwork) << test.name;
        if (test.logLine) {
            const std::vector<std::string> lines = logs.messages();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.starts_with(test.logLine);
            })) << test.name;
        }
    }
}

TEST_F(ItemIconCacheTest, TheTrashTurnsDarkWithTheSystemAppearanceAndItsViewIsTold) {
    ItemIconCache& icons = cache();
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    const Image light = loaded(trash);
    int changes = 0;
    ObservationHandle view = watch(trash, changes);
    executor.runUntilIdle();
    world->appearance().setDark(true);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    const Image dark = loaded(trash);
    EXPECT_LT(bodyOfBin(dark).red, 150) << "the Dock's dark bin";
    EXPECT_GT(bodyOfBin(light).red, 150);
    icons.trashStateDidChange(TrashState::full);
    EXPECT_FALSE(loaded(trash).isSameImage(dark)) << "the dark full bin";
}

// A change of the system's colours is a folder colour change: rendered images are dropped and every
// view draws again; a tinted folder keeps its label colour.
TEST_F(ItemIconCacheTest, AFolderColourChangeDrawsFoldersAgain) {
    ItemIconCache& icons = cache();
    const Cell folder = labelledFolderCell(1, "/Users/Shared/Labelled", FolderLabelColor::green);
    const Image tinted = loaded(folder);
    EXPECT_GT(middle(tinted).green, middle(tinted).red + 40) << "the green label's tint";
    int changes = 0;
    ObservationHandle view = watch(folder, changes);
    executor.runUntilIdle();
    const std::uint64_t generation = icons.appearanceGeneration();
    world->appearance().setAccentColor(AccentColor::orange);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(icons.appearanceGeneration(), generation + 1);
    const Image again = loaded(folder);
    EXPECT_FALSE(again.isSameImage(tinted)) << "drawn afresh";
    EXPECT_EQ(middle(again), middle(tinted));
}

// A palette folder shows what the system's icon frameworks draw for it; when they cannot draw it,
// the folder keeps the standard folder icon.
TEST_F(ItemIconCacheTest, AFolderShowsTheArtworkTheIconFrameworksDraw) {
    cache();
    const Cell folder = labelledFolderCell(1, "/Users/Shared/Framed", FolderLabelColor::blue);
    const Image drawn = loaded(folder);
    EXPECT_GT(middle(drawn).blue, middle(drawn).red + 40) << "the blue label's tint";
    const std::vector<platform::FolderArtworkDrawing> drawings = iconFrameworks->drawings();
    ASSERT_FALSE(drawings.empty());
    EXPECT_EQ(drawings.back().typeIdentifier, "public.folder");
    EXPECT_EQ(drawings.back().systemTintColor, 7) << "blue is Finder label 4, tint 7";

    cache_.reset();
    iconFrameworks = std::make_shared<platform::sim::SimIconServices>(nullptr, &worker);
    iconFrameworks->removeClass("ISTypeIcon");
    cache();
    const LogCapture logs;
    const Image standard = loaded(folder);
    EXPECT_FALSE(isTransparent(standard));
    EXPECT_NE(middle(standard), middle(drawn)) << "not tinted: the standard folder icon";
    const std::vector<std::string> messages = logs.messages("items");
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Native folder artwork is unavailable for " + world->hostPath("/Users/Shared/Framed").string() +
                            ", requesting public artwork"),
              messages.end());
}

// The Finder label of a folder on disk, as the Finder stores it in the folder's Finder information.
void setFinderLabel(const std::string& path, std::uint8_t label) {
    std::uint8_t info[32] = {};
    info[9] = static_cast<std::uint8_t>(label << 1);
    ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0), 0);
}

TEST_F(ItemIconCacheTest, AFolderShowsItsFinderLabelAndFollowsItsChangeOnDisk) {
    ItemIconCache& icons = cache();
    const Cell folder = folderCell(1, "/Users/Shared/Projects");
    const std::string path = world->hostPath("/Users/Shared/Projects").string();
    if (::setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    setFinderLabel(path, 6);
    const Image red = loaded(folder);
    EXPECT_GT(middle(red).red, middle(red).green + 40) << "the red label's tint";
    int changes = 0;
    ObservationHandle view = watch(folder, changes);
    executor.runUntilIdle();

    setFinderLabel(path, 2);
    std::dynamic_pointer_cast<platform::linux_host::LinuxFileEvents>(host.fileEvents)->flushAll();
    const Image green = loaded(folder);
    EXPECT_GE(changes, 1) << "the view is told to draw again";
    EXPECT_GT(middle(green).green, middle(green).red + 40) << "the green label's tint, without a restart";
    EXPECT_LE(icons.cachedByteCount(), ItemIconCache::kByteBudget);
}

// An iCloud folder takes its colour from its tags, as the Finder's tag definitions colour them, and
// follows a change of those definitions.
TEST_F(ItemIconCacheTest, AnICloudFolderIsColouredByItsTagsAndFollowsTheirDefinitions) {
    (void)cache();
    Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    ASSERT_TRUE(home.has_value());
    const std::optional<std::filesystem::path> folder = test_support::makeTaggedICloudFolder(*home, "Tagged", "Work");
    if (!folder) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    PaletteItem item = pinnedItem(1, PaletteItemKind::folder, "Tagged");
    item.path = folder->string();
    const Cell tagged = test_support::fileCell(ResolvedItem{item, Url::fileURL(item.path, DirectoryHint::isDirectory)});
    auto& lists = dynamic_cast<platform::sim::SimSharedFileLists&>(*host.sharedFileLists);
    lists.setTags({{"Work", PlistValue(std::int64_t{6})}});

    const Image red = loaded(tagged);
    EXPECT_GT(middle(red).red, middle(red).green + 40) << "the red of the tag Work";
    int changes = 0;
    ObservationHandle view = watch(tagged, changes);
    executor.runUntilIdle();

    lists.setTags({{"Work", PlistValue(std::int64_t{2})}});
    const Image green = loaded(tagged);
    EXPECT_GE(changes, 1) << "the view is told to draw again";
    EXPECT_GT(middle(green).green, middle(green).red + 40) << "the green the tag Work has now";
}

// A folder's Finder symbol is drawn onto its artwork in its label's colour, above the middle; a
// symbol the system cannot draw leaves the artwork as it is.
TEST_F(ItemIconCacheTest, AFolderSymbolIsDrawnOntoTheFoldersArtwork) {
    (void)cache();
    const Cell starred = folderCell(1, "/Users/Shared/Starred");
    const Cell unknown = folderCell(2, "/Users/Shared/Unknown");
    const std::string starredPath = world->hostPath("/Users/Shared/Starred").string();
    const std::string unknownPath = world->hostPath("/Users/Shared/Unknown").string();
    if (::setxattr(starredPath.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    for (const auto& [path, json] : {std::pair{starredPath, std::string(R"({"sym":"star"})")},
                                     std::pair{unknownPath, std::string(R"({"sym":"no.such.symbol"})")}}) {
        ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.icon.folder#S", json.data(), json.size(), 0), 0);
        setFinderLabel(path, 6);
    }
    const Image withSymbol = loaded(starred);
    const PremultipliedPixel centre = rasterized(withSymbol, 64, 64)->pixel(32, 36);
    EXPECT_EQ(centre, (PremultipliedPixel{0, 255, 0, 255})) << "the symbol's middle, 220/512 above the bottom";
    ASSERT_FALSE(symbolColors.empty());
    EXPECT_EQ(symbolColors.back(), folderSymbolColor(finderLabelColor(FolderLabelColor::red)));
    const Image without = loaded(unknown);
    EXPECT_GT(middle(without).red, middle(without).green + 40) << "the red label's tint, without a symbol";
}

// A folder that shows a pasted image is drawn by QuickLook, as the system shows it.
TEST_F(ItemIconCacheTest, AFolderWithAPastedImageShowsQuickLooksThumbnail) {
    (void)cache();
    const Cell pasted = folderCell(1, "/Users/Shared/Pasted");
    const std::string path = world->hostPath("/Users/Shared/Pasted").string();
    if (::setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    std::uint8_t info[32] = {};
    info[8] = 0x04;
    ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0), 0);
    const PremultipliedPixel thumbnail{250, 120, 10, 255};
    auto quickLook = std::dynamic_pointer_cast<platform::sim::SimQuickLook>(host.quickLook);
    quickLook->setAnswer(path, *ImageRepresentation::filled(128, 128, thumbnail));
    EXPECT_EQ(middle(loaded(pasted)), thumbnail);
    ASSERT_FALSE(quickLook->requests().empty());
    EXPECT_EQ(quickLook->requests().back().url.path(), path);
}

// A folder's emoji is drawn where a symbol would be, in its own colours over the label's tint, and
// wins over a symbol; an emoji the system cannot draw leaves the tinted artwork.
TEST_F(ItemIconCacheTest, AFolderEmojiIsDrawnOntoTheFoldersArtwork) {
    (void)cache();
    const Cell rocket = folderCell(1, "/Users/Shared/Rocket");
    const Cell unknown = folderCell(2, "/Users/Shared/Undrawable");
    const std::string rocketPath = world->hostPath("/Users/Shared/Rocket").string();
    const std::string unknownPath = world->hostPath("/Users/Shared/Undrawable").string();
    if (::setxattr(rocketPath.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    for (const auto& [path, json] :
         {std::pair{rocketPath, std::string("{\"sym\":\"star\",\"emoji\":\"\xF0\x9F\x9A\x80\"}")},
          std::pair{unknownPath, std::string(R"({"emoji":"?"})")}}) {
        ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.icon.folder#S", json.data(), json.size(), 0), 0);
        setFinderLabel(path, 2);
    }
    const Image withEmoji = loaded(rocket);
    EXPECT_EQ(rasterized(withEmoji, 64, 64)->pixel(32, 36), (PremultipliedPixel{200, 0, 200, 255}))
        << "the emoji's middle, untinted, 220/512 above the bottom";
    const Image without = loaded(unknown);
    EXPECT_GT(middle(without).green, middle(without).red + 40) << "the green label's tint, without an emoji";
}

// A special folder shows its kind's artwork, tinted with its label like any folder; given a Finder
// symbol it shows the plain artwork with the symbol instead.
TEST_F(ItemIconCacheTest, ASpecialFolderShowsItsKindsArtworkUnlessItHasASymbol) {
    (void)cache();
    Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    ASSERT_TRUE(home.has_value());
    const std::filesystem::path downloads = *home / "Downloads";
    const std::filesystem::path plain = *home / "Downloaded";
    std::filesystem::create_directories(downloads);
    std::filesystem::create_directories(plain);
    if (::setxattr(downloads.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    const auto cell = [](int number, const std::filesystem::path& path) {
        PaletteItem item = pinnedItem(number, PaletteItemKind::folder, path.filename().string());
        item.path = path.string();
        return test_support::fileCell(ResolvedItem{item, Url::fileURL(item.path, DirectoryHint::isDirectory)});
    };
    // The glyph's middle, 220/512 above the bottom, as a folder symbol's.
    const auto glyph = [](const Image& image) { return rasterized(image, 64, 64)->pixel(32, 36); };

    const std::filesystem::path documents = *home / "Documents";
    std::filesystem::create_directories(documents);
    setFinderLabel(documents.string(), 2);

    const PremultipliedPixel special = glyph(loaded(cell(1, downloads)));
    EXPECT_EQ(special, (PremultipliedPixel{255, 255, 255, 255})) << "the Downloads glyph";
    EXPECT_NE(glyph(loaded(cell(2, plain))), special) << "a folder of another name is plain";
    const PremultipliedPixel tinted = glyph(loaded(cell(3, documents)));
    EXPECT_GT(tinted.green, tinted.red + 40) << "the Documents glyph takes the green label's tint with the folder";

    const std::filesystem::path starred = *home / "Movies";
    std::filesystem::create_directories(starred);
    const std::string json = R"({"sym":"star"})";
    ASSERT_EQ(::setxattr(starred.c_str(), "user.com.apple.icon.folder#S", json.data(), json.size(), 0), 0);
    symbolNames.clear();
    (void)loaded(cell(4, starred));
    EXPECT_NE(std::find(symbolNames.begin(), symbolNames.end(), "star"), symbolNames.end());
    EXPECT_EQ(std::find(symbolNames.begin(), symbolNames.end(), "film"), symbolNames.end())
        << "no film glyph under the Finder symbol";
}

// A folder that shows an entry looks full, an empty one empty, and a file arriving turns the one
// into the other; the stored style "empty" keeps a folder empty whatever it holds.
TEST_F(ItemIconCacheTest, AFolderLooksFullWhileItShowsAnEntry) {
    (void)cache();
    const Cell full = folderCell(1, "/Users/Shared/Full");
    const Cell empty = folderCell(2, "/Users/Shared/Empty");
    std::ofstream(world->hostPath("/Users/Shared/Full/note.txt")) << "x";
    std::ofstream(world->hostPath("/Users/Shared/Full/.hidden")) << "x";
    std::ofstream(world->hostPath("/Users/Shared/Empty/.hidden")) << "x";
    PaletteItem keptEmpty = pinnedItem(3, PaletteItemKind::folder, "Full");
    keptEmpty.path = world->hostPath("/Users/Shared/Full").string();
    keptEmpty.folderIconStyle = FolderIconStyle::empty;
    const Cell styled =
        test_support::fileCell(ResolvedItem{keptEmpty, Url::fileURL(keptEmpty.path, DirectoryHint::isDirectory)});
    // Above the folder's front, where the sheet of a full folder shows.
    const auto sheet = [](const Image& image) { return rasterized(image, 64, 64)->pixel(32, 17); };
    const auto isPaper = [](PremultipliedPixel pixel) { return pixel.red > 230 && pixel.green > 230; };

    EXPECT_TRUE(isPaper(sheet(loaded(full))));
    EXPECT_FALSE(isPaper(sheet(loaded(empty)))) << "a hidden entry does not count";
    EXPECT_FALSE(isPaper(sheet(loaded(styled))));

    int changes = 0;
    ObservationHandle view = watch(empty, changes);
    executor.runUntilIdle();
    std::ofstream(world->hostPath("/Users/Shared/Empty/arrived.txt")) << "x";
    std::dynamic_pointer_cast<platform::linux_host::LinuxFileEvents>(host.fileEvents)->flushAll();
    EXPECT_TRUE(isPaper(sheet(loaded(empty)))) << "full without a restart";
    EXPECT_GE(changes, 1);
}

// Resolving a folder's links to find what to watch reads the file system: the folder reads' queue
// does it, and the main thread, which a file system that hangs would hold, makes no such read. The
// watch so started still follows the folder a link leads to.
TEST_F(ItemIconCacheTest, AFoldersWatchedPathsAreResolvedOnTheFolderReadsQueue) {
    const std::string real = world->hostPath("/Users/Shared/Real").string();
    std::filesystem::create_directories(real);
    std::filesystem::create_directory_symlink(real, world->hostPath("/Users/Shared/Link"));
    const std::shared_ptr<platform::FileSystem> disk = host.fileSystem;
    auto files = std::make_shared<platform::sim::SimFileSystem>(*disk);
    std::vector<std::string> onMain;
    files->setBeforeOperation([&](const std::string& operation, const std::string& path) {
        if (operation == "resolvingSymlinks" && !worker.isCurrent()) {
            onMain.push_back(path);
        }
    });
    host.fileSystem = files;
    (void)cache();
    PaletteItem item = pinnedItem(1, PaletteItemKind::folder, "Link");
    item.path = world->hostPath("/Users/Shared/Link").string();
    const Cell link = test_support::fileCell(ResolvedItem{item, Url::fileURL(item.path, DirectoryHint::isDirectory)});
    const auto sheet = [](const Image& image) { return rasterized(image, 64, 64)->pixel(32, 17); };
    const auto isPaper = [](PremultipliedPixel pixel) { return pixel.red > 230 && pixel.green > 230; };

    int changes = 0;
    ObservationHandle view = watch(link, changes);
    EXPECT_FALSE(isPaper(sheet(loaded(link))));
    settle();
    EXPECT_EQ(onMain, std::vector<std::string>{});

    std::ofstream(std::filesystem::path(real) / "arrived.txt") << "x";
    std::dynamic_pointer_cast<platform::linux_host::LinuxFileEvents>(host.fileEvents)->flushAll();
    EXPECT_TRUE(isPaper(sheet(loaded(link)))) << "full without a restart";
    EXPECT_GE(changes, 1);
    EXPECT_EQ(onMain, std::vector<std::string>{});
}

TEST_F(ItemIconCacheTest, TransitionArtworkIsReadyOnceNoArrivingCellWaitsForItsIcon) {
    ItemIconCache& icons = cache();
    const Cell folder = itemCell(pinnedItem(1, PaletteItemKind::folder, "Documents"));
    const auto ready = [&](std::vector<Cell> cells, double size = 64) {
        return icons.transitionArtworkIsReady(cells, size, size, kLight);
    };
    EXPECT_TRUE(ready({})) << "no arriving cell waits for nothing";
    EXPECT_FALSE(ready({folder})) << "the folder's icon is being read";
    settle();
    // The folder's state is read first, then its icon.
    (void)ready({folder});
    settle();
    EXPECT_TRUE(ready({folder}));
    EXPECT_TRUE(ready({folder}, 256)) << "its completed icon stands in while the larger one is read";
}

// A cell whose icon does not arrive: a blank icon, then after 5 seconds its best fallback, with one
// log line; checking alone registers nothing, and forcing the fallback ends the deadline silently.
TEST_F(ItemIconCacheTest, APendingIconFallsBackAfterItsDeadlineWithOneLogLine) {
    LogCapture logs;
    ItemIconCache& icons = cache();
    const Cell folder = itemCell(pinnedItem(1, PaletteItemKind::folder, "Documents"));
    const Cell other = itemCell(pinnedItem(2, PaletteItemKind::file, "Notes.txt"));
    EXPECT_FALSE(icons.prepareIcons({folder}, 64, kLight, IconPreparationMode::checkOnly, 64));
    EXPECT_EQ(icons.pendingIconCount(), 0u) << "checking registers nothing";
    EXPECT_FALSE(icons.prepareIcons({folder, other}, 64, kLight, IconPreparationMode::registerPending, 64));
    EXPECT_EQ(icons.pendingIconCount(), 2u);
    EXPECT_EQ(icons.pendingItemDescriptions({folder, other}).size(), 2u);
    icons.allowFallbackIcons({other});

    const auto deadlineLines = [&] {
        int lines = 0;
        for (const std::string& message : logs.messages()) {
            lines += message.starts_with("Preferred icon for") ? 1 : 0;
        }
        return lines;
    };
    clock.advance(std::chrono::milliseconds(4999), executor);
    EXPECT_EQ(deadlineLines(), 0);
    EXPECT_TRUE(isTransparent(icon(folder)));
    clock.advance(std::chrono::milliseconds(1), executor);
    executor.runUntilIdle();
    EXPECT_EQ(deadlineLines(), 1) << "one line, for the folder only";
    EXPECT_TRUE(icons.prepareIcons({folder, other}, 64, kLight, IconPreparationMode::displayWarmUp, 64))
        << "both fall back";
    const Image fallback = icon(folder);
    EXPECT_TRUE(icon(folder).isSameImage(fallback)) << "a fallback drawn on every frame is made once";
    EXPECT_FALSE(icon(folder, 128).isSameImage(fallback)) << "another size makes another";
    clock.advance(std::chrono::seconds(60), executor);
    EXPECT_EQ(deadlineLines(), 1);
    EXPECT_EQ(clock.pendingTimerCount(), 0u) << "no deadline runs while nothing waits";

    settle();
    // The folder's state is read first, then its icon.
    (void)icons.prepareIcons({folder, other}, 64, kLight, IconPreparationMode::checkOnly, 64);
    settle();
    EXPECT_TRUE(icons.prepareIcons({folder, other}, 64, kLight, IconPreparationMode::checkOnly, 64));
    EXPECT_EQ(icons.pendingIconCount(), 0u) << "a cell that is ready leaves the pending table";
}

// Before a palette's first presentation its ready icons are drawn only once every one is ready:
// until it shows, what it drew could only go stale. A ready cell leaves the pending table at once.
TEST_F(ItemIconCacheTest, APaletteAwaitingItsFirstPresentationDrawsItsIconsOnlyOnceAllAreReady) {
    ItemIconCache& icons = cache();
    const Cell first = folderCell(1, "/Users/user/First");
    const Cell second = folderCell(2, "/Users/user/Second");
    const auto prepare = [&](std::vector<Cell> cells) {
        return icons.prepareIcons(cells, 64, kLight, IconPreparationMode::registerPending, 64);
    };
    EXPECT_FALSE(prepare({first}));
    EXPECT_EQ(icons.pendingIconCount(), 1u);
    settle();

    EXPECT_FALSE(prepare({first, second})) << "the second folder is not read yet";
    EXPECT_EQ(icons.state().completedIcon(first), nullptr) << "the ready folder is not drawn yet";
    EXPECT_EQ(icons.pendingItemDescriptions({first, second}), std::vector{second.diagnosticDescription()})
        << "the ready folder waits for nothing";
    settle();
    EXPECT_TRUE(prepare({first, second}));
    EXPECT_NE(icons.state().completedIcon(first), nullptr);
    EXPECT_NE(icons.state().completedIcon(second), nullptr);
    EXPECT_EQ(icons.pendingIconCount(), 0u);
}

// Drawing a waiting palette's ready icons stops once the turn's share is spent, one icon at least
// a call, and the next call draws on from there: the palette is ready once the last is drawn. With
// the share left, one call draws them all.
TEST_F(ItemIconCacheTest, AWaitingPalettesReadyIconsAreDrawnAcrossTurnsWhileTheTurnsShareLasts) {
    ItemIconCache& icons = cache();
    std::vector<Cell> cells;
    for (int number = 1; number <= 6; ++number) {
        cells.push_back(folderCell(number, "/Users/user/Folder " + std::to_string(number)));
    }
    const std::vector<Cell> spent(cells.begin(), cells.begin() + 3);
    const std::vector<Cell> left(cells.begin() + 3, cells.end());
    ManualExecutor markers("turn ends");
    test_support::LoopTurnEnds loop(markers);
    TurnShare share(loop, std::chrono::hours(1));
    const auto prepare = [&](const std::vector<Cell>& palette, DrawingShare* drawing) {
        return icons.prepareIcons(palette, 64, kLight, IconPreparationMode::registerPending, 64, drawing);
    };
    const auto drawn = [&](const std::vector<Cell>& palette) {
        return std::ranges::count_if(palette,
                                     [&](const Cell& cell) { return icons.state().completedIcon(cell) != nullptr; });
    };
    EXPECT_FALSE(prepare(cells, nullptr));
    settle();

    for (std::size_t turn = 1; turn <= spent.size(); ++turn) {
        loop.beginTurn(std::chrono::hours(2));
        DrawingShare drawing{&share};
        EXPECT_EQ(prepare(spent, &drawing), turn == spent.size()) << "turn " << turn;
        EXPECT_EQ(drawn(spent), static_cast<std::ptrdiff_t>(turn));
        EXPECT_EQ(drawing.leftCellsToDraw, turn < spent.size()) << "turn " << turn;
    }
    EXPECT_EQ(icons.pendingIconCount(), left.size());

    loop.beginTurn(std::chrono::hours(0));
    DrawingShare drawing{&share};
    EXPECT_TRUE(prepare(left, &drawing));
    EXPECT_EQ(drawn(left), static_cast<std::ptrdiff_t>(left.size()));
    EXPECT_FALSE(drawing.leftCellsToDraw);
    EXPECT_EQ(icons.pendingIconCount(), 0u);
}

TEST_F(ItemIconCacheTest, TheCompletedIconIsKeptOnlyUnderAnEqualRenderingSignature) {
    ItemIconCache& icons = cache();
    const Cell folder = itemCell(pinnedItem(1, PaletteItemKind::folder, "Documents"));
    const Image shown = loaded(folder, 64);
    EXPECT_TRUE(icons.resolveIcon(folder, 64, 64, kLight, false, false).isSameImage(shown));
    EXPECT_FALSE(icons.resolveIcon(folder, 64, 64, kLight, true, false).isSameImage(shown)) << "fast rendering";
    const auto signedCeiling = [&] { return icons.state().completedIcon(folder)->signature->preparationSize; };
    EXPECT_EQ(signedCeiling(), 64);
    (void)icons.resolveIcon(folder, 64, 128, kLight, false, false);
    EXPECT_EQ(signedCeiling(), 128) << "another ceiling is drawn again";
    EXPECT_EQ(icons.resolveIcon(folder, 48, 48, kLight, false, false).size(), (Size{48, 48}));
}

// A magnifying palette of 64-point icons renders them at 65 points at rest and at 128 while
// magnified, prepared for the magnified size at the default amount. Only one completed icon is
// kept per cell, but both renderings stay in the rendered cache: once the first entry has loaded
// the larger source, leaving and entering again draws and decodes nothing.
TEST_F(ItemIconCacheTest, LeavingAndEnteringMagnificationAgainDrawsNothingAgain) {
    cache();
    // Larger than both renderings, so that each is drawn.
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(512, 512, {0, 0, 200, 255}));
    const Cell application = applicationWithIcon(1, "/Applications/Own.app", "AppIcon.png", blue);
    const double ceiling = 96.18;
    const auto shownAt = [&](double size) {
        for (int round = 0; round < 4; ++round) {
            (void)cache_->resolveIcon(application, size, ceiling, kLight, false, false);
            settle();
        }
        return cache_->resolveIcon(application, size, ceiling, kLight, false, false);
    };
    (void)shownAt(65);
    const Image magnified = shownAt(128);
    const Image resting = shownAt(65);
    const int decodes = codec->decodes;
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(shownAt(128).isSameImage(magnified)) << "round " << round;
        EXPECT_TRUE(shownAt(65).isSameImage(resting)) << "round " << round;
    }
    EXPECT_EQ(codec->decodes, decodes);
    EXPECT_EQ(magnified.size(), (Size{128, 128}));
    EXPECT_EQ(middle(magnified).blue, 200);
}

// An item resolved again reports its icon's path as changed, and its native icon is read again:
// while the icon file stays as it was, it is neither decoded nor drawn at its size once more, but
// a changed file shows at once.
TEST_F(ItemIconCacheTest, AnItemResolvedAgainRedrawsItsIconOnlyWhenItsIconFileChanged) {
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(128, 128, {0, 0, 200, 255}));
    const Cell application = applicationWithIcon(1, "/Applications/Own.app", "AppIcon.png", blue);
    const std::set<std::string> paths{world->hostPath("/Applications/Own.app").string()};
    const Image shown = loaded(application);
    ASSERT_EQ(middle(shown).blue, 200);
    const int decodes = codec->decodes;

    for (int round = 0; round < 2; ++round) {
        cache_->itemIconSourcesChanged(paths);
        EXPECT_TRUE(loaded(application).isSameImage(shown)) << "round " << round;
        EXPECT_EQ(codec->decodes, decodes) << "round " << round;
    }

    const Bytes red = *host.imageCodec->encodePNG(*ImageRepresentation::filled(128, 128, {220, 0, 0, 255}));
    writeIconFile("/Applications/Own.app", "AppIcon.png", red);
    cache_->itemIconSourcesChanged(paths);
    const Image changed = loaded(application);
    EXPECT_EQ(middle(changed).red, 220);
    EXPECT_EQ(middle(changed).blue, 0);
    EXPECT_GT(codec->decodes, decodes);
}

// The production's pixel size: the larger of the size and its ceiling, at least one point, at twice
// the scale, rounded up.
TEST_F(ItemIconCacheTest, ThePreparationPixelDimensionIsTwiceTheLargerSize) {
    IconCacheState& state = cache().state();
    struct Case {
        double size;
        std::optional<double> ceiling;
        std::int64_t pixels;
    };
    const Case cases[] = {
        {0, std::nullopt, 2}, {64, 128, 256}, {128, 64, 256}, {64.2, std::nullopt, 129}, {32, std::nullopt, 64},
    };
    for (const Case& c : cases) {
        state.preparingIconSize = c.size;
        state.preparingIconCeiling = c.ceiling;
        EXPECT_EQ(state.preparationPixelDimension(), c.pixels) << c.size << " under " << c.ceiling.value_or(-1);
    }
}

// Each budgeted cache's count limit as the cache is made; the custom icons in use are never limited.
TEST_F(ItemIconCacheTest, EachCacheHasItsCountLimit) {
    IconCacheState& state = cache().state();
    const std::pair<const char*, std::int64_t> limits[] = {
        {"source", state.sourceCache().countLimit},
        {"volume source", state.volumeSourceCache().countLimit},
        {"rendered", state.renderedCache().countLimit},
        {"custom icon source", state.customIconSourceCache().countLimit},
        {"custom icon rendered", state.customIconRenderedCache().countLimit},
        {"active custom icons", state.activeCustomIcons().countLimit},
        {"completed presentation icons", state.completedPresentationIcons().countLimit},
        {"completed application icons", state.completedApplicationIcons().countLimit},
    };
    const std::int64_t expected[] = {256, 64, 512, 64, 128, 0, 512, 256};
    for (std::size_t index = 0; index < std::size(limits); ++index) {
        EXPECT_EQ(limits[index].second, expected[index]) << limits[index].first;
    }
}

// The memo of folder source keys keeps at most 512 paths.
TEST_F(ItemIconCacheTest, TheFolderSourceKeyMemoKeepsAtMost512Paths) {
    ItemIconCache& icons = cache();
    for (int number = 1; number <= 600; ++number) {
        (void)icons.resolveIcon(itemCell(pinnedItem(number, PaletteItemKind::folder, "F" + std::to_string(number))), 64,
                                64, kLight, false, false);
    }
    EXPECT_EQ(icons.state().pathSourceKeys.size(), 512u);
    settle();
}

// Sizes from outside: each gives an image of a finite size, and the preparation's pixel size fits.
TEST_F(ItemIconCacheTest, AbsurdSizesGiveFiniteIcons) {
    ItemIconCache& icons = cache();
    const Cell folder = itemCell(pinnedItem(1, PaletteItemKind::folder, "Documents"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double size : {0.0, -1.0, nan, inf, 10000.0, 1e300}) {
        for (int round = 0; round < 3; ++round) {
            const Image image = icons.resolveIcon(folder, size, size, kLight, false, false);
            EXPECT_TRUE(std::isfinite(image.size().width) && image.size().width >= 1 && image.size().width <= 1024)
                << size;
            settle();
        }
        icons.state().preparingIconSize = size;
        icons.state().preparingIconCeiling = size;
        const std::int64_t pixels = icons.state().preparationPixelDimension();
        EXPECT_GE(pixels, 2) << size;
        EXPECT_LE(pixels, 2048) << size;
    }
    EXPECT_LE(icons.cachedByteCount(), ItemIconCache::kByteBudget);
}

TEST_F(ItemIconCacheTest, RetentionKeepsOnlyWhatPresentedCellsNeed) {
    LogCapture logs;
    ItemIconCache& icons = cache();
    std::vector<Cell> cells;
    for (int number = 1; number <= 2000; ++number) {
        cells.push_back(itemCell(pinnedItem(number % 250, PaletteItemKind::folder, "F" + std::to_string(number))));
    }
    EXPECT_FALSE(icons.prepareIcons(cells, 64, kLight, IconPreparationMode::registerPending, 64));
    settle();
    // The folders' state is read first, then their icons.
    (void)icons.prepareIcons(cells, 64, kLight, IconPreparationMode::registerPending, 64);
    settle();
    EXPECT_TRUE(icons.prepareIcons(cells, 64, kLight, IconPreparationMode::displayWarmUp, 64));
    EXPECT_LE(icons.cachedByteCount(), ItemIconCache::kByteBudget);
    const std::int64_t bytes = icons.cachedByteCount();
    EXPECT_GT(icons.presentationRecordCount(), 1u);

    icons.retainPresentedItems({cells.front()});
    EXPECT_EQ(icons.presentationRecordCount(), 1u);
    EXPECT_EQ(icons.pendingIconCount(), 0u);
    EXPECT_LE(icons.cachedByteCount(), bytes);
    icons.retainPresentedItems({});
    EXPECT_EQ(icons.presentationRecordCount(), 0u);
}

TEST_F(ItemIconCacheTest, LookupsThatOutliveTheCacheDoNothing) {
    cache();
    const Bytes blue = *host.imageCodec->encodePNG(*ImageRepresentation::filled(64, 64, {0, 0, 200, 255}));
    const Cell own = applicationWithIcon(1, "/Applications/Own.app", "AppIcon.png", blue);
    (void)icon(own);
    std::filesystem::create_directories(world->hostPath("/Assets"));
    const CustomIconAssetReference reference{Uuid::random(), CustomIconAssetFormat::png, false};
    std::ofstream(assetPath(reference), std::ios::binary)
        .write(reinterpret_cast<const char*>(blue.data()), static_cast<std::streamsize>(blue.size()));
    EXPECT_FALSE(cache_->customIconImage(reference, false, 64)) << "its decode is queued";
    cache_.reset();
    settle();
    EXPECT_EQ(codec->decodes, 0) << "a queued lookup does not start";
}

} // namespace
} // namespace zelmar
