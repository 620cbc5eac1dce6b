#include "icons/folder_contents/folder_contents_icon_services.h"
#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "support/icons/icloud_tagged_folder.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "platform/sim/files/sim_shared_file_lists.h"
#include "platform/sim/system/imaging/sim_icon_services.h"
#include "platform/sim/system/imaging/sim_quick_look.h"
#include "support/test_paths.h"

#include <sys/xattr.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zelmar {
namespace {

std::optional<Bytes> readBundledArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

using Answer = std::shared_ptr<std::optional<std::optional<Image>>>;

Task<void> ask(std::shared_ptr<FolderContentsIconCache> cache, FolderContentsIconCache::Request request,
               Answer answer) {
    *answer = co_await cache->icon(std::move(request), std::nullopt);
}

// The folder-contents popup's chain as the program builds it, over the simulated Mac.
class FolderContentsIconServicesTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        ItemIconCacheServices services = ItemIconCacheServices::local(host.fileSystem, host.bundles, host.imageCodec,
                                                                      readBundledArtwork, worker, executor, clock);
        services.extendedAttributes = host.extendedAttributes;
        services.fileMetadata = host.fileMetadata;
        services.folderStateQueue = &worker;
        services.quickLook = host.quickLook;
        services.sharedFileLists = host.sharedFileLists;
        services.systemInfo = host.systemInfo;
        // The icon frameworks answer on the worker, and draw the program's folder artwork.
        auto iconFrameworks = std::make_shared<platform::sim::SimIconServices>(nullptr, &worker);
        services.iconServices = iconFrameworks;
        iconFrameworks->setArtworkPainter(folderArtworkPainter(services));
        cache = FolderContentsIconCache::create(folderContentsIconServices(services, loaderQueue));
        quickLook = std::dynamic_pointer_cast<platform::sim::SimQuickLook>(host.quickLook);
        tagLists = std::dynamic_pointer_cast<platform::sim::SimSharedFileLists>(host.sharedFileLists);
    }

    static FolderContentsIconCache::Request request(const std::filesystem::path& path, FolderContentsIconKind kind) {
        FolderContentsIconCache::Request request;
        request.url = Url::fileURL(path.string(), DirectoryHint::isDirectory);
        request.dimension = 16;
        request.pixelDimension = 16;
        request.kind = kind;
        return request;
    }
    std::optional<Image> load(const std::filesystem::path& path, FolderContentsIconKind kind,
                              FolderContentsAppearanceHints hints = {0, false, std::nullopt}) {
        FolderContentsIconCache::Request asked = request(path, kind);
        asked.appearanceHints = hints;
        auto answer = std::make_shared<std::optional<std::optional<Image>>>();
        (void)spawn(executor, ask(cache, asked, answer));
        runAll();
        return answer->value_or(std::nullopt);
    }
    void runAll() {
        while (worker.runUntilIdle() + loaderQueue.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
    }
    void setTagColor(const std::string& name, std::int64_t label) {
        tagLists->setTags({{name, PlistValue(label)}});
        runAll();
    }
    static PremultipliedPixel middle(const Image& image) { return image.representations().front().pixel(8, 8); }

    ManualExecutor worker{"native icons"};
    ManualExecutor loaderQueue{"folder contents icons"};
    std::shared_ptr<platform::sim::SimSharedFileLists> tagLists;
    std::shared_ptr<FolderContentsIconCache> cache;
    std::shared_ptr<platform::sim::SimQuickLook> quickLook;
};

TEST_F(FolderContentsIconServicesTest, FolderRowsShowQuickLooksIconAndFallBackToTheWorkspacesWhenItFails) {
    const std::filesystem::path folder = world->homeDirectory() / "Projects";
    std::filesystem::create_directories(folder);
    const PremultipliedPixel thumbnail{10, 200, 30, 255};
    quickLook->setAnswer(folder.string(), *ImageRepresentation::filled(16, 16, thumbnail));
    const std::optional<Image> drawn = load(folder, FolderContentsIconKind::folder);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(middle(*drawn), thumbnail);
    ASSERT_EQ(quickLook->requests().size(), 1u);
    EXPECT_EQ(quickLook->requests().front().size, (Size{16, 16}));

    // A document row never asks QuickLook.
    std::ofstream(world->homeDirectory() / "notes.txt") << "notes";
    ASSERT_TRUE(load(world->homeDirectory() / "notes.txt", FolderContentsIconKind::document));
    EXPECT_EQ(quickLook->requests().size(), 1u);

    cache->invalidate();
    quickLook->setAnswer(folder.string(), platform::quickLookError(platform::QuickLookError::generationFailed, "no"));
    const LogCapture log;
    const std::optional<Image> fallback = load(folder, FolderContentsIconKind::folder);
    ASSERT_TRUE(fallback);
    EXPECT_NE(middle(*fallback), thumbnail) << "the workspace's folder artwork";
    const std::vector<std::string> messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& message) { return message.rfind("Could not", 0) == 0; }),
              1)
        << "QuickLook's failure, and nothing else failed";
}

