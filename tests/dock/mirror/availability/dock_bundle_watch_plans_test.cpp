// Watch plans over a real folder tree: the folders watched for an application are never broad,
// follow symbolic links, and fall back to the bundle or the nearest existing folder.

#include "dock/mirror/availability/dock_bundle_watch_plans.h"

#include "platform/linux/linux_file_system.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// Builds a small tree in which the temporary folder plays the part of the file system root, with
// applications in an ordinary folder, in a home folder, at the top of a volume and behind a link.
class DockBundleWatchPlansTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Plans hold resolved paths, so the expected paths must start from a resolved base as
        // well.
        base = fs::canonical(folder.path()).string();
        for (const char* made : {"Applications/Example.app/Contents/Resources", "home/Direct.app/Contents",
                                 "Volumes/Disk/Top.app/Contents", "Elsewhere/Real.app/Contents"}) {
            fs::create_directories(base + "/" + made);
        }
        fs::create_directory_symlink(base + "/Elsewhere/Real.app", base + "/Applications/Linked.app");
    }

    // Uses the real file system except for the mount point query, which is answered from the
    // fixture: Volumes/Disk counts as a volume of its own and everything else lies on "/". The
    // closure refers to the fixture, so a context must not outlive its test.
    DockBundleInspectionContext context() {
        DockBundlePathQueries queries =
            DockBundlePathQueries::over(std::make_shared<platform::linux_host::LinuxFileSystem>());
        queries.mountPoint = [this](const std::string& path) -> Expected<std::string, int> {
            ++mountQueries;
            // Only an exact match fails, so the queries for the other folders of the same plan
            // still succeed.
            if (failingMount && path == *failingMount) {
                return unexpected(EIO);
            }
            const std::string volume = base + "/Volumes/Disk";
            return path.starts_with(volume) ? volume : std::string("/");
        };
        return DockBundleInspectionContext(std::move(queries), {base + "/home"});
    }
    Url app(const std::string& relative) const { return Url::fileURL(base + "/" + relative); }

    test_support::TemporaryFolder folder;
    std::string base;
    std::optional<std::string> failingMount;
    // Counts every mount point query, including those that fail, which shows whether an answer was
    // asked for again.
    int mountQueries = 0;
};

TEST_F(DockBundleWatchPlansTest, EachLayoutIsWatchedThroughTheNarrowestFolderThatIsNotBroad) {
    struct Case {
        const char* application;
        std::set<std::string> roots;
    };
    // Normally the folder holding the bundle is watched. The home folder and the top of a volume
    // are too broad, so there the bundle itself is the root. A missing bundle still has its
    // existing parent folder, and a linked one needs both the folder of the link and the folder of
    // its target.
    const Case cases[] = {
        {"Applications/Example.app", {"/Applications"}},
        {"home/Direct.app", {"/home/Direct.app"}},
        {"Volumes/Disk/Top.app", {"/Volumes/Disk/Top.app"}},
        {"Applications/Gone.app", {"/Applications"}},
        {"Applications/Linked.app", {"/Applications", "/Elsewhere"}},
    };
    // One context serves all the cases, so whatever it remembers from one plan must not alter the
    // next.
    DockBundleInspectionContext shared = context();
    for (const Case& c : cases) {
        std::set<std::string> expected;
        for (const std::string& root : c.roots) {
            expected.insert(base + root);
        }
        const DockBundleApplicationPlan plan = shared.makePlan(app(c.application));
        EXPECT_EQ(plan.roots, expected) << c.application;
        EXPECT_TRUE(plan.errors.empty()) << c.application << ": a missing path records nothing";
    }
}

TEST_F(DockBundleWatchPlansTest, APlanHoldsEveryFormOfTheMetadataFilesFoldersAndLinks) {
    DockBundleInspectionContext shared = context();
    const DockBundleApplicationPlan plain = shared.makePlan(app("Applications/Example.app"));
    EXPECT_EQ(plain.metadataPaths.size(), 6u) << "without links the three forms are one";
    EXPECT_TRUE(plain.metadataPaths.contains(base + "/Applications/Example.app/Contents/Info.plist"));
    // The plan names paths whether or not they exist: the tree has Contents/Resources but no
    // Resources directly in the bundle, and yet the latter is listed. This way its later creation
    // can be matched.
    EXPECT_EQ(plain.directoryPaths,
              (std::set<std::string>{base + "/Applications/Example.app", base + "/Applications/Example.app/Contents",
                                     base + "/Applications/Example.app/Resources"}));

    // Through a link the forms differ, so the plan must hold both the path as subscribed and the
    // path it resolves to; events can arrive under either.
    const DockBundleApplicationPlan linked = shared.makePlan(app("Applications/Linked.app"));
    EXPECT_TRUE(linked.directoryPaths.contains(base + "/Applications/Linked.app")) << "the link's entry path";
    EXPECT_TRUE(linked.directoryPaths.contains(base + "/Elsewhere/Real.app/Contents")) << "the resolved form";
    EXPECT_TRUE(linked.metadataPaths.contains(base + "/Elsewhere/Real.app/Info.plist"));

    // A URL that is not a file URL gives an empty plan, with no roots and no errors.
    EXPECT_EQ(shared.makePlan(Url::parse("https://example.com/Mail.app").value()), DockBundleApplicationPlan{});
}

