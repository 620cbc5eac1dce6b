/*
 * Checks when crash reporting starts, what it sends first and which log lines may leave the
 * machine. A start needs a release identity outside a test host; it takes the address and
 * installation identifier from the preferences, configures the reporter and records a launch
 * event. From then on log lines pass through a filter to the reporter. That route is global, so
 * tests that start successfully must reset the log sink before they end.
 */
#include "app/core/shell/crash_report_setup.h"

#include "platform/sim/system/sim_crash_reporter.h"
#include "support/app/memory_preference_domain.h"

#include <gtest/gtest.h>

#include "foundation/logging/loggers.h"

namespace zelmar::app {
namespace {

using platform::sim::SimCrashReporter;

// An identifier without the development suffix is enough to make a release identity; the bundle's
// other fields keep their defaults.
ProductIdentity release() {
    platform::BundleInfo bundle;
    bundle.identifier = "co.orvento.ZelmarVek";
    return ProductIdentity::from(bundle);
}

class CrashReportSetupTest : public ::testing::Test {
protected:
    // The defaults describe a start that succeeds, so a test passes just the argument that should
    // prevent it. "robin" and "/home/robin" are the name and home folder that the filter looks for
    // in log lines.
    bool start(bool isTestHost = false, ProductIdentity product = release()) {
        return startCrashReporting({isTestHost, std::move(product), "robin", "/home/robin"}, defaults, reporter);
    }

    LogCapture logs{LogLevel::info};
    test_support::MemoryPreferenceDomain defaults;
    std::shared_ptr<SimCrashReporter> reporter = std::make_shared<SimCrashReporter>();
};

// An empty bundle gets the ".dev" identifier, the development flag and a name ending in "Dev",
// which keeps it apart from a release.
TEST(ProductIdentity, ABundleWithoutIdentifierIsADevelopmentBuild) {
    const auto identity = ProductIdentity::from(platform::BundleInfo{});
    EXPECT_EQ(identity, (ProductIdentity{"co.orvento.ZelmarVek.dev", true, "Zelmar Vek Dev"}));
    EXPECT_EQ(release(), (ProductIdentity{"co.orvento.ZelmarVek", false, "Zelmar Vek"}));
}

TEST_F(CrashReportSetupTest, AReleaseBuildStartsWithTheConfiguredAddressAndSendsTheLaunchEvent) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(reporter->options());
    EXPECT_EQ(reporter->options()->dsn, kDefaultCrashReportingDSN);
    EXPECT_EQ(reporter->options()->environment, "production");
    EXPECT_FALSE(reporter->options()->appHangTracking);
    EXPECT_EQ(reporter->options()->appHangTimeoutSeconds, 5);
    ASSERT_EQ(reporter->records().size(), 1U);
    const auto& launch = reporter->records()[0];
    EXPECT_EQ(launch.message, "Zelmar Vek launched");
    EXPECT_EQ(launch.attributes.at("event.name"), "app.launch");
    // The preferences were empty, so the start itself created and stored this identifier; the
    // event must carry the stored one.
    const auto stored = defaults.copyValue(kCrashReportingInstallationIDKey);
    ASSERT_TRUE(stored && stored->asString());
    EXPECT_EQ(launch.attributes.at("installation.id"), *stored->asString());
    // The sink outlives the test while the reporter belongs to the fixture, so the route is cut
    // before the fixture goes.
    setLogSink(nullptr);
}

TEST_F(CrashReportSetupTest, TheAddressComesFromTheDefaultsWhenOneIsSet) {
    defaults.setValue(kCrashReportingDSNKey, PlistValue("https://key@elsewhere.example/1"));
    ASSERT_TRUE(start());
    EXPECT_EQ(reporter->options()->dsn, "https://key@elsewhere.example/1");
    setLogSink(nullptr);
}

// Both refusals come before any side effect: no reporter options and not even a new installation
// identifier in the preferences.
TEST_F(CrashReportSetupTest, ATestHostOrADevelopmentBuildStartsNothing) {
    EXPECT_FALSE(start(true));
    EXPECT_FALSE(start(false, ProductIdentity::from(platform::BundleInfo{})));
    EXPECT_FALSE(reporter->options());
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(CrashReportSetupTest, AStoredIdentifierInLowerCaseIsUsedInUpperCaseWithoutRewriting) {
    defaults.setValue(kCrashReportingInstallationIDKey, PlistValue("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Storing the test's own value counts as a write, so the counter restarts here.
    defaults.writes = 0;
    EXPECT_EQ(installationIdentifier(defaults), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_TRUE(logs.messages().empty());
}

TEST_F(CrashReportSetupTest, AnInvalidStoredIdentifierIsLoggedAndReplaced) {
    // A number instead of a string counts as invalid. The log line quotes the old value, and the
    // new identifier is both returned and stored, so the next start finds it.
    defaults.setValue(kCrashReportingInstallationIDKey, PlistValue(42));
    const std::string identifier = installationIdentifier(defaults);
    EXPECT_TRUE(Uuid::fromString(identifier));
    EXPECT_EQ(*defaults.copyValue(kCrashReportingInstallationIDKey)->asString(), identifier);
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{"Replacing invalid crash-reporting installation identifier 42"});
}

TEST(CrashReportLogFilter, LinesWithAPathOrTheUserNameStayLocal) {
    struct Case {
        const char* message;
        bool forwarded;
    };
    // A slash, backslash or tilde path, a file URL or the user's name keeps a line local.
    // "Robinson" does not count as "robin", so that line passes.
    const Case cases[] = {
        {"Unable to monitor global pointer events with mask 32 for 1 consumers", true},
        {"Could not read /home/robin/Library/Preferences/x.plist", false},
        {"Could not open ~/Desktop", false},
        {"Failed for file:///Applications/Mail.app", false},
        {"Palette of robin could not be saved", false},
        {"Robinson's palette", true},
        {"The folder C:\\Users is missing", false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(mayForwardLogLine(entry.message, "robin", "/home/robin"), entry.forwarded) << entry.message;
    }
}

// Four lines would give four records if nothing were held back: the launch event, two errors and
// an info line. Two remain, with the first error at index 1.
TEST_F(CrashReportSetupTest, OnlyErrorLinesThatCarryNoPathReachTheReporter) {
    ASSERT_TRUE(start());
    Loggers::windows.error("Unable to inspect window order");
    // The format string holds no path; it appears once the argument is filled in, so the filter
    // has to judge the finished text.
    Loggers::windows.error("Could not read %{public}s", std::string("/home/robin/file"));
    Loggers::windows.info("Started");
    ASSERT_EQ(reporter->records().size(), 2U);
    EXPECT_EQ(reporter->records()[1].message, "Unable to inspect window order");
    EXPECT_EQ(reporter->records()[1].attributes.at("log.category"), "windows");
    setLogSink(nullptr);
}

} // namespace
} // namespace zelmar::app
