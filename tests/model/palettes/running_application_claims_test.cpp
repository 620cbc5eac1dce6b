/*
 * Exercises the lookup, recording and exclusion of saved applications in RunningApplicationClaims.
 * A claim key is either a plain bundle identifier, compared without letter case, or a prefixed
 * custom key holding base64 text, and the two kinds do not match each other. These keys tie
 * together positions, saved descriptors and deferred exclusions. An exclusion for a custom key has
 * to wait until a descriptor supplies its bundle identifier.
 */
#include "model/palettes/running_application_claims.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"

namespace zelmar {
namespace {

std::string customKey(std::string_view text) {
    return "customAppId:" + base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SavedApplicationDescriptor descriptor(std::string bundleIdentifier, std::string name = "App") {
    return SavedApplicationDescriptor{std::move(bundleIdentifier), std::move(name), std::nullopt};
}

struct SavedApplications : testing::Test {
    RunningApplicationClaims claims;
};

TEST_F(SavedApplications, LookupFindsEquivalentKeysAndSkipsEmptyDescriptors) {
    // Both keys are equivalent to com.example.app, but the first descriptor has an empty bundle
    // identifier, so the lookup passes over it and finds "Second".
    claims.runningApplicationClaimMetadata = {{"Com.Example.App", descriptor("")},
                                              {"com.EXAMPLE.app", descriptor("com.example.app", "Second")}};
    EXPECT_EQ(claims.savedApplicationDescriptor("com.example.app")->localizedName, "Second");
    EXPECT_FALSE(claims.savedApplicationDescriptor("com.other"));
    EXPECT_FALSE(claims.savedApplicationDescriptor(customKey("com.example.app")));
}

TEST_F(SavedApplications, SettingLeavesOneEntryUnderTheCanonicalKey) {
    // The same accented letter as one code point and as e plus a combining accent. The bytes and
    // therefore the base64 differ, yet the keys count as equal and the composed form is the
    // canonical one.
    const std::string composed = customKey("Caf\xC3\xA9");
    const std::string decomposed = customKey("Cafe\xCC\x81");
    claims.runningApplicationClaimMetadata = {{decomposed, descriptor("old")}, {composed, descriptor("older")}};
    claims.setSavedApplicationDescriptor(descriptor("com.cafe"), decomposed);
    EXPECT_EQ(claims.runningApplicationClaimMetadata, (ClaimMetadata{{composed, descriptor("com.cafe")}}));
}

TEST_F(SavedApplications, RecordingIfMissingNeverReplaces) {
    const std::string key = customKey("tool");
    claims.recordSavedApplicationIfMissing(descriptor("com.tool"), key);
    // Nothing is recorded because the key has no position yet; the same call succeeds once one is
    // assigned.
    EXPECT_TRUE(claims.runningApplicationClaimMetadata.empty());
    claims.runningApplicationPositions = {{key, 3}, {"com.plain", 2}};
    claims.recordSavedApplicationIfMissing(descriptor("com.plain"), "com.plain");
    // A plain key gets no saved entry even with a position, since the key itself gives the bundle
    // identifier, as the last check shows.
    EXPECT_TRUE(claims.runningApplicationClaimMetadata.empty());
    claims.recordSavedApplicationIfMissing(descriptor(""), key);
    EXPECT_TRUE(claims.runningApplicationClaimMetadata.empty());
    claims.recordSavedApplicationIfMissing(descriptor("com.tool"), key);
    claims.recordSavedApplicationIfMissing(descriptor("com.replacement"), key);
    EXPECT_EQ(claims.savedApplicationBundleIdentifier(key), "com.tool");
    EXPECT_EQ(claims.savedApplicationBundleIdentifier("Com.Plain"), "Com.Plain");
}

TEST_F(SavedApplications, FixedPositionsIgnoreZero) {
    claims.runningApplicationPositions = {{"Com.App", 0}, {"com.app", 4}};
    // Zero means no fixed position, so the entry with 0 is skipped and its case variant supplies
    // 4.
    EXPECT_EQ(claims.fixedPositionForClaimKey("COM.APP"), 4);
    claims.runningApplicationPositions = {{"com.app", 0}};
    EXPECT_FALSE(claims.fixedPositionForClaimKey("com.app"));
}

TEST_F(SavedApplications, ExclusionsWaitForACustomKeysBundle) {
    const std::string key = customKey("tool");
    claims.runningApplicationPositions = {{key, 1}, {"Com.Mail", 2}};
    EXPECT_EQ(claims.claimKeysMissingSavedApplications(), std::set<std::string>{key});
    // Com.Mail can be matched at once. The custom key has no known bundle identifier, so the whole
    // exclusion set is stored for it.
    EXPECT_EQ(claims.claimKeysExcludedBy({"com.mail", "com.tool"}), std::set<std::string>{"com.mail"});
    EXPECT_EQ(claims.deferredRunningApplicationClaimExclusions.at(key),
              (std::set<std::string>{"com.mail", "com.tool"}));

    claims.setSavedApplicationDescriptor(descriptor("Com.Tool"), key);
    EXPECT_TRUE(claims.claimKeysMissingSavedApplications().empty());
    // The stored set contains com.tool, which now matches Com.Tool, so the key is excluded
    // although this call passes no exclusions. That answer is given once: the deferred set is
    // cleared and the next call returns nothing.
    EXPECT_EQ(claims.claimKeysExcludedBy({}), std::set<std::string>{key});
    EXPECT_TRUE(claims.deferredRunningApplicationClaimExclusions.empty());
    EXPECT_TRUE(claims.claimKeysExcludedBy({}).empty());
}

TEST_F(SavedApplications, ClaimKeySetsCompareCanonically) {
    EXPECT_TRUE(RunningApplicationClaims::claimKeySetContains({"com.app"}, "Com.App"));
    EXPECT_FALSE(RunningApplicationClaims::claimKeySetContains({"com.app"}, customKey("com.app")));
}

} // namespace
} // namespace zelmar