// A Dock item can name a bundle through a loop of links: its plan is made at once, watches the
// folder holding the loop, and records the loop's error for its log line.
TEST_F(DockBundleWatchPlansTest, ABundleThroughALoopOfLinksIsPlannedAndItsErrorRecorded) {
    // The target does not exist yet, which is allowed when a link is made; the next line closes
    // the loop.
    fs::create_directory_symlink(base + "/Applications/Loop B.app", base + "/Applications/Loop A.app");
    fs::create_directory_symlink(base + "/Applications/Loop A.app", base + "/Applications/Loop B.app");
    DockBundleInspectionContext shared = context();
    const DockBundleApplicationPlan plan = shared.makePlan(app("Applications/Loop A.app"));
    EXPECT_EQ(plan.roots, std::set<std::string>{base + "/Applications"});
    EXPECT_TRUE(plan.directoryPaths.contains(base + "/Applications/Loop A.app"));
    // Without this check an empty error map would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(plan.errors.empty());
    for (const auto& [path, error] : plan.errors) {
        EXPECT_EQ(error, ELOOP) << path;
    }
}

TEST_F(DockBundleWatchPlansTest, AFailedVolumeQueryIsBroadForThatTestAndRecorded) {
    // The failing folder is the parent of the bundle, the one that would otherwise become the
    // root.
    failingMount = base + "/Applications";
    DockBundleInspectionContext shared = context();
    const DockBundleApplicationPlan plan = shared.makePlan(app("Applications/Example.app"));
    // With its volume unknown, Applications is not accepted as a root, so the choice narrows to
    // the bundle itself.
    EXPECT_EQ(plan.roots, std::set<std::string>{base + "/Applications/Example.app"});
    // The error is kept under the folder that was asked about, not under the application.
    EXPECT_EQ(plan.errors.at(base + "/Applications"), EIO);
    const int queries = mountQueries;
    // The same plan on the same context must ask again, so that a passing failure does not stay
    // for the life of the context.
    shared.makePlan(app("Applications/Example.app"));
    EXPECT_GT(mountQueries, queries) << "a failed answer is not cached";
}

TEST(DockBundleMinimalRoots, ShorterRootsCoverLongerOnesOnlyAtAFolderBoundary) {
    // "/a" covers "/a/b", but "/ab" merely shares its first letters and stays. The root "/" needs
    // care because it already ends in the separator, and it covers every other absolute path.
    EXPECT_EQ(minimalRoots({"/a", "/a/b", "/ab"}), (std::set<std::string>{"/a", "/ab"}));
    EXPECT_EQ(minimalRoots({"/", "/x"}), std::set<std::string>{"/"});
    EXPECT_EQ(minimalRoots({}), std::set<std::string>{});
}

// The plan of an application on a file system that hangs is made at the read deadline, with the
// paths that did not answer among its errors.
TEST(DockBundleWatchPlansOfAFolderThatHangs, APlanEndsAtTheReadDeadlineAndRecordsWhatDidNotAnswer) {
    test_support::HangingFuseFolder hanging;
    // Where such a folder cannot be mounted the test is skipped with the reason, not failed.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The read deadline is 50 milliseconds, which bounds each wait on the hanging folder.
    DockBundleInspectionContext context(
        DockBundlePathQueries::over(
            std::make_shared<platform::linux_host::LinuxFileSystem>(std::chrono::milliseconds(50))),
        {});
    const std::string application = (hanging.path() / "Mail.app").string();
    const DockBundleApplicationPlan plan = context.makePlan(Url::fileURL(application, DirectoryHint::isDirectory));
    EXPECT_EQ(plan.errors.count(application), 1u);
    // Every recorded error must be the timeout; another code would mean that the folder answered
    // after all.
    for (const auto& [path, error] : plan.errors) {
        EXPECT_EQ(error, ETIMEDOUT) << path;
    }
    EXPECT_TRUE(hanging.hangs()) << "the plan waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar
