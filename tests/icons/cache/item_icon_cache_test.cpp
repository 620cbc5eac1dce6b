#include "icons/cache/item_icon_cache.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observe.h"
#include "platform/linux/linux_image_codec.h"

#include "support/images/png_files.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelmar {
namespace {

using test_support::icnsFamily;
using test_support::itemCell;
using test_support::oneBitPNGOfZeros;
using test_support::pinnedItem;
using Cell = PalettePresentationItem;

std::optional<Bytes> readBundledArtwork(const std::string& name) {
    std::ifstream file(std::string(ZELMAR_ICON_ARTWORK) + "/" + name, std::ios::binary);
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
        ++decodes;
        if (main_.isCurrent() || !worker_.isCurrent()) {
            ++decodesOffTheWorker;
        }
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
    mutable std::atomic<int> decodes = 0;
    mutable std::atomic<int> decodesOffTheWorker = 0;

private:
    std::shared_ptr<platform::ImageCodec> inner_;
    const Executor& main_;
    const Executor& worker_;
    platform::linux_host::LinuxImageCodec metered_{meter};
};

class ItemIconCacheTest : public platform::sim::SimWorldTest {
protected:
    ItemIconCache& cache(std::size_t budget = ItemIconCache::kDefaultByteBudget) {
        codec = std::make_shared<WatchedCodec>(host.imageCodec, executor, worker);
        ItemIconCacheServices services{host.fileSystem, host.bundles, codec, readBundledArtwork, &worker, &executor};
        cache_ = std::make_unique<ItemIconCache>(std::move(services), budget);
        return *cache_;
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
        const std::filesystem::path contents = world->hostPath(macPath) / "Contents";
        std::filesystem::create_directories(contents / "Resources");
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.example.App"
            << number << "</string><key>CFBundleIconFile</key><string>" << iconFile << "</string></dict></plist>\n";
        writeIconFile(macPath, iconFile, icon);
        return applicationCell(number, macPath);
    }

    void writeIconFile(const std::string& macPath, const std::string& iconFile, const Bytes& icon) {
        std::ofstream(world->hostPath(macPath) / "Contents" / "Resources" / iconFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    }

    Image icon(const Cell& cell, double size = 64) {
        return cache_->resolveIcon(cell, size, ItemCustomizationAppearance::light, false, false, size);
    }

    // The icon once its lookups have run (a failed one is followed by that of the generic artwork).
    Image loaded(const Cell& cell, double size = 64) {
        Image shown = icon(cell, size);
        while (cache_->pendingIconCount() > 0) {
            settle();
            shown = icon(cell, size);
        }
        return shown;
    }

    static bool isTransparent(const Image& image) {
        const ImageRepresentation& bitmap = image.representations().front();
        return bitmap.pixel(0, 0).alpha == 0 &&
               bitmap.pixel(bitmap.pixelsWide() / 2, bitmap.pixelsHigh() / 2).alpha == 0;
    }

    ManualExecutor worker{"icons"};
    std::shared_ptr<WatchedCodec> codec;
    std::unique_ptr<ItemIconCache> cache_;
};

TEST_F(ItemIconCacheTest, ApplicationsShowTheirOwnIconFileAndItemsTheBundledArtwork) {
    ItemIconCache& icons = cache();
    const Image mail = loaded(applicationCell(1, "/Applications/Mail.app"));
    EXPECT_EQ(mail.representations().front().pixelsWide(), 128) << "the fixture's AppIcon.png";
    EXPECT_TRUE(icon(applicationCell(1, "/Applications/Mail.app")).isSameImage(mail)) << "loaded once";

    const Image folder = loaded(itemCell(pinnedItem(2, PaletteItemKind::folder, "Documents")), 128);
    EXPECT_EQ(folder.representations().front().pixelsWide(), 256) << "the bundled folder artwork";
    EXPECT_EQ(
        loaded(itemCell(pinnedItem(6, PaletteItemKind::file, "Notes.txt")), 32).representations().front().pixelsWide(),
        64)
        << "read for twice its size";
    const Image missingApplication = loaded(applicationCell(3, "/Applications/Nowhere.app"));
    const Image generic = loaded(applicationCell(4, "/Applications/Gone.app"));
    EXPECT_TRUE(missingApplication.isSameImage(icons.applicationIcon(std::nullopt, {}, 32, false)));
    EXPECT_EQ(generic.representations().front().pixelsWide(), 128) << "the generic application artwork";

    const Image divider = icon(itemCell(pinnedItem(5, PaletteItemKind::divider)));
    EXPECT_EQ(divider.representations().front().pixel(10, 10).alpha, 0) << "a divider gets a transparent square";
    EXPECT_EQ(icons.cachedIconCount(), 4u) << "Mail, the folder, the file and the generic application artwork";
    EXPECT_EQ(codec->decodesOffTheWorker, 0);
}

// An icon key that names a path leaves the bundle's resources: it counts as no icon of its own.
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
        {"Art/../../Secret.png", false},
        {"..", false},
        {".", false},
    };
    cache();
    const Image generic = loaded(applicationCell(99, "/Applications/Gone.app"));
    const std::filesystem::path mailIcon = world->hostPath("/Applications/Mail.app/Contents/Resources/AppIcon.png");
    int number = 0;
    for (const Case& test : cases) {
        ++number;
        const std::string macPath = "/Applications/Probe" + std::to_string(number) + ".app";
        const std::filesystem::path contents = world->hostPath(macPath) / "Contents";
        std::filesystem::create_directories(contents / "Resources" / "Art");
        for (const auto& copy : {contents / "Resources" / "AppIcon.png", contents / "Secret.png",
                                 contents / "Resources" / "Art" / "Inner.png"}) {
            std::filesystem::copy_file(mailIcon, copy);
        }
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.example.Probe"
            << number << "</string><key>CFBundleIconFile</key><string>" << test.iconFile
            << "</string></dict></plist>\n";
        const Image shown = loaded(applicationCell(number, macPath));
        EXPECT_EQ(shown.isSameImage(generic), !test.ownIcon) << test.iconFile;
    }
}