// The rows are drawn again once per change of the user's tag colours, also after the cache took a
// fresh loader chain: the cache keeps one loader, which goes on following the tags.
TEST_F(FolderContentsIconServicesTest, TagColourChangesRedrawTheRowsOncePerChangeAcrossInvalidations) {
    const std::shared_ptr<NativeIconLoading> loader = cache->loader();
    const auto* folderRows = dynamic_cast<const ZelmarVekFolderContentsIconLoader*>(loader.get());
    ASSERT_NE(folderRows, nullptr);
    const std::shared_ptr<NativeIconLoading> firstChain = folderRows->fallback();
    struct Step {
        const char* what;
        std::int64_t workLabel;
        bool invalidateFirst;
        std::uint64_t redraws;
    };
    for (const Step& step : {Step{"a new colour", 6, false, 1}, Step{"the same colour again", 6, false, 0},
                             Step{"another colour", 2, false, 1}, Step{"after an invalidation", 3, true, 2}}) {
        if (step.invalidateFirst) {
            cache->invalidate();
        }
        const std::uint64_t before = cache->generation.get() - (step.invalidateFirst ? 1 : 0);
        setTagColor("Work", step.workLabel);
        EXPECT_EQ(cache->generation.get() - before, step.redraws) << step.what;
        EXPECT_EQ(cache->loader(), loader) << step.what;
    }
    EXPECT_NE(folderRows->fallback(), firstChain) << "the invalidation re-armed the loader with a new chain";
    ASSERT_TRUE(folderRows->colorsByName());
    EXPECT_EQ(folderRows->colorsByName()->at("Work"), 3);
}

// An iCloud folder's row takes the colour of its tag and follows the tag's definition.
TEST_F(FolderContentsIconServicesTest, AnICloudFolderRowIsTintedByItsTagsColour) {
    Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    ASSERT_TRUE(home.has_value());
    const std::optional<std::filesystem::path> tagged = test_support::makeTaggedICloudFolder(*home, "Tagged", "Work");
    if (!tagged) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    const std::filesystem::path folder = *tagged;
    quickLook->setAnswer(folder.string(), *ImageRepresentation::filled(16, 16, PremultipliedPixel{200, 200, 200, 255}));
    const FolderContentsAppearanceHints unknown{std::nullopt, std::nullopt, std::nullopt};

    setTagColor("Work", 6);
    const std::optional<Image> red = load(folder, FolderContentsIconKind::folder, unknown);
    ASSERT_TRUE(red);
    EXPECT_GT(middle(*red).red, middle(*red).green + 40) << "the red of the tag Work";

    setTagColor("Work", 2);
    const std::optional<Image> green = load(folder, FolderContentsIconKind::folder, unknown);
    ASSERT_TRUE(green);
    EXPECT_GT(middle(*green).green, middle(*green).red + 40) << "the green the tag Work has now";
}

// With folders never shown full, a plain folder's row is the empty folder artwork, not QuickLook's
// picture of its contents; other rows are drawn as before.
TEST_F(FolderContentsIconServicesTest, NeverShowingFullFoldersDrawsPlainFoldersEmpty) {
    const std::filesystem::path folder = world->homeDirectory() / "Projects";
    std::filesystem::create_directories(folder);
    std::ofstream(world->homeDirectory() / "notes.txt") << "notes";
    const PremultipliedPixel thumbnail{10, 200, 30, 255};
    quickLook->setAnswer(folder.string(), *ImageRepresentation::filled(16, 16, thumbnail));
    struct Case {
        bool neverShowFullFolder;
        bool showsThumbnail;
    };
    for (const Case& row : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        cache->setNeverShowFullFolder(row.neverShowFullFolder);
        const std::size_t asked = quickLook->requests().size();
        const std::optional<Image> drawn = load(folder, FolderContentsIconKind::folder);
        ASSERT_TRUE(drawn) << row.neverShowFullFolder;
        EXPECT_EQ(middle(*drawn) == thumbnail, row.showsThumbnail) << row.neverShowFullFolder;
        EXPECT_EQ(quickLook->requests().size() > asked, row.showsThumbnail) << row.neverShowFullFolder;
        EXPECT_TRUE(load(world->homeDirectory() / "notes.txt", FolderContentsIconKind::document))
            << row.neverShowFullFolder;
    }
}

// A row whose load is cancelled before its folder is read on the loader's queue reads nothing and
// gets nothing.
TEST_F(FolderContentsIconServicesTest, ALoadCancelledBeforeItsReadRunsReadsNothing) {
    const std::filesystem::path folder = world->homeDirectory() / "Projects";
    std::filesystem::create_directories(folder);
    // A read would fail on this symbol, and say so.
    const std::string symbol = "not json";
    if (::setxattr(folder.c_str(), "user.com.apple.icon.folder#S", symbol.data(), symbol.size(), 0) != 0) {
        GTEST_SKIP() << "the simulated disk keeps no extended attributes here";
    }
    quickLook->setAnswer(folder.string(), *ImageRepresentation::filled(16, 16, PremultipliedPixel{1, 2, 3, 255}));
    auto answer = std::make_shared<std::optional<std::optional<Image>>>();
    (void)spawn(executor, ask(cache, request(folder, FolderContentsIconKind::folder), answer));
    executor.runUntilIdle();
    ASSERT_GT(loaderQueue.pendingCount(), 0u) << "the read waits on the loader's own queue";
    cache->invalidate();
    const LogCapture log;
    runAll();
    ASSERT_TRUE(answer->has_value());
    EXPECT_FALSE(answer->value());
    EXPECT_TRUE(quickLook->requests().empty());
    EXPECT_TRUE(log.messages().empty());
}

} // namespace
} // namespace zelmar
