/*
 * Drives the artwork cache against a fake service whose fetches stay parked until a test answers
 * them by index. A test asks, drives the executors so that the fetch reaches the fake, answers it,
 * and drives again so that the result reaches the cache and the caller. That control over timing
 * lets the tests look at shared, cancelled and late fetches, at the limits on count and bytes, and
 * at remembered failures.
 */
#include "items/shortcuts/shortcut_artwork_cache.h"

#include "support/sim/sim_services_fixture.h"

#include "foundation/async/continuation.h"

namespace zelmar {
namespace {

using Answer = Expected<std::optional<Bytes>, Error>;

// A service whose artwork requests wait until the test answers them.
struct ArtworkRequests {
    struct Request {
        std::string identifier;
        std::int64_t pixels;
        std::optional<Continuation<Answer>> reply;
    };
    std::vector<Request> requests;

    // Takes the continuation out before resuming it, so a request is resumed once at most. The
    // request keeps its place in the vector, which keeps later indexes valid and lets answerAll
    // skip it.
    void answer(std::size_t index, Answer value) { std::exchange(requests[index].reply, std::nullopt)->resume(value); }
    void answerAll(const Answer& value) {
        for (std::size_t index = 0; index < requests.size(); ++index) {
            if (requests[index].reply) {
                answer(index, value);
            }
        }
    }
};

Task<Answer> waitForAnswer(std::shared_ptr<ArtworkRequests> requests, std::string identifier, std::int64_t pixels) {
    // Parks the caller: the continuation is stored beside what was asked, and the coroutine stays
    // suspended until answer() resumes it.
    const auto park = [&](Continuation<Answer> reply) {
        requests->requests.push_back({identifier, pixels, std::move(reply)});
    };
    co_return co_await withCheckedContinuation<Answer>(park);
}

Bytes bytesOfSize(std::size_t size) {
    return Bytes(size, 7);
}

class ShortcutArtworkCacheTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // The lambda holds its own shared pointer to the request list, so the list lives as long
        // as the service or a parked fetch needs it.
        service.iconData = [requests = requests](std::string identifier, std::int64_t pixels) {
            return waitForAnswer(requests, std::move(identifier), pixels);
        };
    }
    void TearDown() override {
        // Fetches that a test left waiting are resumed with "no artwork" before the base fixture
        // is torn down, so that no coroutine stays suspended on a reply.
        requests->answerAll(std::optional<Bytes>());
        SimServicesTest::TearDown();
    }

    // Starts the request without waiting for it. The returned slot stays empty until the request
    // has finished, hence the double dereference in the tests: one for the slot, one for its
    // value.
    auto ask(std::string identifier, std::int64_t pixels, TaskHandle<void>* handle = nullptr) {
        return start(cache->artwork(std::move(identifier), pixels, service), handle);
    }

    // Caches `count` answers of `size` bytes for "s0", "s1" …
    void fill(int count, std::size_t size) {
        for (int index = 0; index < count; ++index) {
            auto slot = ask("s" + std::to_string(index), 64);
            drive();
            // The newest request is the one just asked for. This holds because the keys are new to
            // the cache, so that each ask causes a fetch.
            requests->answer(requests->requests.size() - 1, std::optional<Bytes>(bytesOfSize(size)));
            drive();
        }
    }

    std::shared_ptr<ArtworkRequests> requests = std::make_shared<ArtworkRequests>();
    ShortcutService service;
    std::unique_ptr<ShortcutArtworkCache> cache = std::make_unique<ShortcutArtworkCache>(main);
};

TEST_F(ShortcutArtworkCacheTest, RequestsForOneKeyShareOneFetch) {
    auto first = ask("A", 64);
    auto second = ask("A", 64);
    drive();
    // Both asks were made before any answer, and the second joined the fetch of the first.
    ASSERT_EQ(requests->requests.size(), 1u);
    requests->answer(0, std::optional<Bytes>(Bytes{1, 2, 3}));
    drive();
    EXPECT_EQ(**first, (Bytes{1, 2, 3}));
    EXPECT_EQ(**second, (Bytes{1, 2, 3}));
    EXPECT_EQ(cache->entryCount(), 1u);
    EXPECT_EQ(*run(cache->artwork("A", 64, service)), (Bytes{1, 2, 3}));
    EXPECT_EQ(requests->requests.size(), 1u) << "a hit asks nothing";
}

TEST_F(ShortcutArtworkCacheTest, SizesAreClampedIntoTheirKeys) {
    // 600 is clamped to 512 and shares that fetch, while 0 becomes 1. Four asks therefore give
    // three fetches: 64, 512 and 1.
    for (std::int64_t pixels : {64, 512, 600, 0}) {
        ask("A", pixels);
    }
    drive();
    ASSERT_EQ(requests->requests.size(), 3u);
    EXPECT_EQ(requests->requests[0].pixels, 64);
    EXPECT_EQ(requests->requests[1].pixels, 512);
    EXPECT_EQ(requests->requests[2].pixels, 1);
}

