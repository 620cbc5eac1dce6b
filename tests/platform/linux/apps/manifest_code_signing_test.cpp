#include "platform/linux/apps/manifest_code_signing.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::linux_host {
namespace {

namespace fs = std::filesystem;

CodeSignatureManifest signature(std::string identifier, std::vector<std::string> sealed, std::string anchor = "adhoc",
                                std::int64_t platformIdentifier = 0) {
    CodeSignatureManifest manifest;
    manifest.identifier = std::move(identifier);
    manifest.sealedFiles = std::move(sealed);
    manifest.anchor = std::move(anchor);
    manifest.platformIdentifier = platformIdentifier;
    return manifest;
}

class ManifestCodeSigningTest : public ::testing::Test {
protected:
    ManifestCodeSigningTest() {
        bundle_ = folder_ / "Tool.app";
        fs::create_directories(bundle_ / "Contents" / "MacOS");
        std::ofstream(bundle_ / "Contents" / "MacOS" / "Tool") << "tool code";
        std::ofstream(bundle_ / "Contents" / "extra") << "resource";
        EXPECT_TRUE(writePlistFile(bundle_ / "Contents" / "Info.plist",
                                   PlistValue::dictionary({{"CFBundleExecutable", "Tool"}}), PlistFormat::xml));
    }

    CodeSigningStatus validity(std::uint32_t flags, const std::optional<std::string>& requirement = std::nullopt) {
        const StaticCodeCreation code = signing_.createStaticCode(bundle_.string(), 0);
        EXPECT_EQ(code.status, 0);
        return signing_.checkValidity(*code.code, flags, requirement);
    }

    test_support::TemporaryFolder folder_;
    fs::path bundle_;
    ManifestCodeSigning signing_;
};

TEST_F(ManifestCodeSigningTest, SealedFilesDetectTamperingAndStrictChecksWantTheExecutableSealed) {
    EXPECT_EQ(validity(17), kCodeSigningUnsigned);
    ASSERT_TRUE(writeCodeSignatureManifest(bundle_, signature("co.example.tool", {"Contents/extra"})));
    EXPECT_EQ(validity(0), 0);
    EXPECT_EQ(validity(17), kCodeSigningHashMismatch);
    ASSERT_TRUE(
        writeCodeSignatureManifest(bundle_, signature("co.example.tool", {"Contents/MacOS/Tool", "Contents/extra"})));
    EXPECT_EQ(validity(17), 0);
    std::ofstream(bundle_ / "Contents" / "MacOS" / "Tool", std::ios::app) << "patched";
    EXPECT_EQ(validity(17), kCodeSigningHashMismatch);
    EXPECT_EQ(signing_.createStaticCode((folder_ / "Missing.app").string(), 0).status, kCodeSigningCodeNotFound);
}

TEST_F(ManifestCodeSigningTest, AnchorsAndPlatformIdentifiersAreReported) {
    ASSERT_TRUE(
        writeCodeSignatureManifest(bundle_, signature("com.apple.tool", {"Contents/MacOS/Tool"}, "someone", 14)));
    EXPECT_EQ(validity(17), kCodeSigningUntrusted);
    const SigningInformationResult information =
        signing_.signingInformation(*signing_.createStaticCode(bundle_.string(), 0).code, 0);
    ASSERT_TRUE(information.information);
    EXPECT_EQ(*information.information->find(kSigningInformationIdentifier)->asString(), "com.apple.tool");
    EXPECT_EQ(information.information->find(kSigningInformationPlatformIdentifier)->asInt64(), 14);
}

TEST_F(ManifestCodeSigningTest, RequirementsAdmitOnlyTheCodeTheyName) {
    const std::string digest = *fileSHA256(bundle_ / "Contents" / "MacOS" / "Tool");
    ASSERT_TRUE(writeCodeSignatureManifest(bundle_, signature("co.example.tool", {"Contents/MacOS/Tool"})));
    struct Case {
        std::string requirement;
        CodeSigningStatus status;
    };
    for (const Case& c :
         std::vector<Case>{{"identifier \"co.example.tool\"", 0},
                           {"identifier \"co.example.other\"", kCodeSigningRequirementFailed},
                           {"cdhash H\"" + digest + "\"", 0},
                           {"cdhash H\"" + std::string(64, '0') + "\"", kCodeSigningRequirementFailed},
                           {"anchor apple", kCodeSigningRequirementFailed},
                           {"identifier \"co.example.tool\" or anchor apple", kCodeSigningRequirementFailed},
                           {"", kCodeSigningRequirementFailed}}) {
        SCOPED_TRACE(c.requirement);
        EXPECT_EQ(validity(0, c.requirement), c.status);
    }
    // Unsigned code has no identifier to satisfy.
    fs::remove_all(bundle_ / "Contents" / "_CodeSignature");
    EXPECT_EQ(validity(0, "identifier \"co.example.tool\""), kCodeSigningRequirementFailed);
    EXPECT_EQ(validity(0, "cdhash H\"" + digest + "\""), 0);
}

// A bundle on a file system that hangs has no code once the read deadline passed: nothing on it is
// trusted, and no check waits for it.
TEST(ManifestCodeSigningOfAFolderThatHangs, ABundleThatDoesNotAnswerHasNoCode) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    const ManifestCodeSigning signing(std::chrono::milliseconds(50));
    EXPECT_EQ(signing.createStaticCode((hanging.path() / "Mail.app").string(), 0).status, kCodeSigningCodeNotFound);
    const StaticCode notes{(hanging.path() / "Notes.app").string()};
    EXPECT_EQ(signing.checkValidity(notes, kCodeSigningStrictValidate, "identifier \"com.example.notes\""),
              kCodeSigningCodeNotFound);
    const StaticCode maps{(hanging.path() / "Maps.app").string()};
    EXPECT_FALSE(signing.signingInformation(maps, kCodeSigningInformationSigning).information);
    EXPECT_TRUE(hanging.hangs()) << "a check waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::linux_host
