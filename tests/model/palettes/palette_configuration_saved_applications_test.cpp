/*
 * Checks how a palette remembers which application stands behind a claim key. A plain key is
 * itself a bundle identifier, while a custom key carries encoded text and needs a saved descriptor
 * to supply one. Lookups compare keys in a canonical form, so letter case and Unicode composition
 * do not split an entry. Exclusions that reach a custom key before its descriptor is known are
 * kept in the palette and settled by a later call, so the order of calls matters in that test.
 */
#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {
namespace {

// Builds a custom key from the raw bytes of the text, so two Unicode spellings of one word give
// different key strings.
std::string customKey(std::string_view text) {
    return "customAppId:" + base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SavedApplicationDescriptor descriptor(std::string bundleIdentifier, std::string name = "App") {
    return SavedApplicationDescriptor{std::move(bundleIdentifier), std::move(name), std::nullopt};
}

struct SavedApplications : testing::Test {
    PaletteConfiguration palette =
        PaletteConfiguration::makeNew("Saved", *Uuid::fromString("AAAAAAAA-0000-0000-0000-000000000001"));
};

TEST_F(SavedApplications, LookupFindsEquivalentKeysAndSkipsEmptyDescriptors) {
    // Both keys match the lookup once case is ignored. The descriptor with an empty bundle
    // identifier is passed over, so the second one answers.
    palette.runningApplicationClaimMetadata = {{"Com.Example.App", descriptor("")},
                                               {"com.EXAMPLE.app", descriptor("com.example.app", "Second")}};
    EXPECT_EQ(palette.savedApplicationDescriptor("com.example.app")->localizedName, "Second");
    EXPECT_FALSE(palette.savedApplicationDescriptor("com.other"));
    // A custom key made from the same text is still a different key from the plain identifier.
    EXPECT_FALSE(palette.savedApplicationDescriptor(customKey("com.example.app")));
}

TEST_F(SavedApplications, SettingLeavesOneEntryUnderTheCanonicalKey) {
    const std::string composed = customKey("Caf\xC3\xA9");
    const std::string decomposed = customKey("Cafe\xCC\x81");
    palette.runningApplicationClaimMetadata = {{decomposed, descriptor("old")}, {composed, descriptor("older")}};
    // Both old entries are equivalent to the given key. They collapse into one, stored under the
    // composed spelling although the decomposed one was passed in.
    palette.setSavedApplicationDescriptor(descriptor("com.cafe"), decomposed);
    EXPECT_EQ(palette.runningApplicationClaimMetadata, (ClaimMetadata{{composed, descriptor("com.cafe")}}));
}

TEST_F(SavedApplications, RecordingIfMissingNeverReplaces) {
    const std::string key = customKey("tool");
    // Nothing is recorded yet, because the key has no position in the palette.
    palette.recordSavedApplicationIfMissing(descriptor("com.tool"), key);
    EXPECT_TRUE(palette.runningApplicationClaimMetadata.empty());
    palette.runningApplicationPositions = {{key, 3}, {"com.plain", 2}};
    // A position is not enough for a plain key, which already names its bundle.
    palette.recordSavedApplicationIfMissing(descriptor("com.plain"), "com.plain");
    EXPECT_TRUE(palette.runningApplicationClaimMetadata.empty());
    palette.recordSavedApplicationIfMissing(descriptor(""), key);
    EXPECT_TRUE(palette.runningApplicationClaimMetadata.empty());
    palette.recordSavedApplicationIfMissing(descriptor("com.tool"), key);
    // The first usable descriptor stays, so the replacement has no effect.
    palette.recordSavedApplicationIfMissing(descriptor("com.replacement"), key);
    EXPECT_EQ(palette.savedApplicationBundleIdentifier(key), "com.tool");
    // A plain key is handed back as its own bundle identifier, in the caller's spelling.
    EXPECT_EQ(palette.savedApplicationBundleIdentifier("Com.Plain"), "Com.Plain");
}

TEST_F(SavedApplications, FixedPositionsIgnoreZero) {
    // Zero means no fixed position, so the lookup moves on to the equivalent key that holds 4.
    palette.runningApplicationPositions = {{"Com.App", 0}, {"com.app", 4}};
    EXPECT_EQ(palette.fixedPositionForClaimKey("COM.APP"), 4);
    palette.runningApplicationPositions = {{"com.app", 0}};
    EXPECT_FALSE(palette.fixedPositionForClaimKey("com.app"));
}

TEST_F(SavedApplications, ExclusionsWaitForACustomKeysBundle) {
    const std::string key = customKey("tool");
    palette.runningApplicationPositions = {{key, 1}, {"Com.Mail", 2}};
    EXPECT_EQ(palette.claimKeysMissingSavedApplications(), std::set<std::string>{key});
    // The stored key Com.Mail matches and is returned in lower case. The custom key cannot be
    // matched yet, so the whole exclusion set is deferred under it.
    EXPECT_EQ(palette.claimKeysExcludedBy({"com.mail", "com.tool"}), std::set<std::string>{"com.mail"});
    EXPECT_EQ(palette.deferredRunningApplicationClaimExclusions.at(key),
              (std::set<std::string>{"com.mail", "com.tool"}));

    palette.setSavedApplicationDescriptor(descriptor("Com.Tool"), key);
    EXPECT_TRUE(palette.claimKeysMissingSavedApplications().empty());
    // An empty set is enough here: the deferred set now matches the saved Com.Tool, ignoring case.
    // This call reports the key and clears the deferral, so the next one returns nothing.
    EXPECT_EQ(palette.claimKeysExcludedBy({}), std::set<std::string>{key});
    EXPECT_TRUE(palette.deferredRunningApplicationClaimExclusions.empty());
    EXPECT_TRUE(palette.claimKeysExcludedBy({}).empty());
}

TEST_F(SavedApplications, ClaimKeySetsCompareCanonically) {
    EXPECT_TRUE(PaletteConfiguration::claimKeySetContains({"com.app"}, "Com.App"));
    EXPECT_FALSE(PaletteConfiguration::claimKeySetContains({"com.app"}, customKey("com.app")));
}

} // namespace
} // namespace zelmar
