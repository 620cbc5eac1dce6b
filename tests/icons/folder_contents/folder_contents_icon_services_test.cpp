#include "icons/folder_contents/folder_contents_icon_services.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "platform/sim/system/sim_quick_look.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zelmar {
namespace {

std::optional<Bytes> readBundledArtwork(const std::string& name) {
    std::ifstream file(std::string(ZELMAR_ICON_ARTWORK) + "/" + name, std::ios::binary);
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
        cache = FolderContentsIconCache::create(folderContentsIconServices(services));
        quickLook = std::dynamic_pointer_cast<platform::sim::SimQuickLook>(host.quickLook);
    }

    std::optional<Image> load(const std::filesystem::path& path, FolderContentsIconKind kind) {
        FolderContentsIconCache::Request request;
        request.url = Url::fileURL(path.string(), DirectoryHint::isDirectory);
        request.dimension = 16;
        request.pixelDimension = 16;
        request.kind = kind;
        request.appearanceHints = {0, false, std::nullopt};
        auto answer = std::make_shared<std::optional<std::optional<Image>>>();
        (void)spawn(executor, ask(cache, request, answer));
        while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
        return answer->value_or(std::nullopt);
    }
    static PremultipliedPixel middle(const Image& image) { return image.representations().front().pixel(8, 8); }

    ManualExecutor worker{"native icons"};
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

} // namespace
} // namespace zelmar
