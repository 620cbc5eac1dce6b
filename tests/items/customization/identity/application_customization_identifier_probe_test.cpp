/*
 * Checks how evidence of an application's identity is gathered: the bundle identifier comes first,
 * then the code signature, then the file identity, and the path is the last resort. The fixture
 * builds bundles as real files under a temporary root and runs a simulated world over it, whose
 * host serves both examiner_ and probe_. Tests prepare a bundle, perhaps sign it or inject a
 * fault, then compare the evidence and the log lines. Running through them all is the difference
 * between absent, a definite no, and indeterminate, which leaves the question open.
 */
#include "items/customization/identity/application_customization_identifier_probe.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "platform/files/bundles.h"
#include "platform/sim/apps/sim_code_signing.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Identifier = ApplicationCustomizationIdentifier;
using Evidence = ApplicationCustomizationIdentityEvidence;
using Examiner = ApplicationIdentityExaminer;
namespace sim = platform::sim;

class IdentifierProbeTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because the ASSERT macros return from the enclosing
    // function, which a constructor does not allow.
    void SetUp() override {
        sim::WorldOptions options;
        options.root = root_;
        // The world is given the addresses of the executor and the clock, so both must outlive it.
        options.mainExecutor = &executor_;
        options.clock = &clock_;
        auto world = sim::World::create(sim::Scenario{}, options);
        ASSERT_TRUE(world.has_value());
        world_ = std::move(*world);
        host_ = sim::makeHost(*world_);
        examiner_ = std::make_shared<Examiner>(host_.fileSystem, host_.volumes, host_.codeSigning);
        probe_ = ApplicationCustomizationIdentifierProbe::live(host_);
    }
    // Runs even when a test stops at a fatal failure, so the directory does not stay behind. The
    // world is released before the files it is rooted in are deleted.
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(root_);
    }

    // A bundle in /Applications; with info, its Contents/Info.plist holds it.
    Url bundle(const std::string& name, const std::optional<PlistValue>& info = std::nullopt) {
        const std::filesystem::path path = root_ / "Applications" / name;
        std::filesystem::create_directories(path / "Contents");
        if (info) {
            // An EXPECT, since ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(writePlistFile(path / "Contents" / "Info.plist", *info, PlistFormat::xml));
        }
        return Url::fileURL(path.string(), DirectoryHint::isDirectory);
    }
    // Takes any property list value, not just text, so that a test can store an identifier of the
    // wrong type.
    static PlistValue infoNaming(PlistValue identifier) {
        return PlistValue::dictionary({{"CFBundleIdentifier", std::move(identifier)}});
    }
    // The signing identifier is the same for every bundle, so signed identities differ only by
    // team. A failed ASSERT leaves this helper but not the test that called it.
    void sign(const Url& url, std::optional<std::string> team, std::string anchor = "developer") {
        ASSERT_TRUE(sim::writeCodeSignatureStandIn(url.path(), {"com.example.signed", std::move(team), anchor, {}}));
    }
    // Asks the simulated file system, and follows links, to get the number an expected file
    // identity needs. The path must exist, because the result is dereferenced directly.
    std::int64_t inode(const Url& url) const {
        return static_cast<std::int64_t>(host_.fileSystem->stat(url.path(), platform::StatLinks::follow)->inode);
    }

    // The executor and the clock come before world_ so that they are destroyed after it.
    ManualExecutor executor_;
    ManualClock clock_;
    // The random part gives each test a directory of its own, so tests running side by side do not
    // meet and the clean-up removes only what this one made.
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("zelmar-probe-" + Uuid::random().uuidString());
    std::unique_ptr<sim::World> world_;
    platform::Host host_;
    std::shared_ptr<Examiner> examiner_;
    ApplicationCustomizationIdentifierProbe probe_;
};

// The stored " Com.Example.MAIL\n" becomes "com.example.mail", so differences in case or
// surrounding white space do not make a second identity.
TEST_F(IdentifierProbeTest, TheBundleIdentifierIsReadTrimmedAndLowerCased) {
    LogCapture capture;
    const Url url = bundle("Mail.app", infoNaming(PlistValue(" Com.Example.MAIL\n")));

    const std::optional<Evidence> evidence = probe_.evidence(url);

    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->identifier, Identifier::bundleIdentifier("com.example.mail"));
    EXPECT_EQ(evidence->bundleIdentifierInspection,
              Evidence::BundleIdentifierInspection::identified(Identifier::bundleIdentifier("com.example.mail")));
    // With a bundle identifier the signature is left alone.
    EXPECT_EQ(evidence->signingIdentityInspection, Evidence::SigningIdentityInspection::indeterminate());
    // Indeterminate here means that nobody looked, and the call count proves it: the signature was
    // never validated.
    EXPECT_EQ(world_->calls().count("CodeSigning.checkValidity"), 0u);
    EXPECT_THAT(capture.messages("items"), IsEmpty());
}