TEST_F(ItemIconCacheTest, TheTrashFollowsItsStateAndViewsAreToldOfChanges) {
    ItemIconCache& icons = cache();
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    int changes = 0;
    ObservationHandle observation = observe(
        executor, [&] { (void)icons.observedIconRevision(trash); }, [&] { ++changes; });
    EXPECT_TRUE(isTransparent(icon(trash))) << "nothing until its icon is read";
    settle();
    EXPECT_EQ(changes, 1) << "the icon arrived";
    const Image empty = icon(trash);
    EXPECT_FALSE(isTransparent(empty));
    icons.updateTrashState(true);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(loaded(trash).isSameImage(empty));
    const int afterFull = changes;
    icons.updateTrashState(true);
    settle();
    EXPECT_EQ(changes, afterFull) << "the same state changes nothing";
}

TEST_F(ItemIconCacheTest, TransitionArtworkIsReadyOnceNoArrivingCellWaitsForItsFirstIcon) {
    ItemIconCache& icons = cache();
    const Cell trash = itemCell(pinnedItem(1, PaletteItemKind::trash));
    const Cell missing = applicationCell(3, "/Applications/Gone.app");
    const auto ready = [&](std::vector<Cell> cells, double size = 64) {
        return icons.transitionArtworkIsReady(cells, size, size, ItemCustomizationAppearance::light);
    };
    EXPECT_TRUE(ready({})) << "no arriving cell waits for nothing";
    EXPECT_FALSE(ready({trash})) << "the Trash's icon is being read";
    settle();
    EXPECT_TRUE(ready({trash}));
    EXPECT_TRUE(ready({trash}, 256)) << "a larger read of an icon already shown does not hold a transition";

    // An application whose icon cannot be read waits for the generic artwork that stands in for it.
    EXPECT_FALSE(ready({missing}));
    settle();
    EXPECT_FALSE(ready({missing}));
    settle();
    EXPECT_TRUE(ready({missing}));
}

