/*
 * The rules that pair stored display records with attached screens are tested here as functions of
 * their arguments, with no state kept between calls. One group ranks a single record against a
 * single identity, another works out which stored values an identity may replace, and the rest run
 * the whole matching over lists. That matching takes records, snapshots and remembered pairings by
 * display number, and returns matches, identity upgrades, new snapshots and detached record IDs.
 * Better ranks are settled first, so the order of the matches is part of what is checked.
 */
#include "display/display_match.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar {
namespace {

using test_support::uuidNumber;

using Rank = DisplayMatchResult::Rank;

// Both carry the uuid: prefix that makes an identifier strong, and they differ in value, so a
// record with one must not pair with a screen that has the other.
const std::string kUuidA = "uuid:11111111-2222-3333-4444-555555555555";
const std::string kUuidB = "uuid:66666666-7777-8888-9999-AAAAAAAAAAAA";

DisplayRecord record(int n, std::string displayID, std::string name, std::optional<std::string> vendor = {},
                     std::optional<std::string> product = {}, std::optional<std::string> serial = {}) {
    DisplayRecord result;
    result.id = uuidNumber(n);
    result.displayID = std::move(displayID);
    result.name = std::move(name);
    result.vendorID = std::move(vendor);
    result.productID = std::move(product);
    result.serialNumber = std::move(serial);
    return result;
}

DisplayIdentity identity(std::string id, std::string name, std::optional<std::string> vendor = {},
                         std::optional<std::string> product = {}, std::optional<std::string> serial = {}) {
    return {std::move(id), std::move(name), std::move(vendor), std::move(product), std::move(serial), false};
}

// The same display marked built in.
template <typename Display> Display builtIn(Display display) {
    // The parameter is a copy, so the caller's value stays as it was. The template serves records
    // and identities alike, since both have this flag.
    display.isBuiltIn = true;
    return display;
}

DisplaySnapshot snapshot(DisplayIdentity identity, platform::DisplayID number) {
    DisplaySnapshot result;
    result.identity = std::move(identity);
    result.directDisplayID = number;
    result.frame = Rect(0, 0, 1920, 1080);
    result.visibleFrame = Rect(0, 0, 1920, 1056);
    return result;
}

TEST(DisplayIdentityTest, ReadinessAndSnapshotID) {
    // A strong identifier is enough without a usable name. Any other identifier needs a name that
    // is neither blank nor Unknown Display.
    EXPECT_TRUE(identity(kUuidA, "").isReadyForMatching());
    EXPECT_TRUE(identity("sid:1:2:3", " ").isReadyForMatching());
    EXPECT_TRUE(identity("7", "Studio").isReadyForMatching());
    EXPECT_FALSE(identity("7", "Unknown Display").isReadyForMatching());
    EXPECT_FALSE(identity("7", " \n\t").isReadyForMatching());
    EXPECT_FALSE(identity("UUID:x", "").isReadyForMatching()) << "prefixes are case-sensitive";
    // The display number is appended after a colon, so two screens reporting the same identifier
    // still get different IDs.
    EXPECT_EQ(snapshot(identity("sid:1:2:3", "A"), 42).snapshotID(), "sid:1:2:3:42");
}

TEST(DisplayMatchResultTest, RankTextsAndRawValues) {
    EXPECT_EQ(rankText(Rank::serialNumber), "vendor, product, and serial");
    EXPECT_EQ(rankText(Rank::builtInName), "built-in name");
    EXPECT_EQ(rankFromRawValue(3), Rank::fallbackIdentifier);
    EXPECT_EQ(rankFromRawValue(6), std::nullopt);
    EXPECT_EQ(rankFromRawValue(-1), std::nullopt);
}

// One row of the ranking table; an empty rank means that the two must not be paired at all.
struct RankCase {
    const char* label;
    DisplayRecord record;
    DisplayIdentity identity;
    std::optional<Rank> rank;
};

TEST(DisplayMatchResultTest, RankRules) {
    // Many rows agree on more than one rule, and the rank expected is the one that takes
    // precedence. The serial record and UUID screen also share vendor, product and name, yet rank
    // by serial. Two different UUIDs block the pair even though everything else is equal, because
    // a conflict between strong identifiers outweighs weaker evidence. A serial of 0 counts as
    // none, so that row falls to vendor and product.
    const std::vector<RankCase> cases = {
        {"equal strong identifiers", record(1, kUuidA, "A"), identity(kUuidA, "B"), Rank::exactIdentifier},
        {"equal weak identifiers before names", record(1, "5", "A", "1", "2"), identity("5", "A", "1", "2"),
         Rank::fallbackIdentifier},
        {"two UUIDs never pair", record(1, kUuidA, "A", "1", "2", "3"), identity(kUuidB, "A", "1", "2", "3"),
         std::nullopt},
        {"two serial ids never pair", record(1, "sid:1:2:3", "A", "1", "2", "3"),
         identity("sid:1:2:4", "A", "1", "2", "3"), std::nullopt},
        {"serial record, UUID screen", record(1, "sid:1:2:3", "A", "1", "2", "3"), identity(kUuidA, "A", "1", "2", "3"),
         Rank::serialNumber},
        {"built-in by name", builtIn(record(1, "sid:1:2:3", "Built-in", "1", "2", "3")),
         builtIn(identity(kUuidA, "Built-in", "1", "2", "3")), Rank::builtInName},
        {"serial 0 on both sides", record(1, "4", "A", "1", "2", "0"), identity("9", "B", "1", "2", "0"),
         Rank::vendorAndProduct},
        {"serial missing on one side", record(1, "4", "A", "1", "2", "3"), identity("9", "B", "1", "2"),
         Rank::vendorAndProduct},
        {"serials differ", record(1, "4", "A", "1", "2", "3"), identity("9", "B", "1", "2", "4"),
         Rank::vendorAndProduct},
        {"by name", record(1, "4", "Studio"), identity("9", "Studio"), Rank::name},
        {"unknown display never by name", record(1, "4", "Unknown Display"), identity("9", "Unknown Display"),
         std::nullopt},
        {"surrounding spaces differ", record(1, "4", "Studio"), identity("9", " Studio "), std::nullopt},
        {"empty identifiers are not equal identifiers", record(1, "", "A"), identity("", "B"), std::nullopt},
    };
    for (const RankCase& test : cases) {
        EXPECT_EQ(DisplayMatchResult::rankRecord(test.record, test.identity), test.rank) << test.label;
    }
}

struct UpgradeCase {
    const char* label;
    DisplayRecord record;
    DisplayIdentity identity;
    std::optional<DisplayIdentity> upgraded;
};

TEST(DisplayMatchResultTest, IdentityUpgrades) {
    // Values move from the screen to the record only where they add something. In the third row
    // vendor 1 and serial 5 are taken over, but the product is absent, so the identity is
    // incomplete and the built-in flag stays off. The fourth row has vendor and product but no
    // serial, which is complete enough for the flag.
    const std::vector<UpgradeCase> cases = {
        {"serial id becomes UUID id", record(1, "sid:1:2:3", "A", "1", "2", "3"), identity(kUuidA, "A", "1", "2", "3"),
         identity(kUuidA, "A", "1", "2", "3")},
        {"UUID id never falls back", record(1, kUuidA, "A", "1", "2", "3"), identity("sid:1:2:3", "A", "1", "2", "3"),
         std::nullopt},
        {"weak id takes any id and the values present; built-in only when complete", record(1, "4", "Studio"),
         builtIn(identity("9", "Studio", "1", std::nullopt, "5")), identity("9", "Studio", "1", std::nullopt, "5")},
        {"complete identity brings the built-in flag", record(1, "4", "Studio"),
         builtIn(identity("9", "Studio", "1", "2", std::nullopt)),
         builtIn(identity("9", "Studio", "1", "2", std::nullopt))},
        {"unusable name never replaces", record(1, "4", "Studio", "1", "2"), identity("4", "Unknown Display", "1", "2"),
         std::nullopt},
        {"values present in the record are never cleared", record(1, "4", "A", "1", "2", "3"), identity("4", "A"),
         std::nullopt},
    };
    for (const UpgradeCase& test : cases) {
        const auto upgrade = DisplayMatchResult::identityUpgrade(test.record, test.identity);
        if (!test.upgraded) {
            EXPECT_EQ(upgrade, std::nullopt) << test.label;
            continue;
        }
        ASSERT_TRUE(upgrade.has_value()) << test.label;
        EXPECT_EQ(upgrade->recordID, test.record.id) << test.label;
        EXPECT_EQ(upgrade->identity, *test.upgraded) << test.label;
    }
}

TEST(DisplayMatchResultTest, CustomNameSurvivesUpgrades) {
    DisplayRecord named = record(1, "4", "Old", "1", "2");
    named.customName = "Desk";
    // The weak identifier 4 gives way to the UUID, and the reported name changes from Old to New.
    // The custom name and record ID are not part of an identity, so they stay.
    const auto upgrade = DisplayMatchResult::identityUpgrade(named, identity(kUuidA, "New", "1", "2"));
    ASSERT_TRUE(upgrade);
    const DisplayRecord applied = applyingIdentity(named, upgrade->identity);
    EXPECT_EQ(applied.customName, "Desk");
    EXPECT_EQ(applied.id, named.id);
    EXPECT_EQ(applied.name, "New");
}

TEST(DisplayMatchResultTest, NothingToPairReportsEverythingInInputOrder) {
    // Neither 2, 1 here nor 9, 3 below is in ascending order, so a sorted report would fail the
    // test.
    const std::vector<DisplaySnapshot> snapshots = {snapshot(identity("2", "B"), 2), snapshot(identity("1", "A"), 1)};
    const auto noRecords = DisplayMatchResult::match({}, snapshots, {});
    EXPECT_EQ(noRecords.newSnapshots, snapshots);
    EXPECT_TRUE(noRecords.matches.empty());

    const std::vector<DisplayRecord> records = {record(9, "x", "X"), record(3, "y", "Y")};
    const auto noSnapshots = DisplayMatchResult::match(records, {}, {});
    EXPECT_EQ(noSnapshots.detachedRecordIDs, (std::vector<Uuid>{uuidNumber(9), uuidNumber(3)}));
}

TEST(DisplayMatchResultTest, BetterRanksAreChosenFirstWhateverTheOrder) {
    // Record 1 fits screen A by name only and screen B exactly: B takes it first, so A gets record 2.
    const std::vector<DisplayRecord> records = {record(1, kUuidB, "Studio"), record(2, "7", "Other", "1", "2")};
    const std::vector<DisplaySnapshot> snapshots = {snapshot(identity("7", "Studio", "1", "2"), 7),
                                                    snapshot(identity(kUuidB, "Studio"), 8)};
    const auto result = DisplayMatchResult::match(records, snapshots, {});
    ASSERT_EQ(result.matches.size(), 2u);
    // Matches are listed by rank, not by screen: display 8 is second in the input but comes first
    // because its identifier is exact.
    EXPECT_EQ(result.matches[0].record.id, uuidNumber(1));
    EXPECT_EQ(result.matches[0].snapshot.directDisplayID, 8u);
    EXPECT_EQ(result.matches[0].rank, Rank::exactIdentifier);
    EXPECT_EQ(result.matches[1].record.id, uuidNumber(2));
    EXPECT_EQ(result.matches[1].rank, Rank::fallbackIdentifier);
}

TEST(DisplayMatchResultTest, IdenticalTwinsFollowTheirRememberedAssociationThenRecordOrder) {
    // Record 2 is given first, so display 60 getting record 1 cannot come from the input order.
    const std::vector<DisplayRecord> records = {record(2, "50", "Twin", "1", "2"), record(1, "51", "Twin", "1", "2")};
    const std::vector<DisplaySnapshot> snapshots = {snapshot(identity("60", "Twin", "1", "2"), 60),
                                                    snapshot(identity("61", "Twin", "1", "2"), 61)};
    const auto fresh = DisplayMatchResult::match(records, snapshots, {});
    ASSERT_EQ(fresh.matches.size(), 2u);
    EXPECT_EQ(fresh.matches[0].snapshot.directDisplayID, 60u);
    EXPECT_EQ(fresh.matches[0].record.id, uuidNumber(1)) << "the record id text that sorts first";
    EXPECT_FALSE(fresh.matches[0].preservesPreviousAssociation);

    // The entries for 60 and 61 swap the default pairing. Display 99 is not attached and 160
    // refers to a record that is not in the list, so both must be passed over without disturbing
    // the others.
    const std::map<platform::DisplayID, Uuid> remembered = {
        {60, uuidNumber(2)}, {61, uuidNumber(1)}, {99, uuidNumber(1)}, {60 + 100, uuidNumber(0x77)}};
    const auto kept = DisplayMatchResult::match(records, snapshots, remembered);
    ASSERT_EQ(kept.matches.size(), 2u);
    EXPECT_EQ(kept.matches[0].record.id, uuidNumber(2));
    EXPECT_TRUE(kept.matches[0].preservesPreviousAssociation);
    EXPECT_EQ(kept.matches[1].record.id, uuidNumber(1));
    // A remembered pairing decides between equal candidates but does not raise their rank.
    EXPECT_EQ(kept.matches[0].rank, Rank::vendorAndProduct);
}

TEST(DisplayMatchResultTest, TheChoiceDoesNotDependOnTheOrderOfRecords) {
    std::vector<DisplayRecord> records = {record(4, "50", "Twin", "1", "2"), record(2, "51", "Twin", "1", "2"),
                                          record(3, "sid:1:2:3", "A", "1", "2", "3"), record(1, "9", "Other")};
    const std::vector<DisplaySnapshot> snapshots = {snapshot(identity("60", "Twin", "1", "2"), 60),
                                                    snapshot(identity(kUuidA, "A", "1", "2", "3"), 61),
                                                    snapshot(identity("62", "Twin", "1", "2"), 62)};
    const std::map<platform::DisplayID, Uuid> remembered = {{62, uuidNumber(2)}};
    // next_permutation stops when it wraps round to sorted order, so starting sorted visits all 24
    // orders of the four records: this one as the reference and 23 in the loop. Both calls need
    // the same comparison.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const auto reference = DisplayMatchResult::match(records, snapshots, remembered);
    ASSERT_EQ(reference.matches.size(), 3u);
    EXPECT_EQ(reference.matches[0].record.id, uuidNumber(3));
    // Displays 60 and 62 tie on vendor and product. The remembered pair of 62 and record 2 goes
    // first, although 60 is listed earlier, and record 4 is left for 60.
    EXPECT_EQ(reference.matches[1].record.id, uuidNumber(2)) << "the remembered association";
    EXPECT_EQ(reference.matches[2].record.id, uuidNumber(4));
    while (std::next_permutation(records.begin(), records.end(),
                                 [](const auto& a, const auto& b) { return a.id < b.id; })) {
        const auto result = DisplayMatchResult::match(records, snapshots, remembered);
        EXPECT_EQ(result.matches, reference.matches);
        EXPECT_EQ(result.identityUpgrades, reference.identityUpgrades);
        ASSERT_EQ(result.detachedRecordIDs.size(), 1u);
        // Record 1 shares no identifier, vendor or name with a screen, so it is left over whatever
        // the order.
        EXPECT_EQ(result.detachedRecordIDs[0], uuidNumber(1));
    }
}

TEST(DisplayMatchResultTest, UpgradesFollowTheOrderOfMatches) {
    const std::vector<DisplayRecord> records = {record(1, "sid:1:2:3", "A", "1", "2", "3"), record(2, kUuidB, "B")};
    const std::vector<DisplaySnapshot> snapshots = {snapshot(identity(kUuidA, "A", "1", "2", "3"), 1),
                                                    snapshot(identity(kUuidB, "B"), 2)};
    const auto result = DisplayMatchResult::match(records, snapshots, {});
    ASSERT_EQ(result.matches.size(), 2u);
    EXPECT_EQ(result.matches[0].record.id, uuidNumber(2)) << "exact identifier before serial number";
    // Record 2 already equals its screen's identity, so only record 1 has something to write: its
    // sid: identifier becomes the UUID.
    ASSERT_EQ(result.identityUpgrades.size(), 1u);
    EXPECT_EQ(result.identityUpgrades[0].recordID, uuidNumber(1));
    EXPECT_EQ(result.identityUpgrades[0].identity.id, kUuidA);
}

} // namespace
} // namespace zelmar
