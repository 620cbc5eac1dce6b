/*
 * Exercises how the store moves customization records between identities: relocating an
 * application between paths, linking two identities of one application, and retargeting a record
 * in general. Each test seeds records, calls the store, then reads back `stored()`, the captured
 * "storage" messages and the dirty domains. The cases share one ranking of identities, in which a
 * bundle identifier is preferred as target over signed code, and signed code over a document or a
 * path. A false result does not mean that nothing changed, since a conflict between bundle
 * identifiers still detaches identities and marks the store dirty.
 */
#include "support/store/customization_store_fixture.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;
using Identifier = ApplicationCustomizationIdentifier;
using Target = ItemCustomizationTarget;

// The two bundle identifiers stand for different applications. A move or link that would bring
// both into one record is the conflict the refusal tests rely on.
const Identifier kBundleX = Identifier::bundleIdentifier("com.example.x");
const Identifier kBundleY = Identifier::bundleIdentifier("com.example.y");
// Carries the same "com.example.x" text as kBundleX but is a separate identity. A record can
// therefore hold one as its target and the other as an alias.
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.x");
const Identifier kDocument = Identifier::document("VOLUME", 9);
const Identifier kOldPath = Identifier::filePath("/Applications/X.app");
// Must stay equal to the default path in `provenance()`, because relocation refuses a provenance
// whose path differs from the destination path.
const Identifier kNewPath = Identifier::filePath("/Volumes/Apps/X.app");

Target app(const Identifier& identifier) {
    return Target::application(identifier);
}
Target item(int palette, int item) {
    return Target::paletteItem(uuidNumber(palette), uuidNumber(item));
}

// With the default path the result suits a relocation to kNewPath. Passing another path is how a
// test provokes the mismatch refusal.
RunningApplicationCustomizationProvenance provenance(int pid, std::optional<RunningApplicationSerialNumber> serial,
                                                     std::string path = "/Volumes/Apps/X.app") {
    return makeProvenance(std::move(path), pid, serial);
}

ItemCustomization customApplicationCustomization(int number) {
    ItemCustomization customization;
    customization.id = uuidNumber(number);
    // The "custom" key has to match the source of the customApplicationToItem refusal case, or
    // that case would find no record to refuse.
    customization.target = Target::customApplication("custom");
    customization.customName = "Custom";
    return customization;
}

// Works on a copy and replaces the whole alias list, so aliases already on the passed record are
// not kept.
ItemCustomization withAliases(ItemCustomization customization, std::vector<Identifier> aliases) {
    customization.applicationIdentityAliases = std::move(aliases);
    return customization;
}

class StoreApplicationIdentityTest : public CustomizationStoreTest {
protected:
    // Marks only the customizations and leaves writing to the coalesced write.
    void expectMarkedWithoutWriting() const {
        // Comparing the whole set also proves that no other domain was marked along the way.
        EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::itemCustomizations});
        EXPECT_TRUE(backend_->writes.empty());
    }
};

