/*
 * Checks how the simulated code signing judges bundles that the tests write to a temporary
 * directory. A bundle is a plain folder, and the manifest put into it decides the validity status
 * and the signing information; fault rules and changes to sealed files then alter the outcome.
 * Calls are also counted in the World's log, whether they succeed or fail.
 */
#include "platform/sim/apps/sim_code_signing.h"

#include "support/sim/empty_world.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/uuid.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::sim {
namespace {

class SimCodeSigningTest : public ::testing::Test {
protected:
    // The World is released before its directory is deleted. signing_ was built on that World, so
    // nothing may use it after this point.
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(root_);
    }

    // Makes only the folder with an empty Contents, so a bundle stays unsigned until a test writes
    // a manifest. An existing folder is accepted.
    std::string bundle(const std::string& name) {
        const std::filesystem::path path = root_ / "Applications" / name;
        std::filesystem::create_directories(path / "Contents");
        return path.string();
    }

    struct Answer {
        CodeSigningStatus validity;
        std::optional<PlistValue> information;
    };
    // Creation has to succeed even for an unsigned or damaged bundle; a bad signature shows up in
    // the validity status, not here.
    Answer check(const std::string& path) const {
        const StaticCodeCreation creation = signing_.createStaticCode(path, 0);
        EXPECT_EQ(creation.status, 0);
        EXPECT_TRUE(creation.code);
        return {signing_.checkValidity(*creation.code, 0, std::nullopt),
                signing_.signingInformation(*creation.code, kCodeSigningInformationSigning).information};
    }

    // Declaration order is initialization order: the World needs the executor, the clock and the
    // root path, and signing_ needs the World.
    ManualExecutor executor_;
    ManualClock clock_;
    // The random part keeps test processes that run at the same time out of each other's
    // directories.
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("sim-signing-" + Uuid::random().uuidString());
    std::unique_ptr<World> world_ = test_support::makeEmptyWorld(root_, executor_, clock_);
    SimCodeSigning signing_{*world_};
};

TEST_F(SimCodeSigningTest, TheStandInManifestDecidesValidityAndIdentifiers) {
    const std::string developer = bundle("Developer.app");
    ASSERT_TRUE(writeCodeSignatureStandIn(developer, {"com.example.dev", "TEAM123", "developer", {}}));
    const std::string adHoc = bundle("AdHoc.app");
    ASSERT_TRUE(writeCodeSignatureStandIn(adHoc, {"com.example.adhoc", "TEAM123", "adhoc", {}}));
    const std::string untrusted = bundle("Untrusted.app");
    ASSERT_TRUE(writeCodeSignatureStandIn(untrusted, {"com.example.bad", "TEAM123", "someone", {}}));
    const std::string forced = bundle("Forced.app");
    // The signer is the same as for the valid bundle, so the status -67030 can come only from the
    // forced value.
    ASSERT_TRUE(writeCodeSignatureStandIn(forced, {"com.example.forced", "TEAM123", "developer", -67030}));
    const std::string damaged = bundle("Damaged.app");
    ASSERT_TRUE(writeCodeSignatureStandIn(damaged, {"com.example.damaged", {}, "developer", {}}));
    // Opening the stream truncates the valid manifest. The temporary stream closes at the end of
    // the statement, so the broken text is on disk before the check reads it.
    std::ofstream(damaged + "/Contents/_CodeSignature/standin.json") << "{ not json";

    const Answer signedAnswer = check(developer);
    EXPECT_EQ(signedAnswer.validity, 0);
    EXPECT_EQ(signedAnswer.information,
              PlistValue::dictionary({{"identifier", "com.example.dev"}, {"teamid", "TEAM123"}}));
    // The ad hoc manifest names a team as well, but the information must leave it out.
    EXPECT_EQ(check(adHoc).information, PlistValue::dictionary({{"identifier", "com.example.adhoc"}}));
    EXPECT_EQ(check(bundle("Unsigned.app")).validity, kCodeSigningUnsigned);
    EXPECT_EQ(check(untrusted).validity, kCodeSigningUntrusted);
    EXPECT_EQ(check(forced).validity, -67030);
    EXPECT_EQ(check(damaged).validity, kCodeSigningHashMismatch);
}

TEST_F(SimCodeSigningTest, FaultRulesReplaceTheStatusForOnePath) {
    const std::string path = bundle("Faulty.app");
    // The rule matches this path and covers one call: the first creation fails with -67049, the
    // next one succeeds.
    world_->faults().on("CodeSigning.createStaticCode", path).fail(Error::osStatus(-67049));

    const StaticCodeCreation failed = signing_.createStaticCode(path, 0);
    EXPECT_EQ(failed.status, -67049);
    EXPECT_FALSE(failed.code);
    EXPECT_EQ(signing_.createStaticCode(path, 0).status, 0);
    EXPECT_NE(signing_.createStaticCode((root_ / "Missing.app").string(), 0).status, 0);
    // The faulted call, the successful one and the one for the missing bundle all count.
    EXPECT_EQ(world_->calls().count("CodeSigning.createStaticCode"), 3u);
}

TEST_F(SimCodeSigningTest, SealedFilesAndRequirementsAreCheckedAsOnTheHost) {
    const std::string sealed = bundle("Sealed.app");
    std::filesystem::create_directories(sealed + "/Contents/MacOS");
    std::ofstream(sealed + "/Contents/MacOS/Sealed") << "code";
    // Written after the sealed file, so that the manifest covers the content "code". Sealed paths
    // are relative to the bundle.
    ASSERT_TRUE(linux_host::writeCodeSignatureManifest(sealed, {.identifier = "com.example.sealed",
                                                                .teamIdentifier = std::nullopt,
                                                                .platformIdentifier = 0,
                                                                .anchor = "developer",
                                                                .forcedStatus = std::nullopt,
                                                                .sealedFiles = {"Contents/MacOS/Sealed"}}));
    const StaticCode code{sealed};
    EXPECT_EQ(signing_.checkValidity(code, 0, std::nullopt), 0);
    EXPECT_EQ(signing_.checkValidity(code, 0, std::string("identifier \"com.example.sealed\"")), 0);
    EXPECT_EQ(signing_.checkValidity(code, 0, std::string("identifier \"com.example.other\"")),
              linux_host::kCodeSigningRequirementFailed);

    // Appending changes the sealed content to "codetampered". The same code object is checked
    // again, so the files must be compared at each check and not just once.
    std::ofstream(sealed + "/Contents/MacOS/Sealed", std::ios::app) << "tampered";
    EXPECT_EQ(signing_.checkValidity(code, 0, std::nullopt), kCodeSigningHashMismatch);
    EXPECT_EQ(world_->calls().count("CodeSigning.checkValidity"), 4u);
}

} // namespace
} // namespace zelmar::platform::sim