// In each case the examiner can tell for certain that there is no usable identifier. That is an
// ordinary finding, so it is absent and not worth a log line.
TEST_F(IdentifierProbeTest, AMissingOrUnusableBundleIdentifierIsAbsentWithoutALogLine) {
    LogCapture capture;
    const std::pair<const char*, std::optional<PlistValue>> cases[] = {
        {"no Info.plist", std::nullopt},
        {"no key", PlistValue::dictionary({{"CFBundleName", "Mail"}})},
        {"a number", infoNaming(PlistValue(std::int64_t{7}))},
        {"white space", infoNaming(PlistValue(" \n\t"))},
    };
    for (const auto& [name, info] : cases) {
        SCOPED_TRACE(name);
        // The label doubles as the bundle name, so each case has its own directory and no
        // Info.plist carries over to the next.
        EXPECT_EQ(examiner_->inspectBundleIdentifier(bundle(std::string(name) + ".app", info)),
                  Evidence::BundleIdentifierInspection::absent());
    }
    EXPECT_THAT(capture.messages("items"), IsEmpty());
}

// Here a file exists but does not show whether it names an identifier, so the answer stays open.
// The array is a valid property list with the wrong kind of root, while the other file cannot be
// decoded at all, and each has its own message.
TEST_F(IdentifierProbeTest, AnUnreadableInfoPlistIsIndeterminateAndLogged) {
    LogCapture capture;
    const Url array = bundle("Array.app", PlistValue::array({PlistValue("com.example.mail")}));
    const Url garbage = bundle("Garbage.app");
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before it is read.
    std::ofstream(garbage.path() + "/Contents/Info.plist") << "not a property list";

    EXPECT_EQ(examiner_->inspectBundleIdentifier(array), Evidence::BundleIdentifierInspection::indeterminate());
    EXPECT_EQ(examiner_->inspectBundleIdentifier(garbage), Evidence::BundleIdentifierInspection::indeterminate());

    const auto messages = capture.messages("items");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0],
              "Application information property list is not a dictionary at " + array.path() + "/Contents/Info.plist");
    EXPECT_THAT(messages[1], ::testing::StartsWith("Could not decode application information property list at " +
                                                   garbage.path() + "/Contents/Info.plist: "));
}

// The bundle reader and the probe read Info.plist through one function with one size limit, so a
// bundle one of them reads is a bundle the other reads too.
TEST_F(IdentifierProbeTest, TheBundleReaderAndTheProbeShareTheInfoPlistSizeLimit) {
    LogCapture capture;
    // Pads the property list to exactly the size asked for: head, then size minus head and tail in
    // filler, then tail. The size must be at least that of head and tail together, or the unsigned
    // subtraction wraps round.
    const auto infoOfSize = [&](const std::string& name, std::size_t size) {
        const Url url = bundle(name);
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>CFBundleIdentifier</key><string>com.example.big</string>"
                                 "<key>Padding</key><string>";
        const std::string tail = "</string></dict></plist>\n";
        std::ofstream(url.path() + "/Contents/Info.plist")
            << head << std::string(size - head.size() - tail.size(), 'x') << tail;
        return url;
    };
    // The limit is inclusive: a file of exactly that size is read by both, and one byte more is
    // refused by both.
    const Url largest = infoOfSize("Largest.app", platform::kInfoPlistSizeLimit);
    const Url larger = infoOfSize("Larger.app", platform::kInfoPlistSizeLimit + 1);

    EXPECT_TRUE(host_.bundles->open(largest).has_value());
    EXPECT_EQ(examiner_->inspectBundleIdentifier(largest),
              Evidence::BundleIdentifierInspection::identified(Identifier::bundleIdentifier("com.example.big")));
    EXPECT_FALSE(host_.bundles->open(larger).has_value());
    EXPECT_EQ(examiner_->inspectBundleIdentifier(larger), Evidence::BundleIdentifierInspection::indeterminate());
    // One line for all four calls, so the file that fits adds nothing to the log.
    EXPECT_THAT(capture.messages("items"),
                ElementsAre(::testing::StartsWith("Could not read application information property list at " +
                                                  larger.path() + "/Contents/Info.plist: ")));
}