TEST_F(StoreApplicationIdentityTest, RelocatingInPlaceStoresAMatchingProvenanceAndClearsWithoutOne) {
    auto customization = makeApplicationCustomization(1, kNewPath);
    customization.runningApplicationProvenance = provenance(5, std::nullopt);
    seed({customization});

    // Source and destination are the same path, so nothing moves and the call only refreshes the
    // provenance: process 6 replaces process 5.
    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kNewPath), app(kNewPath), provenance(6, std::nullopt)));
    EXPECT_EQ(stored()[0].runningApplicationProvenance, provenance(6, std::nullopt));
    // A missing provenance is not read as "keep the old one"; it erases what the previous call
    // stored.
    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kNewPath), app(kNewPath), std::nullopt));
    EXPECT_EQ(stored()[0].runningApplicationProvenance, std::nullopt);
    expectMarkedWithoutWriting();
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(StoreApplicationIdentityTest, RelocationRefusesNonPathTargetsAndAMismatchedProvenanceBeforeLookingUp) {
    seed({makeApplicationCustomization(1, kOldPath)});
    const auto before = stored();

    // No record is stored under kBundleX, yet a message is logged. The check of the target kinds
    // therefore runs before the search for a source.
    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kBundleX), app(kNewPath), std::nullopt));
    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath),
                                                          provenance(5, std::nullopt, "/Applications/X.app")));
    // Both targets are paths and no provenance is given, so the checks pass and the call fails
    // only because nothing is stored at kNewPath. That failure is silent, which is why two
    // messages are expected for three calls.
    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kNewPath), app(kOldPath), std::nullopt));

    EXPECT_EQ(capture_.messages("storage"),
              (std::vector<std::string>{
                  "Refusing to relocate non-path application customization from application:bundle:com.example.x to "
                  "application:path:/Volumes/Apps/X.app",
                  "Refusing application customization provenance for mismatched path /Applications/X.app"}));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreApplicationIdentityTest, MovingToAFreePathKeysByTheStrongestIdentityAndDropsBothPaths) {
    // The first record has a bundle identifier to fall back on, while the third has nothing but
    // its path. The two therefore end up keyed differently after the same kind of move.
    seed({withAliases(makeApplicationCustomization(1, kOldPath), {kBundleX}), makeApplicationCustomization(2, kSigned),
          makeApplicationCustomization(3, Identifier::filePath("/Applications/Plain.app"))});

    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), provenance(5, std::nullopt)));
    // kNewPath is still free here although the first call moved a record to it: that record is now
    // keyed by kBundleX and kept neither path. Otherwise the two records would collide.
    EXPECT_TRUE(store_->relocateApplicationCustomization(app(Identifier::filePath("/Applications/Plain.app")),
                                                         app(kNewPath), provenance(5, std::nullopt)));

    EXPECT_EQ(stored()[0].target, app(kBundleX));
    EXPECT_TRUE(stored()[0].applicationIdentityAliases.empty());
    // The provenance that was passed in is not kept once the record is keyed by something other
    // than a path. The plain record below stays keyed by a path and keeps its own.
    EXPECT_EQ(stored()[0].runningApplicationProvenance, std::nullopt);
    EXPECT_EQ(stored()[2].target, app(kNewPath));
    EXPECT_EQ(stored()[2].runningApplicationProvenance, provenance(5, std::nullopt));
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, RelocatingAcrossTwoBundleIdentifiersDetachesBothPathsAndRefuses) {
    // Record 1 belongs to kBundleX and record 2 to kBundleY, so treating the two paths as one
    // application would mix two applications.
    seed({withAliases(makeApplicationCustomization(1, kOldPath), {kBundleX}),
          withAliases(makeApplicationCustomization(2, kNewPath), {kBundleY, kSigned})});

    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), std::nullopt));

    // Each record loses its path and is keyed by its own bundle identifier, so neither path leads
    // to a customization any more. Record 2 takes kBundleY rather than kSigned because the bundle
    // identifier ranks higher.
    EXPECT_EQ(stored()[0].target, app(kBundleX));
    EXPECT_EQ(stored()[1].target, app(kBundleY));
    EXPECT_EQ(stored()[1].applicationIdentityAliases, std::vector{kSigned});
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Refusing to relocate path application customization across distinct bundle "
                                       "identifiers from application:path:/Applications/X.app to "
                                       "application:path:/Volumes/Apps/X.app"});
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, AConflictingPathWithNothingElseToBeKeyedByKeepsItsTarget) {
    // Stored aliases are read without the bundle identifier test, so one record may name two.
    seed({makeApplicationCustomization(1, kOldPath),
          withAliases(makeApplicationCustomization(2, kNewPath), {kBundleX, kBundleY})});

    // Record 1 names no bundle identifier at all; the conflict comes from record 2 alone, which
    // names both.
    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), std::nullopt));

    // Taking the path away would leave this record without any identity, so it stays exactly as
    // seeded.
    EXPECT_EQ(stored()[0], makeApplicationCustomization(1, kOldPath));
    // A record may keep just one bundle identifier, so kBundleX becomes the target and kBundleY is
    // dropped instead of staying as an alias.
    EXPECT_EQ(stored()[1].target, app(kBundleX));
    EXPECT_TRUE(stored()[1].applicationIdentityAliases.empty());
}