TEST_F(ShortcutArtworkCacheTest, The33rdFetchCancelsTheOldest) {
    auto oldest = ask("f0", 64);
    // Adds f1 to f32, which with f0 makes 33 fetches, one more than may be pending.
    for (int index = 1; index < 33; ++index) {
        ask("f" + std::to_string(index), 64);
    }
    drive();
    EXPECT_EQ(cache->pendingCount(), 32u);
    // The fake still holds the request for f0 after the cache gave it up. Its late bytes must
    // reach neither the caller nor the cache.
    requests->answer(0, std::optional<Bytes>(Bytes{9}));
    drive();
    ASSERT_TRUE(oldest->has_value());
    EXPECT_EQ(**oldest, std::nullopt);
    EXPECT_FALSE(cache->contains({"f0", 64}));
}

TEST_F(ShortcutArtworkCacheTest, OversizedAnswersAreHandedOutButNotKept) {
    auto answer = ask("big", 512);
    drive();
    requests->answer(0, std::optional<Bytes>(bytesOfSize(3'000'000)));
    drive();
    EXPECT_EQ((**answer)->size(), 3'000'000u);
    EXPECT_EQ(cache->entryCount(), 0u);
    // Nothing was kept, so the same key has to be fetched again.
    ask("big", 512);
    drive();
    EXPECT_EQ(requests->requests.size(), 2u);
}

TEST_F(ShortcutArtworkCacheTest, BytesAreBoundedLeastRecentlyUsedFirst) {
    fill(3, 500'000);
    EXPECT_EQ(cache->retainedByteCount(), 1'500'000u);
    ask("new", 64);
    drive();
    // 1,500,000 held plus 1,000,000 new is 2,500,000. Dropping s0, the least recently used, brings
    // the total to 2,000,000, which is allowed, so s1 stays.
    requests->answer(requests->requests.size() - 1, std::optional<Bytes>(bytesOfSize(1'000'000)));
    drive();
    EXPECT_FALSE(cache->contains({"s0", 64}));
    EXPECT_TRUE(cache->contains({"s1", 64}));
    EXPECT_EQ(cache->retainedByteCount(), 2'000'000u);
}

TEST_F(ShortcutArtworkCacheTest, CountsAreBoundedAndHitsRefreshRecency) {
    fill(32, 10);
    EXPECT_EQ(cache->entryCount(), 32u);
    // This hit makes s0 the most recently used, so the 33rd entry pushes out s1 instead.
    run(cache->artwork("s0", 64, service));
    ask("s32", 64);
    drive();
    requests->answer(requests->requests.size() - 1, std::optional<Bytes>(Bytes{1}));
    drive();
    EXPECT_EQ(cache->entryCount(), 32u);
    EXPECT_TRUE(cache->contains({"s0", 64}));
    EXPECT_FALSE(cache->contains({"s1", 64}));
}

TEST_F(ShortcutArtworkCacheTest, AFailedFetchIsLoggedOnceAndRemembered) {
    auto failed = ask("bad", 64);
    drive();
    requests->answer(0, unexpected(Error::osStatus(-50)));
    drive();
    EXPECT_EQ(**failed, std::nullopt);
    // The failure is kept as "no artwork", so asking again makes no second fetch and adds no
    // second log line.
    EXPECT_EQ(run(cache->artwork("bad", 64, service)), std::nullopt);
    EXPECT_EQ(requests->requests.size(), 1u);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(
        logLines()[0].starts_with("Could not load shortcut artwork for bad: Error Domain=NSOSStatusErrorDomain"));

    auto cancelled = ask("quiet", 64);
    drive();
    requests->answer(1, unexpected(Error::cancelled()));
    drive();
    EXPECT_EQ(logLines().size(), 1u) << "cancellation is not logged";
}

TEST_F(ShortcutArtworkCacheTest, ResetDropsFetchesInFlight) {
    auto waiting = ask("A", 64);
    drive();
    // The fetch is already out when the cache is reset, so its answer arrives for a cache that no
    // longer expects it.
    cache->reset();
    requests->answer(0, std::optional<Bytes>(Bytes{5}));
    drive();
    EXPECT_EQ(**waiting, std::nullopt);
    EXPECT_EQ(cache->entryCount(), 0u);
}

TEST_F(ShortcutArtworkCacheTest, ACancelledCallerGetsNothingButTheAnswerIsKept) {
    TaskHandle<void> caller;
    auto waiting = ask("A", 64, &caller);
    drive();
    // Cancels the caller alone. The fetch belongs to the cache and goes on, so its answer can
    // serve a later ask.
    caller.cancel();
    requests->answer(0, std::optional<Bytes>(Bytes{5}));
    drive();
    EXPECT_EQ(**waiting, std::nullopt);
    EXPECT_TRUE(cache->contains({"A", 64}));
}

} // namespace
} // namespace zelmar