// The bundle has no Info.plist, so the signature is the strongest evidence left. The quick look
// does not consult it, whereas the other two calls do.
TEST_F(IdentifierProbeTest, WithoutBundleIdentifierTheSignatureDecides) {
    const Url url = bundle("Signed.app");
    sign(url, "TEAM123");

    const std::optional<Evidence> initial = probe_.initialEvidence(url);
    const std::optional<Evidence> full = probe_.evidence(url);
    const std::optional<Evidence> signing = probe_.signingEvidence(url);

    ASSERT_TRUE(initial && full && signing);
    const Identifier signedCode = Identifier::signedCode("TEAM123", "com.example.signed");
    // The quick look names the file identity and leaves the signature open, so a stored signed
    // identity survives it.
    EXPECT_EQ(initial->identifier, Identifier::document(std::string(sim::WorldVolumes::kStartupDiskUUID), inode(url)));
    EXPECT_EQ(initial->signingIdentityInspection, Evidence::SigningIdentityInspection::indeterminate());
    // Because the signature was left open, the quick look cannot contradict a stored signed
    // identity and gives way to it. Had it reported the signature as absent, the stored identity
    // would have had no such protection.
    EXPECT_EQ(initial->reconciledIdentifier(signedCode), signedCode);
    EXPECT_EQ(full->identifier, signedCode);
    EXPECT_EQ(signing->identifier, signedCode);
    EXPECT_EQ(full->bundleIdentifierInspection, Evidence::BundleIdentifierInspection::absent());
}

// Three ways to have no signing identity: no signature at all, an ad hoc one, which does not count
// even though it names TEAM123, and one without a team. All are definite answers and none is
// logged.
TEST_F(IdentifierProbeTest, UnsignedAndTeamlessCodeHaveNoSigningIdentity) {
    LogCapture capture;
    const Url unsignedApp = bundle("Unsigned.app");
    const Url adHoc = bundle("AdHoc.app");
    sign(adHoc, "TEAM123", "adhoc");
    const Url teamless = bundle("Teamless.app");
    sign(teamless, std::nullopt);

    for (const Url& url : {unsignedApp, adHoc, teamless}) {
        SCOPED_TRACE(url.path());
        EXPECT_EQ(examiner_->inspectSigningIdentity(url), Evidence::SigningIdentityInspection::absent());
    }
    EXPECT_THAT(capture.messages("items"), IsEmpty());
}

// One injected failure: operation names the simulated call that fails with status, and the other
// fields are what the examiner must make of it.
struct StatusCase {
    const char* operation;
    std::int64_t status;
    Evidence::SigningIdentityInspection expected;
    const char* logLine; // with %s for the path, or empty
};

// A failure counts as absent only if its status settles the matter; otherwise it is indeterminate,
// so that a passing fault does not cost an application its stored identity. Being absent does not
// imply silence: -67062 logs nothing, while -67061 and -67049 each leave a line.
TEST_F(IdentifierProbeTest, SigningStatusesAreAbsentOnlyWhenDefinitive) {
    const StatusCase cases[] = {
        {"CodeSigning.checkValidity", -67062, Evidence::SigningIdentityInspection::absent(), ""},
        {"CodeSigning.checkValidity", -67061, Evidence::SigningIdentityInspection::absent(),
         "Application code at %s has no valid signing identity: OSStatus -67061"},
        {"CodeSigning.checkValidity", -67050, Evidence::SigningIdentityInspection::indeterminate(),
         "Could not validate application code at %s: OSStatus -67050"},
        {"CodeSigning.createStaticCode", -67049, Evidence::SigningIdentityInspection::absent(),
         "Could not create a static code object for application %s: OSStatus -67049"},
        {"CodeSigning.createStaticCode", -50, Evidence::SigningIdentityInspection::indeterminate(),
         "Could not create a static code object for application %s: OSStatus -50"},
        {"CodeSigning.signingInformation", -67001, Evidence::SigningIdentityInspection::indeterminate(),
         "Could not read application signing information at %s: OSStatus -67001"},
    };
    const Url url = bundle("Faulty.app");
    // Signed with a team, so the bundle would have an identity if no call failed. Each result
    // below is therefore due to the injected status.
    sign(url, "TEAM123");
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.status));
        LogCapture capture;
        // The fault is tied to this path as well as to the operation.
        world_->faults().on(c.operation, url.path()).fail(Error::osStatus(c.status));

        EXPECT_EQ(examiner_->inspectSigningIdentity(url), c.expected);

        std::string expectedLine = c.logLine;
        // A template without %s is the empty one, which stands for no log line at all.
        if (const auto at = expectedLine.find("%s"); at != std::string::npos) {
            expectedLine.replace(at, 2, url.path());
            EXPECT_THAT(capture.messages("items"), ElementsAre(expectedLine));
        } else {
            EXPECT_THAT(capture.messages("items"), IsEmpty());
        }
    }
}