TEST_F(StoreApplicationIdentityTest, AProvenProcessMergesIntoTheDestinationWhoseValuesWin) {
    auto source = withAliases(makeApplicationCustomization(1, kOldPath, "Source"), {kSigned});
    source.allIcon = CustomIconAssetReference{uuidNumber(70), CustomIconAssetFormat::png, false};
    auto destination = makeApplicationCustomization(2, kNewPath, std::nullopt);
    // An explicit clearing counts as a value of the destination. It has to beat the name "Source",
    // whereas a field that is merely unset is filled from the source.
    destination.explicitlyClearedFields = {ItemCustomizationField::customName};
    destination.runningApplicationProvenance = provenance(5, RunningApplicationSerialNumber{0, 9});
    // The unrelated record sits between the two so that positions can be checked. Removing the
    // source at index 0 shifts the destination from index 2 to index 1.
    seed({source, makeApplicationCustomization(3, kBundleY), destination});

    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath),
                                                         provenance(5, RunningApplicationSerialNumber{0, 9})));

    ASSERT_EQ(stored().size(), 2u);
    const ItemCustomization& merged = stored()[1];
    EXPECT_EQ(merged.id, uuidNumber(2));
    // The alias came from the source, and signed code outranks the path the destination was keyed
    // by, so the merged record is keyed anew.
    EXPECT_EQ(merged.target, app(kSigned));
    EXPECT_EQ(merged.customName, std::nullopt);
    EXPECT_EQ(merged.explicitlyClearedFields, std::vector{ItemCustomizationField::customName});
    // The destination had neither an icon nor a clearing for it, so the source's icon fills the
    // gap.
    EXPECT_EQ(merged.allIcon, source.allIcon);
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Merged colliding path application customizations at "
                                       "application:path:/Volumes/Apps/X.app"});
    expectMarkedWithoutWriting();
}

// One pairing of stored and given process details, with the verdict the store should reach. `name`
// becomes the suffix of the generated test name.
struct ProofCase {
    const char* name;
    std::optional<RunningApplicationSerialNumber> storedSerial;
    std::optional<RunningApplicationSerialNumber> givenSerial;
    bool sameLaunchDates;
    bool proven;
};

class RelocationProofTest : public StoreApplicationIdentityTest, public ::testing::WithParamInterface<ProofCase> {};

TEST_P(RelocationProofTest, TheSameProcessIsProvenBySerialNumberElseByLaunchDate) {
    const ProofCase& c = GetParam();
    auto destination = makeApplicationCustomization(2, kNewPath, "Destination");
    destination.runningApplicationProvenance = provenance(5, c.storedSerial);
    // The stored side has this launch date in every case; whether the dates agree is decided by
    // the given side alone.
    destination.runningApplicationProvenance->launchDate = PlistDate{};
    auto given = provenance(5, c.givenSerial);
    if (c.sameLaunchDates) {
        given.launchDate = PlistDate{};
    }
    seed({makeApplicationCustomization(1, kOldPath, "Source"), destination});

    // Relocation succeeds whether or not the process is proven. Proof decides only which record's
    // values survive.
    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), given));

    ASSERT_EQ(stored().size(), 1u);
    // The name tells the two outcomes apart: a merge keeps "Destination", a replacement keeps
    // "Source".
    EXPECT_EQ(stored()[0].customName, c.proven ? "Destination" : "Source");
    EXPECT_EQ(stored()[0].runningApplicationProvenance, given);
}

