// The order in which running applications' claim evidence reaches a palette, and what a palette
// that already saved a descriptor does with later evidence.

#include "support/store/store_fixture.h"

namespace zelmar::testing {
namespace {

// "customAppId:" and the Base64 text of "X".
constexpr const char* kClaimOfX = "customAppId:WA==";

// Each application built here resolves to the custom identifier "X", so all of them compete for
// the one key kClaimOfX. Only the bundle identifier, location and name can tell them apart.
RunningApplicationDescriptor runningX(std::string bundleIdentifier, std::optional<Url> bundleURL = std::nullopt,
                                      std::string name = "X") {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = std::move(bundleIdentifier);
    application.bundleURL = std::move(bundleURL);
    application.localizedName = std::move(name);
    application.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("X");
    return application;
}

class ClaimEvidenceOrderTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        // The palette holds a position for the key but no metadata yet, which is the state that
        // evidence can fill.
        PaletteConfiguration claiming = makePalette(1);
        claiming.runningApplicationPositions = {{kClaimOfX, 2}};
        store_->setPalettes({claiming});
    }

    ClaimMetadata metadata() const { return store_->palette(uuidNumber(1))->runningApplicationClaimMetadata; }

    std::unique_ptr<ZelmarStore> store_;
};

TEST_F(ClaimEvidenceOrderTest, OfOtherwiseEqualApplicationsTheOneWithoutABundleLocationIsRecorded) {
    const Url location = Url::fileURL("/Applications/X.app", DirectoryHint::isDirectory);

    // The application with a location is passed first, so input order cannot explain the recorded
    // nullopt. The bundle identifiers and names are equal, which leaves the location as the
    // tie-breaker.
    EXPECT_TRUE(
        store_->updateRunningApplicationClaimEvidence({runningX("com.a.app", location), runningX("com.a.app")}));

    EXPECT_EQ(metadata(), (ClaimMetadata{{kClaimOfX, {"com.a.app", "X", std::nullopt}}}));
}

TEST_F(ClaimEvidenceOrderTest, ASavedDescriptorIsKeptWhenDifferentEvidenceArrives) {
    store_->updateRunningApplicationClaimEvidence({runningX("com.b.app")});
    ASSERT_EQ(metadata(), (ClaimMetadata{{kClaimOfX, {"com.b.app", "X", std::nullopt}}}));

    // "com.a.app" sorts before "com.b.app" and would be the natural choice if both came in one
    // call. Arriving after a descriptor was saved, it replaces neither the bundle identifier nor
    // the name.
    store_->updateRunningApplicationClaimEvidence({runningX("com.a.app", std::nullopt, "Another X")});

    EXPECT_EQ(metadata(), (ClaimMetadata{{kClaimOfX, {"com.b.app", "X", std::nullopt}}}));
}

} // namespace
} // namespace zelmar::testing