TEST_F(IdentifierProbeTest, DefinitiveFailuresAreExactlyTheListedStatuses) {
    EXPECT_TRUE(Examiner::isDefinitiveSigningFailure(-67062));
    EXPECT_TRUE(Examiner::isDefinitiveSigningFailure(-66993));
    // Zero is the OSStatus of success, so it is no failure of any kind. The two statuses below are
    // failures, but they leave the question open.
    EXPECT_FALSE(Examiner::isDefinitiveSigningFailure(0));
    EXPECT_FALSE(Examiner::isDefinitiveSigningFailure(-67050));
    EXPECT_FALSE(Examiner::isDefinitiveSigningFailure(platform::kCodeSigningUntrusted));
}

// With no volume UUID there is no file identity to build, and with no bundle identifier or
// signature either, only the path remains.
TEST_F(IdentifierProbeTest, AVolumeWithoutUUIDFallsBackToThePath) {
    // A network share reports no volume UUID.
    sim::SimVolume volume;
    volume.name = "Share";
    volume.fsType = "smbfs";
    volume.local = false;
    const Expected<Url, Error> mounted = world_->volumes().mount(volume);
    ASSERT_TRUE(mounted);
    const std::filesystem::path app = std::filesystem::path(mounted->path()) / "Tool.app";
    std::filesystem::create_directories(app / "Contents");
    const std::filesystem::path link = root_ / "Link.app";
    std::filesystem::create_directory_symlink(app, link);

    // Reaches the bundle through a "." and a symbolic link. The expected identifier is the path of
    // the link's target, so both must be resolved, or one application would have several
    // identities.
    const std::optional<Evidence> evidence =
        probe_.evidence(Url::fileURL((root_ / "." / "Link.app").string(), DirectoryHint::isDirectory));

    ASSERT_TRUE(evidence);
    // Absent and not indeterminate: the volume was asked and has no UUID, so asking again would
    // not help.
    EXPECT_EQ(evidence->fileIdentityInspection, Evidence::FileIdentityInspection::absent());
    EXPECT_EQ(evidence->signingIdentityInspection, Evidence::SigningIdentityInspection::absent());
    EXPECT_EQ(evidence->identifier, Identifier::filePath(app.string()));
    // Stored evidence loses here, unlike the signed identity in the quick look above, because the
    // probe established that there is no bundle identifier.
    EXPECT_EQ(evidence->reconciledIdentifier(Identifier::bundleIdentifier("com.example.tool")),
              Identifier::filePath(app.string()));
}

// A missing file settles that there is no bundle identifier, but not which file the bundle was,
// since it may come back. The path needs no file on disk, so it still serves as the identifier.
TEST_F(IdentifierProbeTest, AMissingBundleStillHasItsPathButItsFileIdentityIsOpen) {
    LogCapture capture;
    const Url gone = Url::fileURL((root_ / "Applications" / "Gone.app").string(), DirectoryHint::isDirectory);

    const std::optional<Evidence> evidence = probe_.initialEvidence(gone);

    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->bundleIdentifierInspection, Evidence::BundleIdentifierInspection::absent());
    EXPECT_EQ(evidence->fileIdentityInspection, Evidence::FileIdentityInspection::indeterminate());
    EXPECT_EQ(evidence->identifier, Identifier::filePath(gone.path()));
    // One line in all, although neither the Info.plist nor the bundle itself could be found.
    EXPECT_EQ(capture.messages("items").size(), 1u);
}

TEST(ApplicationIdentityExaminer, FileNotFoundErrors) {
    EXPECT_TRUE(Examiner::isFileNotFoundError(Error::cocoa(CocoaError::fileReadNoSuchFile)));
    EXPECT_TRUE(Examiner::isFileNotFoundError(Error::cocoa(CocoaError::fileNoSuchFile)));
    EXPECT_TRUE(Examiner::isFileNotFoundError(Error::posix(ENOENT)));
    // The code 256 does not itself say that a file is missing; the underlying ENOENT decides, so
    // the check has to look inside the error.
    EXPECT_TRUE(Examiner::isFileNotFoundError(Error::cocoa(256).withUnderlying(Error::posix(ENOENT))));
    EXPECT_FALSE(Examiner::isFileNotFoundError(Error::cocoa(257)));
    // Being refused access is not proof that the file is missing.
    EXPECT_FALSE(Examiner::isFileNotFoundError(Error::posix(EACCES)));
}

} // namespace
} // namespace zelmar