// Serial numbers settle the matter when both sides have one: {1, 2} against {1, 3} fails even
// though the launch dates agree. With a serial missing on either side, the dates decide.
INSTANTIATE_TEST_SUITE_P(
    StoreApplicationIdentity, RelocationProofTest,
    ::testing::Values(ProofCase{"equalSerials", RunningApplicationSerialNumber{1, 2},
                                RunningApplicationSerialNumber{1, 2}, false, true},
                      ProofCase{"differentSerialsFailDespiteDates", RunningApplicationSerialNumber{1, 2},
                                RunningApplicationSerialNumber{1, 3}, true, false},
                      ProofCase{"oneSerialMissingFallsBackToDates", std::nullopt, RunningApplicationSerialNumber{1, 2},
                                true, true},
                      ProofCase{"noSerialsAndNoCommonDate", std::nullopt, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreApplicationIdentityTest, AnUnprovenDestinationCustomizationIsReplacedByTheMovedOneAtTheEnd) {
    auto destination = makeApplicationCustomization(1, kNewPath, "Stale");
    destination.existingIconSquircleScales = {{"all", true}};
    seed({destination, makeApplicationCustomization(2, kOldPath, "Moved"), makeApplicationCustomization(3, kBundleY)});

    // Without a provenance nothing can show that the record at kNewPath belongs to the same
    // application, so its values are discarded rather than merged.
    EXPECT_TRUE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), std::nullopt));

    ASSERT_EQ(stored().size(), 2u);
    // The seeded order of ids was 1, 2, 3. Record 1 is gone and record 2 has been placed behind
    // record 3, so an index taken before the call would no longer be valid.
    EXPECT_EQ(stored()[0].id, uuidNumber(3));
    EXPECT_EQ(stored()[1].id, uuidNumber(2));
    EXPECT_EQ(stored()[1].target, app(kNewPath));
    EXPECT_EQ(stored()[1].customName, "Moved");
    // The scales belonged to the discarded record and must not leak into the moved one.
    EXPECT_TRUE(stored()[1].existingIconSquircleScales.empty());
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Replaced unproven destination path customization while relocating from "
                                       "application:path:/Applications/X.app to application:path:/Volumes/Apps/X.app"});
}

TEST_F(StoreApplicationIdentityTest, LinkingMergesUnderTheBundleIdentifierWithTheSignedCodeAsAlias) {
    auto source = makeApplicationCustomization(1, kSigned, "Signed");
    source.lightIcon = CustomIconAssetReference{uuidNumber(71), CustomIconAssetFormat::icns, false};
    seed({source, makeApplicationCustomization(2, kBundleX, "Bundle")});

    EXPECT_TRUE(store_->linkApplicationCustomizations(app(kSigned), app(kBundleX)));

    ASSERT_EQ(stored().size(), 1u);
    // The destination record survives with its id and name, and the source only adds what was
    // unset, here the light icon.
    EXPECT_EQ(stored()[0].id, uuidNumber(2));
    EXPECT_EQ(stored()[0].target, app(kBundleX));
    EXPECT_EQ(stored()[0].applicationIdentityAliases, std::vector{kSigned});
    EXPECT_EQ(stored()[0].customName, "Bundle");
    EXPECT_EQ(stored()[0].lightIcon, source.lightIcon);
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{
                  "Merged equivalent application customizations at canonical target application:bundle:com.example.x"});
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, LinkingWithoutADestinationCustomizationRekeysInPlaceSilently) {
    // The document record is at index 1 behind an unrelated one, so finding it there afterwards
    // shows that it was changed in place.
    seed({makeApplicationCustomization(1, kBundleY), makeApplicationCustomization(2, kDocument)});

    EXPECT_TRUE(store_->linkApplicationCustomizations(app(kDocument), app(kSigned)));

    EXPECT_EQ(stored()[1].target, app(kSigned));
    // Linking keeps the former identity as an alias, unlike relocation, which drops the old path.
    EXPECT_EQ(stored()[1].applicationIdentityAliases, std::vector{kDocument});
    EXPECT_TRUE(capture_.messages().empty());
    // kDocument is only an alias by now, so this also shows that the source is found through
    // aliases. Linking an identity to itself succeeds when a record holds it.
    EXPECT_TRUE(store_->linkApplicationCustomizations(app(kDocument), app(kDocument)));
    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kOldPath), app(kOldPath)));
}

TEST_F(StoreApplicationIdentityTest, LinkingAcrossTwoBundleIdentifiersDetachesOnlyTheWeakerIdentity) {
    seed({withAliases(makeApplicationCustomization(1, kBundleX), {kSigned}),
          withAliases(makeApplicationCustomization(2, kBundleY), {kDocument})});

    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kSigned), app(kBundleY)));

    // kSigned is taken from the first record but not given to the second, so after the refusal
    // neither record claims it. kBundleY was the stronger of the two identities in the call and
    // stays where it was.
    EXPECT_TRUE(stored()[0].applicationIdentityAliases.empty());
    EXPECT_EQ(stored()[1].applicationIdentityAliases, std::vector{kDocument});
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Refusing to link application customization across distinct bundle "
                                       "identifiers from application:signed:TEAM:com.example.x to "
                                       "application:bundle:com.example.y"});
}

