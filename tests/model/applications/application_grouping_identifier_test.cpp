/*
 * Exercises the text form of application grouping keys and the position maps indexed by those
 * keys. A custom key carries its text as base64 behind a prefix, and a string that does not read
 * back as such a key is taken as a bundle key, for which case does not count. The map tests build
 * on that equivalence: differently spelled but equivalent keys compete for a single entry. Log
 * messages are part of the expected results, so those tests create a LogCapture before making the
 * calls whose messages they compare.
 */
#include "model/applications/application_grouping_identifier.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {
namespace {

using Identifier = ApplicationGroupingIdentifier;

// Both spellings display the same word but differ as bytes, five against six, so plain string
// comparison would keep them apart where the identifiers must not.
const std::string kComposed = "Caf\xC3\xA9";    // "Café" with a precomposed é
const std::string kDecomposed = "Cafe\xCC\x81"; // "Café" with e and a combining acute

// Builds the key by hand, so claimKey() is compared with an independent encoding. The bytes are
// encoded as given, without normalizing, which lets a test pass in a decomposed key. For example,
// "cafe" becomes "customAppId:Y2FmZQ==".
std::string customKey(std::string_view text) {
    return "customAppId:" + base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(ApplicationGroupingIdentifier, CustomKeysRoundTripAndCompareCanonically) {
    const Identifier composed = Identifier::custom(kComposed);
    EXPECT_EQ(composed.claimKey(), customKey(kComposed));
    EXPECT_EQ(Identifier::fromClaimKey(composed.claimKey()), composed);
    // The key strings differ here, so equality has to come from treating the decoded text
    // canonically, not from comparing keys.
    EXPECT_EQ(Identifier::fromClaimKey(customKey(kDecomposed)), composed);
    EXPECT_EQ(Identifier::normalizedClaimKey(customKey(kDecomposed)),
              Identifier::normalizedClaimKey(composed.claimKey()));
    EXPECT_TRUE(Identifier::claimKeysAreEquivalent(customKey(kDecomposed), customKey(kComposed)));
    // Equal identifiers must hash alike, or an unordered container could hold the same name twice.
    EXPECT_EQ(std::hash<Identifier>()(Identifier::custom(kDecomposed)), std::hash<Identifier>()(composed));
}

TEST(ApplicationGroupingIdentifier, MalformedCustomKeysReadAsBundleKeys) {
    const std::string cafe = customKey("cafe");
    // The bytes 0xff and 0xfe never occur in UTF-8, so this payload is valid base64 that decodes
    // to invalid text.
    const std::string notUtf8 = "customAppId:" + base64Encode(std::vector<std::uint8_t>{0xff, 0xfe});
    // The cases are an empty payload, characters outside base64, padding cut to "Y2FmZQ=", bytes
    // that are not UTF-8, and a prefix in the wrong case. The last payload is the valid encoding
    // of "cafe", so only the capital C stops it from being a custom key.
    for (const std::string& key :
         {std::string("customAppId:"), std::string("customAppId:not base64!"), cafe.substr(0, cafe.size() - 1), notUtf8,
          std::string("CustomAppId:") + "Y2FmZQ=="}) {
        SCOPED_TRACE(key);
        const Identifier parsed = Identifier::fromClaimKey(key);
        EXPECT_EQ(parsed.kind(), Identifier::Kind::bundle);
        // The fallback reports no error: the entire key, prefix included, is lowercased and
        // becomes the bundle text.
        EXPECT_EQ(parsed.text(), lowercased(key));
        EXPECT_FALSE(Identifier::claimKeysAreEquivalent(key, cafe));
    }
}

TEST(ApplicationGroupingIdentifier, BundleKeysIgnoreCaseCustomKeysDoNot) {
    EXPECT_TRUE(Identifier::claimKeysAreEquivalent("Com.Example.App", "com.example.app"));
    EXPECT_EQ(Identifier::normalizedClaimKey("Com.Example.App"), "com.example.app");
    EXPECT_FALSE(Identifier::claimKeysAreEquivalent(customKey("Tool"), customKey("tool")));
    // The same text under the two kinds stays distinct, because the kind is part of the identity.
    EXPECT_FALSE(Identifier::claimKeysAreEquivalent(customKey("tool"), "tool"));
}

TEST(ApplicationGroupingIdentifier, FixedPositionTakesTheSmallestEquivalentNonZeroKey) {
    // In byte order "APP.one" comes first, but its zero rules it out. "App.One" then beats
    // "app.one" because 'A' sorts before 'a', so the answer is 4 and the larger value 9 plays no
    // part.
    const ApplicationPositions positions{{"APP.one", 0}, {"App.One", 4}, {"app.one", 9}, {"other", 2}};
    EXPECT_EQ(Identifier::fixedPositionClaimKey("app.ONE", positions), "App.One");
    EXPECT_EQ(Identifier::fixedPosition("app.ONE", positions), 4);
    EXPECT_EQ(Identifier::fixedPosition("missing", positions), std::nullopt);
    // An equivalent key whose position is zero gives the same answer as no key at all.
    EXPECT_EQ(Identifier::fixedPosition("x", {{"X", 0}}), std::nullopt);
}

TEST(FixedApplicationPositions, NormalizingKeepsTheFirstEquivalentKeyAndLogs) {
    LogCapture capture;
    // "Com.Example" wins because its key comes first, 'C' being smaller than 'c'. The positions 5
    // and 3 have no say in it.
    const auto result = normalizedFixedApplicationPositions({{"Com.Example", 5}, {"com.example", 3}});
    EXPECT_EQ(result, (ApplicationPositions{{"Com.Example", 5}}));
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Discarded duplicate fixed application position 3 for "
                                                            "com.example. Keeping the claim for Com.Example"}));
}

