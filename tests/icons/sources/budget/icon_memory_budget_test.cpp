/*
 * Checks how several image caches share one memory budget. Each cache keeps its own keys and count
 * limit, while the budget adds up the bytes of the distinct representations behind all entries,
 * orders their uses across caches and evicts when its byte limit is passed. Protected caches are
 * exempt from eviction and from refusal under memory pressure.
 */
#include "icons/sources/budget/icon_memory_budget.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// A bitmap image of `side` pixels: side * side * 4 bytes.
Image bitmap(int side) {
    return Image({double(side), double(side)}, {*ImageRepresentation::filled(side, side, PremultipliedPixel{})});
}

constexpr std::int64_t kTen = 10 * 10 * 4;

// The function passed last tells the budget which images a cached value holds; here the value is
// its own single image.
IconMemoryCache<Image> imageCache(std::shared_ptr<IconMemoryBudget> budget, bool protects = false) {
    return IconMemoryCache<Image>(std::move(budget), protects, [](const Image& image) { return std::vector{image}; });
}

TEST(IconMemoryBudgetTest, ARepresentationSharedByEntriesOfSeveralCachesIsChargedOnce) {
    auto budget = std::make_shared<IconMemoryBudget>(1024 * 1024, false);
    IconMemoryCache<Image> first = imageCache(budget);
    IconMemoryCache<Image> second = imageCache(budget);
    const Image shared = bitmap(10);
    first.setObject(shared, "a");
    first.setObject(shared, "b");
    // The resized image still uses the same representation, so this third entry adds no bytes.
    second.setObject(shared.withSize({5, 5}), "a");
    EXPECT_EQ(budget->retainedBytes(), kTen) << "one representation, three owners";
    EXPECT_EQ(first.count(), 2);
    EXPECT_EQ(second.count(), 1) << "the caches' keys never collide";
    first.removeAllObjects();
    EXPECT_EQ(budget->retainedBytes(), kTen) << "released with its last owner only";
    second.removeObject("a");
    EXPECT_EQ(budget->retainedBytes(), 0);
}

TEST(IconMemoryBudgetTest, CountLimitsTrimTheirOwnCacheAndTheByteLimitEvictsTheLeastRecentlyUsed) {
    // Room for three 10-pixel bitmaps, 1200 bytes. The fourth store below brings the total to
    // 1600, so one entry must go.
    auto budget = std::make_shared<IconMemoryBudget>(3 * kTen, false);
    IconMemoryCache<Image> counted = imageCache(budget);
    IconMemoryCache<Image> other = imageCache(budget);
    counted.countLimit = 2;
    counted.setObject(bitmap(10), "1");
    counted.setObject(bitmap(10), "2");
    EXPECT_TRUE(counted.object("1")) << "used: now the most recent";
    counted.setObject(bitmap(10), "3");
    EXPECT_EQ(counted.count(), 2);
    EXPECT_FALSE(counted.object("2")) << "the least recently used of the counted cache went";

    // The cache with the count limit now holds "1" and "3". "1" was last used before "3" was
    // stored, which makes it the oldest use in the whole budget when "y" arrives.
    other.setObject(bitmap(10), "x");
    EXPECT_EQ(budget->retainedBytes(), 3 * kTen);
    other.setObject(bitmap(10), "y");
    EXPECT_LE(budget->retainedBytes(), 3 * kTen);
    EXPECT_FALSE(counted.object("1")) << "over the byte limit the oldest use of any cache goes";
    EXPECT_TRUE(other.object("y"));
}

TEST(IconMemoryBudgetTest, ProtectedEntriesStayAndPressureRefusesUnprotectedStores) {
    // The limit is 400 bytes, and the second argument makes the budget observe memory pressure.
    // Two protected bitmaps alone come to 800.
    auto budget = std::make_shared<IconMemoryBudget>(kTen, true);
    IconMemoryCache<Image> kept = imageCache(budget, true);
    IconMemoryCache<Image> loose = imageCache(budget);
    kept.setObject(bitmap(10), "k1");
    kept.setObject(bitmap(10), "k2");
    EXPECT_EQ(kept.count(), 2) << "protected entries are never evicted, even over the limit";
    EXPECT_GT(budget->retainedBytes(), budget->byteLimit());

    budget->setElevatedMemoryPressure(false);
    // These 64 bytes belong to the one entry that may be evicted, so the new entry itself is what
    // goes.
    loose.setObject(bitmap(4), "l");
    EXPECT_FALSE(loose.object("l")) << "over the limit, the unprotected entry goes at once";

    budget->setElevatedMemoryPressure(true);
    loose.setObject(bitmap(2), "p");
    EXPECT_FALSE(loose.object("p")) << "not stored under pressure";
    kept.setObject(bitmap(2), "k3");
    EXPECT_TRUE(kept.object("k3")) << "protected values are still stored";

    auto unobserved = std::make_shared<IconMemoryBudget>(1024 * 1024, false);
    IconMemoryCache<Image> plain = imageCache(unobserved);
    plain.setObject(bitmap(2), "before");
    unobserved->setElevatedMemoryPressure(true);
    EXPECT_FALSE(unobserved->hasElevatedMemoryPressure()) << "a budget that does not observe pressure ignores it";
    plain.setObject(bitmap(2), "after");
    EXPECT_TRUE(plain.object("after"));
}

TEST(IconMemoryBudgetTest, ARefusedStoreStillDropsThePreviousValue) {
    // With a limit of 1 MiB the byte limit plays no part, so the loss of "a" comes from the
    // pressure.
    auto budget = std::make_shared<IconMemoryBudget>(1024 * 1024, true);
    IconMemoryCache<Image> cache = imageCache(budget);
    cache.setObject(bitmap(10), "a");
    budget->setElevatedMemoryPressure(true);
    cache.setObject(bitmap(10), "a");
    EXPECT_FALSE(cache.object("a")) << "an out-of-date value is never left behind";
    EXPECT_EQ(budget->retainedBytes(), 0);
}

} // namespace
} // namespace zelmar