TEST_F(ItemIconCacheTest, InvalidationsDropWhatTheyNameAndTheBudgetDropsTheOldest) {
    ItemIconCache& icons = cache();
    const Cell mail = applicationCell(1, "/Applications/Mail.app");
    const Cell notes = applicationCell(2, "/Applications/Notes.app");
    const Image mailIcon = loaded(mail);
    const Image notesIcon = loaded(notes);
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail.app").string()});
    EXPECT_FALSE(loaded(mail).isSameImage(mailIcon));
    EXPECT_TRUE(icon(notes).isSameImage(notesIcon));
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail").string()});
    EXPECT_TRUE(icon(notes).isSameImage(notesIcon)) << "a path prefix that is not a folder above names nothing";

    // A lookup that an invalidation overtakes is not used.
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail.app").string()});
    EXPECT_TRUE(isTransparent(icon(mail)));
    worker.runUntilIdle();
    icons.invalidateItemIconSources({world->hostPath("/Applications/Mail.app").string()});
    executor.runUntilIdle();
    EXPECT_TRUE(isTransparent(icon(mail))) << "the overtaken answer is dropped; a new lookup runs";
    EXPECT_FALSE(isTransparent(loaded(mail)));

    ItemIconCache& small = cache(mailIcon.byteCost() + 1);
    loaded(mail);
    loaded(notes);
    EXPECT_EQ(small.cachedIconCount(), 1u);
    EXPECT_LE(small.cachedByteCount(), mailIcon.byteCost() + 1);
}

// Hostile icon files: a 16384² one-bit PNG of zeros, an icon family of many large members, a
// truncated PNG and a damaged family. The main executor decodes none of them; each is decoded on
// the worker within a small memory bound; a cell gets its icon only once that answer is handed back.
TEST_F(ItemIconCacheTest, HostileIconsAreDecodedOnTheWorkerWithinASmallMemoryBound) {
    ItemIconCache& icons = cache();
    const Bytes zeros = oneBitPNGOfZeros(16384, 16384);
    const Bytes large = oneBitPNGOfZeros(4096, 4096);
    const Bytes truncated(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2));
    const Bytes family = icnsFamily({{"ic10", large},
                                     {"ic10", zeros},
                                     {"ic09", oneBitPNGOfZeros(2048, 2048)},
                                     {"ic10", large},
                                     {"ic08", oneBitPNGOfZeros(1024, 1024)},
                                     {"ic10", large}});
    struct Case {
        const char* name;
        Cell cell;
        bool ownIcon;
    };
    const std::vector<Case> cases = {
        {"zeros", applicationWithIcon(1, "/Applications/Zeros.app", "AppIcon.png", zeros), false},
        {"family", applicationWithIcon(2, "/Applications/Family.app", "AppIcon.icns", family), true},
        {"truncated", applicationWithIcon(3, "/Applications/Truncated.app", "AppIcon.png", truncated), false},
        {"damaged family",
         applicationWithIcon(4, "/Applications/Damaged.app", "AppIcon.icns", icnsFamily({{"ic10", truncated}})), false},
    };
    (void)icons.applicationIcon(std::nullopt, {}, 64, false);
    settle();
    const Image generic = icons.applicationIcon(std::nullopt, {}, 64, false);
    for (const Case& test : cases) {
        const int decodes = codec->decodes;
        EXPECT_TRUE(isTransparent(icon(test.cell))) << test.name << ": the placeholder while it loads";
        executor.runUntilIdle();
        EXPECT_EQ(codec->decodes, decodes) << test.name << ": the main executor decodes nothing";
        EXPECT_EQ(icons.pendingIconCount(), 1u) << test.name;
        worker.runUntilIdle();
        EXPECT_EQ(codec->decodes, decodes + 1) << test.name << ": one file, one member";
        EXPECT_TRUE(isTransparent(icon(test.cell))) << test.name << ": not before the answer is handed back";
        executor.runUntilIdle();
        EXPECT_EQ(icons.pendingIconCount(), 0u) << test.name;
        const Image shown = icon(test.cell);
        EXPECT_EQ(shown.isSameImage(generic), !test.ownIcon) << test.name;
        if (test.ownIcon) {
            ASSERT_EQ(shown.representations().size(), 1u);
            EXPECT_EQ(shown.representations().front().pixelsWide(), 128) << "read for 64 points";
            EXPECT_EQ(shown.byteCost(), 128u * 128u * 4u);
        }
    }
    EXPECT_EQ(codec->decodesOffTheWorker, 0);
    // The whole 1024-pixel member alone would be 4 MiB, a 4096-pixel one 64 MiB.
    EXPECT_LE(codec->meter->largestPeakBytes(), 1024u * 1024u);
}

