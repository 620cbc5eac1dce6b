/*
 * Checks a cache that keeps the metadata of application objects, keyed by the object and valid for
 * one process identifier. A read fills the cache only when the metadata is complete, and a read
 * with another process identifier replaces what was stored.
 */
#include "running/monitor/identity/application_metadata_cache.h"

#include "support/running/monitor_pass_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using testing::workspaceApplication;

TEST(ApplicationMetadataCacheTest, MetadataIsCachedOnlyWhenCompleteAndReadAgainForAnotherProcess) {
    ApplicationMetadataCache cache;
    const auto complete = workspaceApplication(7002, "com.example.Sample");
    const auto starting = workspaceApplication(7003, "com.example.Starting");
    // With no launch date the metadata is incomplete, so the read below leaves no entry and a
    // later read can pick up the missing value.
    starting->launchDate.reset();
    cache.read(complete, 7002);
    cache.read(starting, 7003);
    EXPECT_TRUE(cache.contains(complete));
    EXPECT_FALSE(cache.contains(starting));

    complete->localizedName = "Renamed";
    // The rename goes unnoticed while the identifier stays 7002. Asking with 7005 reads the object
    // again and finds the new name.
    EXPECT_EQ(cache.read(complete, 7002).localizedName, "com.example.Sample name");
    EXPECT_EQ(cache.read(complete, 7005).localizedName, "Renamed");
    // The identifier comes from the argument; the object itself was made with 7002.
    EXPECT_EQ(cache.read(complete, 7005).processIdentifier, 7005);
}

TEST(ApplicationMetadataCacheTest, TheMetadataCarriesTheObjectsLocationsAsFileURLs) {
    ApplicationMetadataCache cache;
    const auto object = workspaceApplication(7010, "com.example.Sample");

    const ApplicationMetadata metadata = cache.read(object, 7010);

    EXPECT_EQ(metadata.application, object);
    EXPECT_EQ(metadata.bundleURL, Url::fileURL("/Applications/com.example.Sample.app", DirectoryHint::isDirectory));
    EXPECT_EQ(metadata.executableURL,
              Url::fileURL("/Applications/com.example.Sample.app/Contents/MacOS/main", DirectoryHint::notDirectory));
    EXPECT_EQ(metadata.launchDate, object->launchDate);
}

TEST(ApplicationMetadataCacheTest, ForgettingAndRetainingDropEntriesByObject) {
    ApplicationMetadataCache cache;
    const auto first = workspaceApplication(7020, "com.example.First");
    const auto second = workspaceApplication(7021, "com.example.Second");
    const auto third = workspaceApplication(7022, "com.example.Third");
    for (const auto& object : {first, second, third}) {
        cache.read(object, object->processIdentifier);
    }

    cache.forget(first);
    // Drops the third entry; the first is already gone, which leaves one.
    cache.retainApplications({objectIdentity(second)});

    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains(second));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

} // namespace
} // namespace zelmar
