// The Handoff application locator over bundles on disk: which applications a walk of the
// application folders finds, under which names, and what it skips.

#include "dock/mirror/handoff/zelmar_vek_handoff_application_locator.h"

#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using Locator = ZelmarVekHandoffApplicationLocator;

class HandoffLocatorTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        // Canonical, because the paths of the walk are compared as text, and a link above the test
        // folder could give the same bundle a second spelling.
        base = fs::canonical(root.path()).string() + "/folders";
        // Held in an optional and built here, after the base SetUp, because it takes the host's
        // services. The cast gives null if the workspace doesn't also offer ApplicationNames.
        locator.emplace(host.fileSystem, host.fileMetadata,
                        std::dynamic_pointer_cast<platform::ApplicationNames>(host.workspace));
    }
    std::string bundle(const std::string& relative, const std::string& info) {
        const std::string path = base + "/" + relative;
        fs::create_directories(path + "/Contents/Resources");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a walk reads it. An empty info leaves a valid property list without keys.
        std::ofstream(path + "/Contents/Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)" << info << "</dict></plist>";
        return path;
    }
    Url folder(const std::string& relative) const {
        return Url::fileURL(base + "/" + relative, DirectoryHint::isDirectory);
    }
    std::vector<std::string> found(const std::vector<Url>& roots, std::size_t entries = Locator::entryLimit) const {
        std::vector<std::string> paths;
        for (const HandoffApplicationCandidate& candidate : locator->candidates(roots, {"de", "en"}, entries)) {
            paths.push_back(candidate.url.path());
        }
        // Within a folder, the order is the file system's.
        std::ranges::sort(paths);
        return paths;
    }

    std::string base;
    std::optional<Locator> locator;
};

TEST_F(HandoffLocatorTest, TheWalkFindsApplicationsDownToTheDepthLimitOnceEach) {
    bundle("A/Top.app", "<key>CFBundleIdentifier</key><string>com.example.top</string>");
    bundle("A/x/y/z/Deep.app", "");
    bundle("A/x/y/z/w/TooDeep.app", "");
    bundle("A/.Hidden.app", "");
    bundle("A/Top.app/Contents/Inner.app", "");
    fs::create_directory_symlink(base + "/A", base + "/LinkToA");
    // Deep.app lies three folders below the root and is found; TooDeep.app lies one folder further
    // and isn't. The walk passes over the hidden bundle and doesn't look for more inside Top.app.
    // The link and the repeated root add nothing to A, and the missing folder doesn't stop the
    // walk.
    EXPECT_EQ(found({folder("A"), folder("LinkToA"), folder("A"), folder("Missing")}),
              (std::vector<std::string>{base + "/A/Top.app", base + "/A/x/y/z/Deep.app"}));
}

// Big has three entries against a limit of 2 and gives none of them, rather than the first two,
// which would depend on the file system's order. Small is still searched afterwards.
TEST_F(HandoffLocatorTest, AFolderPastTheEntryLimitOffersNothing) {
    bundle("Big/One.app", "");
    bundle("Big/Two.app", "");
    bundle("Big/Three.app", "");
    bundle("Small/Four.app", "");
    LogCapture log;
    EXPECT_EQ(found({folder("Big"), folder("Small")}, 2), (std::vector<std::string>{base + "/Small/Four.app"}));
    EXPECT_TRUE(test_support::logContains(log, "Handoff application search exceeded 2 entries while inspecting " +
                                                   base + "/Big"));
}

TEST_F(HandoffLocatorTest, ACandidateHoldsEveryNameItShowsUnder) {
    const std::string path = bundle("A/Karten.app", R"(<key>CFBundleDisplayName</key><string>Maps</string>
        <key>CFBundleName</key><string>MapsApp</string><key>CFBundleIdentifier</key><string>  </string>)");
    fs::create_directories(path + "/Contents/Resources/de.lproj");
    std::ofstream(path + "/Contents/Resources/de.lproj/InfoPlist.strings") << R"("CFBundleDisplayName" = "Karten";)";
    const Url url = Url::fileURL(path, DirectoryHint::isDirectory);
    const auto made = locator->candidate(url, std::string("Karten lokal"), {"de", "en"});
    ASSERT_TRUE(made);
    // The five names come from the file name, the name passed in, the two name keys of Info.plist
    // and the German strings file. English has no strings file here and adds nothing.
    EXPECT_EQ(made->names, (std::set<std::string>{"Karten.app", "Karten lokal", "Maps", "MapsApp", "Karten"}));

    LogCapture log;
    EXPECT_FALSE(locator->bundleIdentifier(url)) << "an identifier of blanks is none";
    EXPECT_TRUE(test_support::logContains(log, "No bundle identifier in installed Handoff application at " + path));

    // A property list that can't be read makes the candidate fail as a whole, with a log line; it
    // isn't offered under its file name alone.
    fs::create_directories(base + "/A/Broken.app/Contents");
    std::ofstream(base + "/A/Broken.app/Contents/Info.plist") << "not a property list";
    EXPECT_FALSE(locator->candidate(Url::fileURL(base + "/A/Broken.app", DirectoryHint::isDirectory), {}, {}));
    EXPECT_TRUE(test_support::logContains(log, "Could not read installed Handoff application metadata at " + base +
                                                   "/A/Broken.app"));
}

TEST_F(HandoffLocatorTest, TheWorkspaceNamesInstalledApplicationsOnly) {
    // The stem drops the ending, so the workspace is asked for the bare name. The world needs at
    // least one bundle for front() to be valid.
    const auto installed = world->apps().bundles().front();
    const auto url = locator->registeredApplication(installed.path.stem().string());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), installed.path.string());
    EXPECT_FALSE(locator->registeredApplication("No Such Application"));
}

} // namespace
} // namespace zelmar
