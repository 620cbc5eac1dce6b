/*
 * Runs the live identifier probe against application folders built on disk, checking what evidence
 * it draws from Info.plist. The fixture creates a folder of its own for a test, bundle() adds an
 * application to it, and TearDown removes the whole tree.
 */
#include "model/items/application_customization_identifier_probe.h"

#include "foundation/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zelmar {
namespace {

class IdentifierProbeTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Without info the Contents folder is still created, which gives a bundle that exists but has
    // no Info.plist.
    Url bundle(const std::string& name, const std::optional<PlistValue>& info) {
        const std::filesystem::path path = folder_ / name;
        std::filesystem::create_directories(path / "Contents");
        if (info) {
            // A fatal ASSERT would not compile here, because it returns without a value and this
            // helper returns a Url.
            EXPECT_TRUE(writePlistFile(path / "Contents" / "Info.plist", *info, PlistFormat::xml));
        }
        return Url::fileURL(path.string(), true);
    }

    // Process id and test name keep tests running in parallel out of each other's folders.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("zelmar-probe-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(IdentifierProbeTest, theBundleIdentifierOfInfoPlistIsTheIdentity) {
    PlistDictionary info;
    // The surrounding space, the line break and the capitals must vanish on the way to
    // "com.example.mail".
    info.set("CFBundleIdentifier", PlistValue(std::string(" Com.Example.Mail\n")));
    const auto evidence =
        ApplicationCustomizationIdentifierProbe::live().initialEvidence(bundle("Mail.app", PlistValue(info)));

    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->identifier, ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail"));
}

TEST_F(IdentifierProbeTest, aBundleWithoutIdentifierGivesEvidenceWithoutIdentityAndNoBundleGivesNone) {
    PlistDictionary info;
    info.set("CFBundleName", PlistValue(std::string("Nameless")));
    const auto probe = ApplicationCustomizationIdentifierProbe::live();

    const auto nameless = probe.initialEvidence(bundle("Nameless.app", PlistValue(info)));
    ASSERT_TRUE(nameless);
    // A readable Info.plist without an identifier still gives evidence, so callers must check the
    // identifier separately from the evidence.
    EXPECT_FALSE(nameless->identifier);
    EXPECT_FALSE(probe.initialEvidence(bundle("Empty.app", std::nullopt)));
    EXPECT_FALSE(probe.initialEvidence(Url::fileURL((folder_ / "Missing.app").string(), true)));
    // Covers an address that is not a file at all.
    EXPECT_FALSE(probe.initialEvidence(*Url::parse("https://example.com/Mail.app")));
}

} // namespace
} // namespace zelmar
