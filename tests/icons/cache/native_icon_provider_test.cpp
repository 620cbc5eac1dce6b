#include "icons/cache/native/native_icon_provider.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

// A loader whose lookups finish when the test runs its worker, with bitmaps of the size asked for.
class WorkerLoader final : public NativeIconLoading {
public:
    explicit WorkerLoader(ManualExecutor& worker) : worker_(worker) {}

    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixels,
                                                   bool prefersLargest) override {
        ++calls[request.description()];
        sizes.push_back(pixels);
        co_await resumeOn(worker_);
        if (failing.contains(request.description())) {
            co_return std::nullopt;
        }
        const int side = static_cast<int>(pixels);
        std::optional<ImageRepresentation> bitmap = ImageRepresentation::filled(side, side, PremultipliedPixel{});
        NativeIconResult result{Image({double(side), double(side)}, {*bitmap}), {}, pixels, prefersLargest, {}, {},
                                "#nativeIcon:" + Uuid::random().uuidString()};
        co_return result;
    }

    std::map<std::string, int> calls;
    std::vector<std::int64_t> sizes;
    std::set<std::string> failing;

private:
    ManualExecutor& worker_;
};

class NativeIconProviderTest : public ::testing::Test {
protected:
    void make(std::int64_t images, std::int64_t bytes) {
        provider = NativeIconProvider::create(loader, executor, images, bytes);
        provider->iconDidChange = [this](const std::optional<NativeIconRequest>& request) {
            changes.push_back(request ? request->description() : "all");
        };
    }
    void settle() {
        while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
    }
    static NativeIconRequest file(const std::string& path) { return NativeIconRequest::file(Url::fileURL(path)); }
    NativeIconState state(const std::string& path, std::int64_t pixels = 64, bool largest = false) {
        return provider->iconState(file(path), pixels, largest);
    }
    std::int64_t shownPixels(const std::string& path) {
        const NativeIconState now = state(path, 1);
        return now.isReady() ? *now.result().pixelDimension : 0;
    }

    ManualExecutor executor;
    ManualExecutor worker{"native icons"};
    std::shared_ptr<WorkerLoader> loader = std::make_shared<WorkerLoader>(worker);
    std::shared_ptr<NativeIconProvider> provider;
    std::vector<std::string> changes;
};

TEST_F(NativeIconProviderTest, RequestsAskedAgainWhileLoadingJoinTheOneLookup) {
    make(256, 32 * 1024 * 1024);
    EXPECT_EQ(state("/a").kind(), NativeIconState::Kind::loading);
    EXPECT_EQ(state("/a").kind(), NativeIconState::Kind::loading);
    settle();
    EXPECT_EQ(loader->calls[file("/a").description()], 1);
    EXPECT_EQ(changes.size(), 1u);
    ASSERT_TRUE(state("/a").isReady());

    EXPECT_EQ(state("/b", 64).kind(), NativeIconState::Kind::loading);
    EXPECT_EQ(state("/b", 128).kind(), NativeIconState::Kind::loading);
    EXPECT_EQ(provider->pendingLookupCount(), 1u) << "the larger wish folds into the lookup under way";
    settle();
    EXPECT_EQ(shownPixels("/b"), 128) << "and is met when it ends";
}

TEST_F(NativeIconProviderTest, ALargerSizeUpgradesInTheBackgroundAndAFailedUpgradeIsRemembered) {
    LogCapture logs;
    make(256, 32 * 1024 * 1024);
    (void)state("/a", 64);
    settle();
    EXPECT_TRUE(state("/a", 256).isReady()) << "the smaller image is shown meanwhile";
    EXPECT_EQ(shownPixels("/a"), 64);
    settle();
    EXPECT_EQ(shownPixels("/a"), 256);

    loader->failing.insert(file("/a").description());
    (void)state("/a", 512);
    settle();
    EXPECT_EQ(shownPixels("/a"), 256) << "the older image is kept";
    EXPECT_NE(logs.messages().back().find("preserving its previous image"), std::string::npos);
    const int calls = loader->calls[file("/a").description()];
    (void)state("/a", 512);
    settle();
    EXPECT_EQ(loader->calls[file("/a").description()], calls) << "not tried again at the size that failed";
    (void)state("/a", 1024);
    settle();
    EXPECT_EQ(loader->calls[file("/a").description()], calls + 1) << "a larger size is tried";
}

TEST_F(NativeIconProviderTest, TheLeastRecentlyUsedGoFirstByCountAndByBytes) {
    make(2, 32 * 1024 * 1024);
    for (const char* path : {"/a", "/b"}) {
        (void)state(path);
        settle();
    }
    (void)state("/a");
    (void)state("/c");
    settle();
    EXPECT_EQ(provider->cachedImageCount(), 2u);
    EXPECT_TRUE(state("/a").isReady()) << "used recently";
    EXPECT_FALSE(state("/b").isReady()) << "the least recently used went";

    make(10, 3 * 64 * 64 * 4);
    for (const char* path : {"/a", "/b", "/c", "/d"}) {
        (void)state(path);
        settle();
    }
    EXPECT_EQ(provider->cachedImageCount(), 3u);
    EXPECT_LE(provider->cachedByteCount(), 3 * 64 * 64 * 4);
    EXPECT_FALSE(state("/a").isReady());
    provider->retain({file("/b")});
    EXPECT_EQ(provider->cachedImageCount(), 1u);
}

TEST_F(NativeIconProviderTest, AFirstLookupThatFindsNothingIsUnavailableUntilInvalidated) {
    make(256, 32 * 1024 * 1024);
    loader->failing.insert(file("/gone").description());
    (void)state("/gone");
    settle();
    EXPECT_EQ(state("/gone").kind(), NativeIconState::Kind::unavailable);
    EXPECT_EQ(changes.size(), 1u);
    loader->failing.clear();
    provider->invalidate({"/gone"});
    EXPECT_EQ(state("/gone").kind(), NativeIconState::Kind::loading);
    settle();
    EXPECT_TRUE(state("/gone").isReady());
}

} // namespace
} // namespace zelmar
