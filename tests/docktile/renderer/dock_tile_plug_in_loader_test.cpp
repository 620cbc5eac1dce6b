/*
 * Checks which plug-ins the worker agrees to load. The signature tests use a fake signing service
 * and a host with a movable root, so each condition of the exception for system code can be broken
 * by itself. The loading test builds real bundles on disk, with the host's manifest-based signing,
 * and spoils the plug-in's executable in a different way each time.
 */
#include "docktile/renderer/dock_tile_plug_in_loader.h"

#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/temporary_folder.h"

#include "foundation/logging/log_sink.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// Code signing that answers a fixed validity and signing information for every path.
class FixedCodeSigning final : public platform::CodeSigning {
public:
    // Untrusted by default, which is the status the system code test needs; other tests replace
    // it.
    platform::CodeSigningStatus validity = platform::kCodeSigningUntrusted;
    // Left empty, the key is missing from the signing information altogether, which is a different
    // case from a value of 0.
    std::optional<std::int64_t> platformIdentifier;
    std::optional<std::string> identifier;

    platform::StaticCodeCreation createStaticCode(const std::string& path, std::uint32_t) const override {
        return {0, platform::StaticCode{path}};
    }
    // Neither the flags nor the requirement are looked at; the answer depends on validity alone.
    platform::CodeSigningStatus checkValidity(const platform::StaticCode&, std::uint32_t,
                                              const std::optional<std::string>&) const override {
        return validity;
    }
    platform::SigningInformationResult signingInformation(const platform::StaticCode&, std::uint32_t) const override {
        PlistDictionary information;
        if (platformIdentifier) {
            information.set(std::string(platform::kSigningInformationPlatformIdentifier),
                            PlistValue(*platformIdentifier));
        }
        if (identifier) {
            information.set(std::string(platform::kSigningInformationIdentifier), PlistValue(*identifier));
        }
        return {0, PlistValue(std::move(information))};
    }
};

// A host that keeps the Mac's folders under `root`.
class RootedSystemInfo final : public platform::SystemInfo {
public:
    explicit RootedSystemInfo(std::filesystem::path root) : root_(std::move(root)) {}
    platform::OSVersion osVersion() const override { return platform::kDefaultOSVersion; }
    platform::BundleInfo mainBundle() const override { return {}; }
    Expected<std::filesystem::path, Error> homeDirectory() const override { return root_ / "Users" / "tester"; }
    Expected<std::string, Error> userName() const override { return std::string("tester"); }
    std::filesystem::path preferencesFolder() const override { return root_ / "Preferences"; }
    // Places a Mac path below the root, so the system folder of a host rooted at
    // /Volumes/Simulated Mac lies inside that folder.
    std::filesystem::path systemPath(std::string_view macPath) const override {
        return platform::mapMacPath(macPath, root_, root_ / "Users" / "tester");
    }
    std::optional<std::string> environment(std::string_view) const override { return std::nullopt; }
    Expected<Uuid, Error> bootSessionUUID() const override { return Uuid(); }

private:
    std::filesystem::path root_;
};

TEST(DockTilePlugInLoaderTest, AnUntrustedAnchorPassesOnlyForSystemCode) {
    test_support::TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string root;
        std::string path;
        std::optional<std::int64_t> platformIdentifier;
        std::optional<std::string> identifier;
        bool accepted;
    };
    const std::string system = "/System/Library/CoreServices/Tiles.bundle";
    // The system's folder is where the host puts it, not the literal Mac path.
    const std::string mappedRoot = "/Volumes/Simulated Mac";
    // An untrusted status passes only when three things hold together: the path lies in the host's
    // system folder, the platform identifier is present and not 0, and the identifier is one of
    // com.apple. Each refused row breaks one of them. The last row begins with the same letters as
    // the system folder but lies beside it, so comparing paths as plain text would wrongly accept
    // it.
    const std::vector<Case> cases{
        {"system code", "/", system, 7, "com.apple.tiles", true},
        {"foreign identifier", "/", system, 7, "co.example.tiles", false},
        {"no platform identifier", "/", system, 0, "com.apple.tiles", false},
        {"information missing", "/", system, std::nullopt, "com.apple.tiles", false},
        {"copy outside the system", "/", (folder / "Tiles.bundle").string(), 7, "com.apple.tiles", false},
        {"system code of a mapped host", mappedRoot, mappedRoot + system, 7, "com.apple.tiles", true},
        {"Mac path on a mapped host", mappedRoot, system, 7, "com.apple.tiles", false},
        {"beside the mapped system folder", mappedRoot, mappedRoot + "/SystemTiles.bundle", 7, "com.apple.tiles",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedCodeSigning signing;
        signing.platformIdentifier = c.platformIdentifier;
        signing.identifier = c.identifier;
        const RootedSystemInfo host(c.root);
        const auto valid = validateCodeSignature(signing, host, c.path);
        EXPECT_EQ(valid.has_value(), c.accepted);
        if (!c.accepted) {
            // The number is the untrusted status itself, passed on in the message after the path.
            EXPECT_EQ(valid.error().description, "Code signature validation failed at " + c.path + ": -2147409622");
        }
    }
}

