/*
 * Tests the host facts LinuxSystemInfo answers and the free functions that read them. The
 * functions taking paths or values as arguments run against literals and files in a temporary
 * folder, so their fallbacks can be set out exactly. The LinuxSystemInfo object itself is asked
 * about the running machine, with HOME replaced by a scope guard where the home folder matters.
 */
#include "platform/linux/linux_system_info.h"

#include "support/temporary_folder.h"

#include "foundation/atomic_file.h"
#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

TEST(LinuxSystemInfo, PreferencesFolderFollowsXdgConfigHome) {
    const std::filesystem::path home = "/home/alex";
    EXPECT_EQ(preferencesFolderFor("/cfg", home), "/cfg/zelmarvek");
    EXPECT_EQ(preferencesFolderFor(std::nullopt, home), "/home/alex/.config/zelmarvek");
    // Empty text counts as unset, and so does the relative path below; otherwise preferences would
    // land in a place that depends on the working directory.
    EXPECT_EQ(preferencesFolderFor("", home), "/home/alex/.config/zelmarvek");
    EXPECT_EQ(preferencesFolderFor("relative/cfg", home), "/home/alex/.config/zelmarvek");
}

TEST(LinuxSystemInfo, TheMainBundleIsTheAppFolderAroundTheExecutable) {
    TemporaryFolder folder;
    const std::filesystem::path bundle = folder / "ZelmarVek.app";
    // The executable itself is never created: the bundle is found from the shape of the path and
    // its Info.plist.
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    // The build is deliberately an integer, and no display name is given, so both have to come
    // from fallbacks: "1" and "Zelmar Vek".
    const PlistValue info = PlistValue::dictionary({{"CFBundleIdentifier", "co.orvento.ZelmarVek"},
                                                    {"CFBundleShortVersionString", "2.3"},
                                                    {"CFBundleVersion", 417}});
    ASSERT_TRUE(writePlistFile(bundle / "Contents" / "Info.plist", info, PlistFormat::xml).has_value());

    const std::optional<BundleInfo> found = bundleContaining(bundle / "Contents" / "MacOS" / "ZelmarVek");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->identifier, "co.orvento.ZelmarVek");
    EXPECT_EQ(found->shortVersion, "2.3");
    EXPECT_EQ(found->build, "1") << "a build that is not text falls back";
    EXPECT_EQ(found->displayName, "Zelmar Vek");
    EXPECT_EQ(found->resourcePath, bundle / "Contents" / "Resources");

    // The first path has no Contents/MacOS around it; the second has that shape, but its outer
    // folder lacks the .app ending and holds no Info.plist.
    EXPECT_FALSE(bundleContaining(folder / "bin" / "ZelmarVek").has_value());
    EXPECT_FALSE(bundleContaining(folder / "Other" / "Contents" / "MacOS" / "ZelmarVek").has_value());
}

TEST(LinuxSystemInfo, TheBootSessionIsReadFromTheKernelsText) {
    TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder / "boot_id", bytesFromString("6fa1c0de-35b2-4e4f-8f1e-0123456789ab\n")));
    // The kernel's text is lower case and ends in a newline; the parsed value drops the newline
    // and prints in upper case.
    EXPECT_EQ(readBootSessionUUID(folder / "boot_id").value().uuidString(), "6FA1C0DE-35B2-4E4F-8F1E-0123456789AB");

    ASSERT_TRUE(writeFileAtomically(folder / "broken", bytesFromString("not-a-uuid\n")));
    EXPECT_FALSE(readBootSessionUUID(folder / "broken").has_value());
    EXPECT_FALSE(readBootSessionUUID(folder / "missing").has_value());
}

TEST(LinuxSystemInfo, TheRunningHostAnswersItsRealFacts) {
    const LinuxSystemInfo info;
    EXPECT_EQ(info.osVersion(), kDefaultOSVersion);
    EXPECT_TRUE(info.homeDirectory().has_value());
    EXPECT_TRUE(info.bootSessionUUID().has_value());
    // On the Mac /tmp lives under /private, so that prefix is dropped to reach the same folder
    // here.
    EXPECT_EQ(info.systemPath("/private/tmp/lock"), "/tmp/lock");
    EXPECT_EQ(info.systemPath("~/Library"), info.homeDirectory().value() / "Library");
    EXPECT_TRUE(info.isTestHost()) << "the test runner sets XCTestConfigurationFilePath";
}

// Sets HOME for one test (or unsets it) and puts the old value back.
class ScopedHome {
public:
    // Passing nullopt unsets HOME, which is a different case from passing empty text.
    explicit ScopedHome(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("HOME")) {
            // Copied before HOME is changed, since changing the environment may invalidate the
            // pointer from getenv.
            saved_ = old;
        }
        value ? ::setenv("HOME", value->c_str(), 1) : ::unsetenv("HOME");
    }
    ~ScopedHome() { saved_ ? ::setenv("HOME", saved_->c_str(), 1) : ::unsetenv("HOME"); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(LinuxSystemInfo, HomeIsTheHomeVariableFirstAndTheAccountsHomeWhenItIsUnusable) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // Copied into a path at once, because getpwuid returns storage that a later account lookup may
    // overwrite.
    const std::filesystem::path accountHome = account->pw_dir;
    const std::vector<std::pair<std::optional<std::string>, std::filesystem::path>> cases = {
        {"/srv/sandbox/home", "/srv/sandbox/home"},
        {std::nullopt, accountHome},
        {"", accountHome},
        {"relative/home", accountHome},
    };
    for (const auto& [variable, expected] : cases) {
        SCOPED_TRACE(variable.value_or("(unset)"));
        // HOME must be replaced before the LinuxSystemInfo below is built, so the test holds
        // whether HOME is read at construction or on each call. Both go away at the end of each
        // pass, which restores HOME before the next case.
        const ScopedHome home(variable);
        const LinuxSystemInfo info;
        EXPECT_EQ(info.homeDirectory().value(), expected);
        EXPECT_EQ(info.systemPath("~/Library"), expected / "Library");
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
