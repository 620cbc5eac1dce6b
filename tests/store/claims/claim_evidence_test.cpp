/*
 * Feeds running applications to the store and checks which one becomes the claim metadata of a
 * palette that has a position for the application's custom identifier. Palette 1 starts with a
 * position for "X" and palette 2 without one, so a test can see both where evidence lands and
 * where it does not. Besides the metadata, the tests follow the returned flag and the dirty
 * domains, which tell whether a call changed anything that has to be written.
 */
#include "support/store/store_fixture.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

// "customAppId:" and the Base64 text of "X".
constexpr const char* kClaimOfX = "customAppId:WA==";

RunningApplicationDescriptor running(std::optional<std::string> bundleIdentifier,
                                     std::optional<std::string> customIdentifier, std::string name = "X") {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = std::move(bundleIdentifier);
    application.localizedName = std::move(name);
    application.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved(customIdentifier);
    return application;
}

class StoreClaimEvidenceTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        PaletteConfiguration claiming = makePalette(1);
        claiming.runningApplicationPositions = {{kClaimOfX, 2}};
        store_->setPalettes({claiming, makePalette(2)});
    }

    ClaimMetadata metadata(int palette) const {
        return store_->palette(uuidNumber(palette))->runningApplicationClaimMetadata;
    }

    std::unique_ptr<ZelmarStore> store_;
};

TEST_F(StoreClaimEvidenceTest, OfApplicationsSharingACustomIdentifierTheOneSortingFirstIsRecorded) {
    EXPECT_TRUE(store_->updateRunningApplicationClaimEvidence(
        {running("com.b.app", "X"), running("com.a.app", "X"), running("Com.c.app", "Y")}));

    EXPECT_EQ(metadata(1), (ClaimMetadata{{kClaimOfX, {"com.a.app", "X", std::nullopt}}}));
    // No position for X there.
    EXPECT_TRUE(metadata(2).empty());
}

TEST_F(StoreClaimEvidenceTest, EvidenceIsOrderedCaseSensitively) {
    // 'C' (0x43) comes before 'c' (0x63), so "Com.b.app" wins. An order that ignored case would
    // pick "com.a.app" instead.
    store_->updateRunningApplicationClaimEvidence({running("com.a.app", "X"), running("Com.b.app", "X")});

    EXPECT_EQ(metadata(1), (ClaimMetadata{{kClaimOfX, {"Com.b.app", "X", std::nullopt}}}));
}

TEST_F(StoreClaimEvidenceTest, ApplicationsWithoutACustomIdentifierOrBundleIdentifierGiveNoEvidence) {
    // The helper can build only a resolved override, so the pending one is put in afterwards.
    // Pending means the custom identifier is not known yet, unlike a resolved override with no
    // identifier.
    RunningApplicationDescriptor pending = running("com.a.app", std::nullopt);
    pending.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();

    EXPECT_FALSE(
        store_->updateRunningApplicationClaimEvidence({running("com.a.app", ""), running("com.a.app", std::nullopt),
                                                       running(std::nullopt, "X"), running("", "X"), pending}));
    EXPECT_TRUE(metadata(1).empty());
    // SetUp replaced the palettes without a flush, so this also relies on setPalettes alone
    // leaving no domain dirty.
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreClaimEvidenceTest, TheSameApplicationsTwiceChangeNothingTheSecondTime) {
    EXPECT_TRUE(store_->updateRunningApplicationClaimEvidence({running("com.a.app", "X")}));
    // Flushing clears the dirty state of the first call, so the last check sees only what the
    // second one does.
    store_->flushPendingWrites();
    std::vector<PaletteConfiguration> edited = store_->palettes();
    // The metadata is emptied by hand to make a repeat visible: if the same evidence were applied
    // again, the entry would come back and the call would return true.
    edited[0].runningApplicationClaimMetadata.clear();
    store_->setPalettes(edited);

    EXPECT_FALSE(store_->updateRunningApplicationClaimEvidence({running("com.a.app", "X")}));
    EXPECT_TRUE(metadata(1).empty());
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreClaimEvidenceTest, ANonAsciiCustomIdentifierIsClaimedUnderTheBase64OfItsUtf8Bytes) {
    PaletteConfiguration palette = *store_->palette(uuidNumber(2));
    // "Café" is the UTF-8 bytes 43 61 66 C3 A9. The first three encode to "Q2Fm" and the last two
    // to "w6k=", so another encoding of é would give a different key and miss this position.
    palette.runningApplicationPositions = {{"customAppId:Q2Fmw6k=", 1}};
    store_->updatePalette(palette);

    store_->updateRunningApplicationClaimEvidence({running("com.example.cafe", "Caf\u00e9", "Café")});

    EXPECT_EQ(metadata(2), (ClaimMetadata{{"customAppId:Q2Fmw6k=", {"com.example.cafe", "Café", std::nullopt}}}));
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::palettes});
}

} // namespace
} // namespace zelmar::testing