TEST(DockTilePlugInLoaderTest, UnsignedCodeIsAcceptedAndBrokenSignaturesAreRefused) {
    const RootedSystemInfo host("/");
    FixedCodeSigning signing;
    // A missing signature is accepted for an ordinary application, outside the system folder. A
    // signature that is there but doesn't match the contents is refused.
    signing.validity = platform::kCodeSigningUnsigned;
    EXPECT_TRUE(validateCodeSignature(signing, host, "/Applications/Tiles.app"));
    signing.validity = platform::kCodeSigningHashMismatch;
    // The path is given with a trailing slash and named without it in the message.
    EXPECT_EQ(validateCodeSignature(signing, host, "/Applications/Tiles.app/").error().description,
              "Code signature validation failed at /Applications/Tiles.app: -67061");
}

TEST(DockTilePlugInLoaderTest, ApplicationsWithoutAUsablePlugInAreRefusedByName) {
    test_support::TemporaryFolder folder;
    const platform::linux_host::ManifestCodeSigning signing;
    const RootedSystemInfo host("/");
    const auto application = test_support::makeDockTileFixtureApplication(folder.path(), "Tiles", false);
    // The untouched bundle has to load first; otherwise the refusals below could come from a
    // faulty fixture.
    ASSERT_TRUE(loadDockTilePlugIn(signing, host, application.bundle.string(), "Worker"));

    // The plug-in's bundle folder stays and only its executable goes. That is enough for the
    // application to count as having no plug-in, and the message names the application.
    fs::remove(application.plugInExecutable);
    const auto missing = loadDockTilePlugIn(signing, host, application.bundle.string(), "Worker");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, "No contained Dock tile plug-in in " + application.bundle.string());

    // A shared object without the entry point is no Dock-tile plug-in; a program is no shared object.
    // (Each in a bundle of its own: a loaded library stays loaded under its path.)
    const auto foreignApplication = test_support::makeDockTileFixtureApplication(folder.path(), "Foreign", false);
    // Removed first because copy_file, without an overwrite option, fails when the target exists.
    fs::remove(foreignApplication.plugInExecutable);
    // A real library that loads but has no Dock tile entry point. The path is that of a 64-bit x86
    // Debian-style system, and the copy throws where the file is missing.
    fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", foreignApplication.plugInExecutable);
    const auto foreign = loadDockTilePlugIn(signing, host, foreignApplication.bundle.string(), "Worker");
    ASSERT_FALSE(foreign);
    // Here the message names the plug-in inside the application, since one was found and turned
    // out unusable.
    EXPECT_EQ(foreign.error().description,
              "Invalid Dock tile principal class at " + foreignApplication.plugIn.string());
    const auto programApplication = test_support::makeDockTileFixtureApplication(folder.path(), "Program", false);
    fs::remove(programApplication.plugInExecutable);
    fs::copy_file(zelmar::test_paths::dockTileWorkerExecutable(), programApplication.plugInExecutable);
    const auto unloadable = loadDockTilePlugIn(signing, host, programApplication.bundle.string(), "Worker");
    ASSERT_FALSE(unloadable);
    // Compared by domain and code, not by text, unlike the two refusals above.
    EXPECT_TRUE(unloadable.error().is(ErrorDomain::cocoa, CocoaError::executableNotLoadable));
}

} // namespace
} // namespace zelmar