TEST(FixedApplicationPositions, NormalizingDropsEmptyAndZeroAndClamps) {
    LogCapture capture;
    // The empty key is dropped with a message and the zero entry without one. Positions are
    // limited to one million either way, so 5000000 is stored as 1000000 and logged.
    const auto result =
        normalizedFixedApplicationPositions({{"", 2}, {"zero", 0}, {"high", 5'000'000}, {"low", -5'000'000}, {"a", 1}});
    EXPECT_EQ(result, (ApplicationPositions{{"a", 1}, {"high", 1'000'000}, {"low", -1'000'000}}));
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Discarded fixed application position 2 with an empty bundle identifier",
                                        "Clamped fixed application position for high from 5000000 to 1000000",
                                        "Clamped fixed application position for low from -5000000 to -1000000"}));
    // Sharing a position is allowed; only equivalent keys collide.
    EXPECT_EQ(normalizedFixedApplicationPositions({{"a", 3}, {"b", 3}}).size(), 2u);
}

TEST(FixedApplicationPositions, RequestsReplaceEquivalentKeys) {
    LogCapture capture;
    const ApplicationPositions stored{{"Com.Example", 2}};
    // The requested spelling replaces the stored one, so the map still has one entry for the
    // application instead of gaining a second.
    const auto set = applyingApplicationPositionRequest(7, "com.example", stored);
    EXPECT_EQ(set, (ApplicationPositions{{"com.example", 7}}));
    // An unset position and a zero both remove the claim, here leaving an empty map.
    EXPECT_TRUE(applyingApplicationPositionRequest(std::nullopt, "com.example", set).empty());
    EXPECT_TRUE(applyingApplicationPositionRequest(0, "com.example", set).empty());
    EXPECT_TRUE(capture.messages().empty());

    // An empty key leaves the map as it was, whether the request sets or removes a position, and
    // each such request is logged.
    EXPECT_EQ(applyingApplicationPositionRequest(std::nullopt, "", stored), stored);
    EXPECT_EQ(applyingApplicationPositionRequest(4, "", stored), stored);
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Ignored application position request with an empty claim key: position unset",
                                        "Ignored application position request with an empty claim key: position 4"}));
}

TEST(FixedApplicationPositions, LayoutDirectionIsOneOrMinusOne) {
    LogCapture capture;
    EXPECT_EQ(normalizedApplicationLayoutDirection(1), 1);
    EXPECT_EQ(normalizedApplicationLayoutDirection(-1), -1);
    EXPECT_TRUE(capture.messages().empty());
    // Only the sign survives: 9 becomes 1 and -9 becomes -1, while zero counts as positive. A
    // message appears only when the value changes.
    EXPECT_EQ(normalizedApplicationLayoutDirection(0), 1);
    EXPECT_EQ(normalizedApplicationLayoutDirection(9), 1);
    EXPECT_EQ(normalizedApplicationLayoutDirection(-9), -1);
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Normalized application layout direction from 0 to 1",
                                                            "Normalized application layout direction from 9 to 1",
                                                            "Normalized application layout direction from -9 to -1"}));
}

} // namespace
} // namespace zelmar
