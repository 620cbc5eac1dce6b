#include "icons/folder_contents/folder_contents_icon_cache.h"

#include "support/icons/worker_folder_contents_icon_loader.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using test_support::bitmapImage;
using test_support::WorkerLoader;

using Request = FolderContentsIconCache::Request;
using Answer = std::shared_ptr<std::optional<std::optional<Image>>>;

Task<void> ask(std::shared_ptr<FolderContentsIconCache> cache, Request request, Answer answer) {
    *answer = co_await cache->icon(std::move(request), std::nullopt);
}

class FolderContentsIconCacheTest : public ::testing::Test {
protected:
    void SetUp() override { makeCache(); }

    void makeCache() {
        FolderContentsIconCache::Services services;
        services.makeLoader = [this]() -> std::shared_ptr<NativeIconLoading> {
            loaders.push_back(std::make_shared<WorkerLoader>(worker));
            return loaders.back();
        };
        services.genericIcon = [](FolderContentsIconKind, int pixels) -> std::optional<Image> {
            return bitmapImage(pixels);
        };
        services.makeFolderColorObservation = [this](std::function<void()> onChange) {
            folderColorsChanged = std::move(onChange);
            return std::shared_ptr<FolderIconObservation>();
        };
        services.main = &executor;
        services.clock = &clock;
        cache = FolderContentsIconCache::create(std::move(services));
    }

    static Request request(const std::string& path, FolderContentsIconKind kind = FolderContentsIconKind::document) {
        Request request;
        request.url = Url::fileURL(path);
        request.dimension = 20;
        request.pixelDimension = 40;
        request.kind = kind;
        return request;
    }
    Answer start(const Request& request) {
        auto answer = std::make_shared<std::optional<std::optional<Image>>>();
        (void)spawn(executor, ask(cache, request, answer));
        executor.runUntilIdle();
        return answer;
    }
    void settle() {
        while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
    }
    WorkerLoader& loader() { return *loaders.back(); }

    ManualExecutor executor;
    ManualExecutor worker{"folder contents icons"};
    ManualClock clock;
    std::vector<std::shared_ptr<WorkerLoader>> loaders;
    std::function<void()> folderColorsChanged;
    std::shared_ptr<FolderContentsIconCache> cache;
};

TEST_F(FolderContentsIconCacheTest, RowsAskingAtOnceShareOneLoadOfExactlyTheirPixelSize) {
    const Request row = request("/F/a.txt");
    const Answer first = start(row);
    const Answer second = start(row);
    settle();
    EXPECT_EQ(loader().calls, 1);
    ASSERT_TRUE(first->has_value() && first->value());
    ASSERT_TRUE(second->has_value() && second->value());
    EXPECT_TRUE(first->value()->isSameImage(*second->value()));
    EXPECT_EQ(first->value()->size(), (Size{20, 20}));
    ASSERT_EQ(first->value()->representations().size(), 1u);
    EXPECT_EQ(first->value()->representations().front().pixelsWide(), 40);
    EXPECT_TRUE(cache->cachedIcon(row)->isSameImage(*first->value()));
    EXPECT_EQ(cache->pendingCount(), 0u);

    const Answer again = start(row);
    settle();
    EXPECT_EQ(loader().calls, 1) << "kept";
    ASSERT_TRUE(again->has_value());
}

TEST_F(FolderContentsIconCacheTest, AChangedEntryLoadsAgainButAnotherCaptureTimeDoesNot) {
    Request row = request("/F/a.txt");
    row.appearanceHints.capturedAt = clock.now();
    (void)start(row);
    settle();
    Request recaptured = row;
    recaptured.appearanceHints.capturedAt = clock.now() + std::chrono::seconds(5);
    (void)start(recaptured);
    settle();
    EXPECT_EQ(loader().calls, 1);
    Request modified = row;
    modified.dateModified = std::chrono::system_clock::time_point(std::chrono::seconds(100));
    Request grown = row;
    grown.size = 12;
    (void)start(modified);
    (void)start(grown);
    settle();
    EXPECT_EQ(loader().calls, 3);
}

TEST_F(FolderContentsIconCacheTest, AFailedLoadIsLoggedAndTriedAgainNextTime) {
    LogCapture logs;
    loader().fails = true;
    const Answer failed = start(request("/F/a.txt"));
    settle();
    ASSERT_TRUE(failed->has_value());
    EXPECT_FALSE(failed->value());
    EXPECT_EQ(logs.messages().back(), "Could not load folder contents icon for /F/a.txt at 40 pixels");
    loader().fails = false;
    const Answer retried = start(request("/F/a.txt"));
    settle();
    EXPECT_EQ(loader().calls, 2);
    EXPECT_TRUE(retried->value());
}