// A failed decode is remembered by the file's identity: asking again after its cached state was
// dropped does not decode it again, until the file changes.
TEST_F(ItemIconCacheTest, AnIconThatCannotBeDecodedIsNotDecodedAgainUntilItsFileChanges) {
    ItemIconCache& icons = cache();
    const Bytes valid = *host.imageCodec->encodePNG(*ImageRepresentation::filled(48, 48, {0, 0, 200, 255}));
    const Bytes truncated(valid.begin(), valid.end() - 20);
    const std::string bundle = "/Applications/Broken.app";
    const Cell broken = applicationWithIcon(1, bundle, "AppIcon.png", truncated);
    const Image generic = loaded(applicationCell(2, "/Applications/Gone.app"));
    EXPECT_TRUE(loaded(broken).isSameImage(generic));
    const int decodes = codec->decodes;
    for (int round = 0; round < 3; ++round) {
        icons.invalidateItemIconSources({world->hostPath(bundle).string()});
        EXPECT_TRUE(loaded(broken).isSameImage(generic)) << round;
        icons.invalidateApplicationIconSources({"com.example.App1"});
        EXPECT_TRUE(loaded(broken).isSameImage(generic)) << round;
    }
    EXPECT_EQ(codec->decodes, decodes) << "the same file is not decoded again";

    writeIconFile(bundle, "AppIcon.png", valid);
    icons.invalidateItemIconSources({world->hostPath(bundle).string()});
    const Image own = loaded(broken);
    EXPECT_FALSE(own.isSameImage(generic)) << "a changed file is read again";
    EXPECT_EQ(own.representations().front().pixelsWide(), 48);
    EXPECT_EQ(codec->decodes, decodes + 1);
}

TEST_F(ItemIconCacheTest, ALargerSizeReadsTheIconAgainWhileTheSmallerOneIsShown) {
    ItemIconCache& icons = cache();
    const auto member = [&](int side, std::uint8_t blue) {
        return *host.imageCodec->encodePNG(*ImageRepresentation::filled(side, side, {0, 0, blue, 255}));
    };
    const Cell family = applicationWithIcon(1, "/Applications/Family.app", "AppIcon.icns",
                                            icnsFamily({{"ic07", member(128, 100)}, {"ic10", member(1024, 200)}}));
    const Image small = loaded(family, 32);
    EXPECT_EQ(small.representations().front().pixelsWide(), 64);
    EXPECT_EQ(small.representations().front().pixel(0, 0).blue, 100) << "from the 128-pixel member";
    EXPECT_TRUE(icon(family, 128).isSameImage(small)) << "shown while the larger one is read";
    settle();
    const Image larger = icon(family, 128);
    EXPECT_EQ(larger.representations().front().pixelsWide(), 256);
    EXPECT_EQ(larger.representations().front().pixel(0, 0).blue, 200) << "from the 1024-pixel member";
    EXPECT_TRUE(icon(family, 32).isSameImage(larger)) << "the larger icon serves smaller sizes";
    EXPECT_EQ(icons.cachedIconCount(), 1u);

    // A source smaller than asked for is read whole, once.
    const Cell mail = applicationCell(2, "/Applications/Mail.app");
    (void)loaded(mail, 64);
    const Image whole = loaded(mail, 128);
    EXPECT_EQ(whole.representations().front().pixelsWide(), 128);
    const int decodes = codec->decodes;
    EXPECT_TRUE(icon(mail, 256).isSameImage(whole));
    EXPECT_EQ(icons.pendingIconCount(), 0u);
    settle();
    EXPECT_EQ(codec->decodes, decodes);
}

TEST_F(ItemIconCacheTest, LookupsThatOutliveTheCacheDoNothing) {
    cache();
    (void)icon(applicationCell(1, "/Applications/Mail.app"));
    cache_.reset();
    worker.runUntilIdle();
    EXPECT_EQ(codec->decodes, 0) << "a queued lookup does not start";

    cache();
    (void)icon(applicationCell(1, "/Applications/Mail.app"));
    worker.runUntilIdle();
    EXPECT_EQ(codec->decodes, 1);
    cache_.reset();
    EXPECT_EQ(executor.runUntilIdle(), 1u) << "its answer finds no cache and is dropped";
}

} // namespace
} // namespace zelmar