TEST_F(StoreApplicationIdentityTest, ACustomizationLeftEmptyByDetachingIsRemoved) {
    // Without a name this record customizes nothing; it is no more than a pair of identities.
    seed({withAliases(makeApplicationCustomization(1, kBundleX, std::nullopt), {kDocument}),
          makeApplicationCustomization(2, kBundleY)});

    // The refused link detaches kDocument, and the record left without content is deleted even
    // though kBundleX could still key it. A false result can thus come with one record fewer.
    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kDocument), app(kBundleY)));

    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].id, uuidNumber(2));
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, LinkingToAPathChangesNothing) {
    seed({makeApplicationCustomization(1, kSigned)});
    const auto before = stored();

    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kSigned), app(kOldPath)));
    // The destination exists here but the source does not, so there is nothing to link and no
    // message is logged.
    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kBundleY), app(kSigned)));

    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(capture_.messages().empty());
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreApplicationIdentityTest, AnItemsCustomizationMovesToAnotherPaletteKeepingItsFields) {
    auto moving = makeItemCustomization(1, uuidNumber(100), uuidNumber(5));
    moving.customLabel = FolderLabelColor::red;
    moving.existingIconSquircleScales = {{"dark", true}};
    seed({moving});

    EXPECT_TRUE(store_->retargetItemCustomization(item(100, 5), item(200, 5)));

    // Comparing against a full copy with just the target changed proves that the id and all other
    // fields survive the move.
    auto expected = moving;
    expected.target = item(200, 5);
    EXPECT_EQ(stored(), std::vector{expected});
    EXPECT_TRUE(capture_.messages().empty());
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, RetargetingOntoAnExistingItemCustomizationMergesIntoIt) {
    auto source = makeItemCustomization(1, uuidNumber(100), uuidNumber(5));
    source.customLabel = FolderLabelColor::purple;
    seed({source, makeItemCustomization(2, uuidNumber(200), uuidNumber(5))});

    EXPECT_TRUE(store_->retargetItemCustomization(item(100, 5), item(200, 5)));

    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].id, uuidNumber(2));
    // Both records have a name and the destination's wins, while its unset label is filled with
    // the source's purple.
    EXPECT_EQ(stored()[0].customName, "Custom 2");
    EXPECT_EQ(stored()[0].customLabel, FolderLabelColor::purple);
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Merged colliding item customizations at canonical target " +
                                       item(200, 5).description()});
}

// `line` is only the start of the expected message; the test appends the descriptions of both
// targets.
struct RefusalCase {
    const char* name;
    Target source;
    Target destination;
    const char* line;
};

class RetargetRefusalTest : public StoreApplicationIdentityTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RetargetRefusalTest, RefusedPairsLogAndChangeNothing) {
    const RefusalCase& c = GetParam();
    // Holds a source for each refusal case. Without a source record the store returns false
    // silently, so the expected message would never appear.
    seed({makeApplicationCustomization(1, kBundleX), makeItemCustomization(2, uuidNumber(100), uuidNumber(5)),
          customApplicationCustomization(3)});
    const auto before = stored();

    EXPECT_FALSE(store_->retargetItemCustomization(c.source, c.destination));

    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{std::string(c.line) + " from " + c.source.description() + " to " +
                                       c.destination.description()});
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

constexpr const char* kIncompatible = "Refusing to retarget customization across incompatible target scopes";

