/*
 * Checks that saved application descriptors are resolved through a callback once per bundle
 * identifier and again after clear().
 */
#include "running/monitor/identity/saved_application_cache.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(SavedApplicationCacheTest, EachIdentifierIsResolvedOnceUntilTheCacheIsCleared) {
    int resolutions = 0;
    SavedApplicationCache cache([&resolutions](const std::string& bundleIdentifier) {
        ++resolutions;
        // The running count goes into the name, so a repeated answer of "Name 1" proves that the
        // stored descriptor was returned without a second resolution.
        return SavedApplicationDescriptor{bundleIdentifier, "Name " + std::to_string(resolutions), std::nullopt};
    });

    EXPECT_EQ(cache.savedApplication("com.example.a").localizedName, "Name 1");
    EXPECT_EQ(cache.savedApplication("com.example.a").localizedName, "Name 1");
    EXPECT_EQ(cache.savedApplication("com.example.b").localizedName, "Name 2");
    EXPECT_EQ(cache.size(), 2u);

    cache.clear();
    EXPECT_EQ(cache.savedApplication("com.example.a").localizedName, "Name 3");
    EXPECT_EQ(resolutions, 3);
}

} // namespace
} // namespace zelmar