TEST_F(FolderContentsIconCacheTest, InvalidatingCancelsLoadsEmptiesTheCacheAndTakesANewLoader) {
    LogCapture logs;
    (void)start(request("/F/kept.txt"));
    settle();
    cache->setNeverShowFullFolder(true);
    EXPECT_EQ(cache->generation.get(), 1u);
    EXPECT_TRUE(loader().neverShowFullFolder) << "the new loader is told";
    cache->setNeverShowFullFolder(true);
    EXPECT_EQ(cache->generation.get(), 1u) << "the same value changes nothing";
    EXPECT_FALSE(cache->cachedIcon(request("/F/kept.txt")));
    EXPECT_EQ(cache->budget().retainedBytes(), 0);

    const Answer waiting = start(request("/F/a.txt"));
    ASSERT_EQ(cache->pendingCount(), 1u);
    WorkerLoader& before = loader();
    folderColorsChanged();
    EXPECT_EQ(cache->generation.get(), 2u);
    EXPECT_EQ(cache->pendingCount(), 0u);
    EXPECT_NE(&loader(), &before);
    settle();
    ASSERT_TRUE(waiting->has_value());
    EXPECT_FALSE(waiting->value()) << "the waiting row gets nothing";
    EXPECT_FALSE(cache->cachedIcon(request("/F/a.txt"))) << "the cancelled load stores nothing";
    for (const std::string& message : logs.messages()) {
        EXPECT_FALSE(message.starts_with("Could not load folder contents icon")) << "a cancelled load is silent";
    }
}

TEST_F(FolderContentsIconCacheTest, HintsCapturedBeforeAnInvalidationAreNotTrusted) {
    Request old = request("/F/Old", FolderContentsIconKind::folder);
    old.appearanceHints.labelNumber = 2;
    old.appearanceHints.capturedAt = clock.now();
    clock.advance(std::chrono::seconds(1));
    cache->invalidate();
    clock.advance(std::chrono::seconds(1));
    Request fresh = request("/F/Fresh", FolderContentsIconKind::folder);
    fresh.appearanceHints.labelNumber = 3;
    fresh.appearanceHints.capturedAt = clock.now();
    (void)start(old);
    (void)start(fresh);
    (void)start(request("/F/a.txt"));
    settle();
    ASSERT_EQ(loader().seenHints.size(), 3u);
    EXPECT_FALSE(loader().seenHints[0].labelNumber) << "read again";
    EXPECT_EQ(loader().seenHints[1].labelNumber, 3);
    EXPECT_EQ(loader().folders, (std::vector<bool>{true, true, false}));
}

TEST_F(FolderContentsIconCacheTest, PlaceholdersAreMadeOncePerKindAndSize) {
    struct Case {
        double dimension;
        double scale;
        double points;
        int pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{20, 2, 20, 40}, {20, 0, 20, 20}, {20, nan, 20, 20},
                          {0, 2, 1, 2},    {-5, 1, 1, 1},   {64, 1.5, 64, 96}};
    for (const Case& c : cases) {
        const std::optional<Image> placeholder =
            cache->placeholderIcon(FolderContentsIconKind::volume, c.dimension, c.scale);
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(placeholder->size(), (Size{c.points, c.points})) << c.dimension << " " << c.scale;
        EXPECT_EQ(placeholder->representations().front().pixelsWide(), c.pixels) << c.dimension << " " << c.scale;
    }
    EXPECT_TRUE(cache->placeholderIcon(FolderContentsIconKind::folder, 20, 2)
                    ->isSameImage(*cache->placeholderIcon(FolderContentsIconKind::folder, 20, 2)));
    EXPECT_FALSE(cache->placeholderIcon(FolderContentsIconKind::folder, 20, 2)
                     ->isSameImage(*cache->placeholderIcon(FolderContentsIconKind::document, 20, 2)));
}

TEST_F(FolderContentsIconCacheTest, UnderMemoryPressureIconsAreServedButNotKept) {
    FolderContentsIconCache::Services services;
    services.makeLoader = [this]() -> std::shared_ptr<NativeIconLoading> {
        loaders.push_back(std::make_shared<WorkerLoader>(worker));
        return loaders.back();
    };
    services.main = &executor;
    services.clock = &clock;
    cache = FolderContentsIconCache::create(std::move(services));
    cache->budget().setElevatedMemoryPressure(true);
    const Answer served = start(request("/F/a.txt"));
    settle();
    EXPECT_TRUE(served->value());
    EXPECT_FALSE(cache->cachedIcon(request("/F/a.txt")));
    EXPECT_EQ(cache->budget().retainedBytes(), 0);
}

} // namespace
} // namespace zelmar