// None of these destinations is held by a seeded record, so the refusals follow from the kinds of
// target and not from a collision.
INSTANTIATE_TEST_SUITE_P(
    StoreApplicationIdentity, RetargetRefusalTest,
    ::testing::Values(
        RefusalCase{"intrinsicApplication", app(kBundleX), app(kSigned),
                    "Refusing generic retarget of intrinsic application customization"},
        RefusalCase{"applicationToItem", app(kBundleX), item(100, 6), kIncompatible},
        RefusalCase{"itemToApplication", item(100, 5), app(kSigned), kIncompatible},
        RefusalCase{"customApplicationToItem", Target::customApplication("custom"), item(100, 6), kIncompatible},
        RefusalCase{"itemToCustomApplication", item(100, 5), Target::customApplication("other"), kIncompatible}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreApplicationIdentityTest, RetargetingAPathToSignedCodeKeysByItsBundleIdentifierAlias) {
    seed({withAliases(makeApplicationCustomization(1, kOldPath), {kBundleX})});

    // A source keyed by a path may be retargeted to another application identity, whereas one
    // keyed by a bundle identifier is refused.
    EXPECT_TRUE(store_->retargetItemCustomization(app(kOldPath), app(kSigned)));

    // The requested target is not necessarily the final one: the bundle identifier alias outranks
    // kSigned, which becomes an alias instead. The old path is dropped.
    EXPECT_EQ(stored()[0].target, app(kBundleX));
    EXPECT_EQ(stored()[0].applicationIdentityAliases, std::vector{kSigned});
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, ADestinationHeldAsAnAliasOfTheSourceRekeysItInPlaceWithoutAMerge) {
    // Has to differ from kSigned, which the first record already holds; otherwise the link below
    // would involve two records.
    const Identifier otherSigned = Identifier::signedCode("TEAM", "com.example.z");
    seed({withAliases(makeApplicationCustomization(1, kOldPath), {kSigned}), makeApplicationCustomization(2, kBundleY),
          withAliases(makeApplicationCustomization(3, kDocument), {otherSigned})});

    // Looking up the destination leads back to the source record itself. It must not be merged
    // with itself, which could remove it.
    EXPECT_TRUE(store_->retargetItemCustomization(app(kOldPath), app(kSigned)));
    EXPECT_TRUE(store_->linkApplicationCustomizations(app(kDocument), app(otherSigned)));

    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[0].id, uuidNumber(1));
    EXPECT_EQ(stored()[0].target, app(kSigned));
    // Retargeting away from a path leaves no trace of that path, while the link below keeps
    // kDocument as an alias.
    EXPECT_TRUE(stored()[0].applicationIdentityAliases.empty());
    EXPECT_EQ(stored()[2].id, uuidNumber(3));
    EXPECT_EQ(stored()[2].target, app(otherSigned));
    EXPECT_EQ(stored()[2].applicationIdentityAliases, std::vector{kDocument});
    EXPECT_TRUE(capture_.messages().empty());
    expectMarkedWithoutWriting();
}

TEST_F(StoreApplicationIdentityTest, RetargetingAPathAcrossTwoBundleIdentifiersDetachesAndRefuses) {
    seed({withAliases(makeApplicationCustomization(1, kOldPath), {kBundleX}),
          withAliases(makeApplicationCustomization(2, kBundleY), {kSigned})});

    EXPECT_FALSE(store_->retargetItemCustomization(app(kOldPath), app(kSigned)));

    // Both identities named in the call are detached. Record 1 falls back to its bundle
    // identifier, and record 2 loses the kSigned alias but is not given the path.
    EXPECT_EQ(stored()[0].target, app(kBundleX));
    EXPECT_TRUE(stored()[1].applicationIdentityAliases.empty());
    EXPECT_EQ(capture_.messages("storage"),
              std::vector<std::string>{"Refusing to retarget application customization across distinct bundle "
                                       "identifiers from application:path:/Applications/X.app to "
                                       "application:signed:TEAM:com.example.x"});
}

TEST_F(StoreApplicationIdentityTest, WithoutASourceCustomizationNothingIsLoggedOrChanged) {
    seed({makeItemCustomization(2, uuidNumber(100), uuidNumber(5))});

    // The kinds of target are incompatible here too, but without a source record the call ends
    // before that refusal would be logged.
    EXPECT_FALSE(store_->retargetItemCustomization(app(kBundleX), item(100, 6)));
    EXPECT_FALSE(store_->relocateApplicationCustomization(app(kOldPath), app(kNewPath), std::nullopt));
    EXPECT_FALSE(store_->linkApplicationCustomizations(app(kSigned), app(kBundleX)));
    // Retargeting to the same target reports whether a record exists there: true for item 5, false
    // for item 6 below. Neither call marks the store dirty.
    EXPECT_TRUE(store_->retargetItemCustomization(item(100, 5), item(100, 5)));
    EXPECT_FALSE(store_->retargetItemCustomization(item(100, 6), item(100, 6)));

    EXPECT_TRUE(capture_.messages().empty());
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

} // namespace
} // namespace zelmar::testing
