/*
 * Follows an opened or revealed item to the window that shows it. A request goes in through
 * host.workspace or straight to world->documents(), which answers with a window number, or 0 when
 * no window was opened. Where the workspace is used, the number is read from the result of the
 * logged call. It then leads to the window's title and style in world->windows() and, through its
 * owner, to the application in world->apps().
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/windows/world_windows.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/main_thread.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::sim {
namespace {

class WorldDocumentsTest : public SimWorldTest {
protected:
    // The streams in write() create no folders, so this one must already exist in the World's
    // home.
    std::filesystem::path documents() { return world->homeDirectory() / "Documents"; }

    std::filesystem::path write(const std::string& name) {
        const std::filesystem::path path = documents() / name;
        std::ofstream(path) << "text\n";
        return path;
    }

    // The application owning the window, by bundle identifier.
    std::string ownerOf(WindowNumber window) {
        // Each lookup is dereferenced unchecked: the window must be open, and its owner must be
        // running and have a bundle identifier.
        return *world->apps().process(world->windows().window(window)->owner)->bundleIdentifier;
    }
};

TEST_F(WorldDocumentsTest, EachKindOfOpenShowsAWindowOfItsApplication) {
    struct Case {
        std::string url;
        std::string application;
        std::string title;
    };
    const std::string list = write("List.txt").string();
    // The title depends on the kind of item: a folder or file shows its last path component, a web
    // page its whole address and a settings pane the pane's name.
    const std::vector<Case> cases{
        {Url::fileURL(documents().string(), DirectoryHint::isDirectory).absoluteString(), "com.apple.finder",
         "Documents"},
        {Url::fileURL(list).absoluteString(), "com.example.Notes", "List.txt"},
        {"https://help.example.com/zelmar/minimizing", "com.example.Browser",
         "https://help.example.com/zelmar/minimizing"},
        {std::string(privacyPaneURL(PrivacyPane::accessibility)), "com.apple.systempreferences",
         "Privacy_Accessibility"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.url);
        ASSERT_TRUE(host.workspace->open(*Url::parse(each.url)));
        // open() on the workspace answers just success or failure, so the window's number is taken
        // from the newest logged call.
        const std::vector<Call> calls = world->calls().named("Documents.open");
        ASSERT_FALSE(calls.empty());
        // The log says "none" when no window was opened, and std::stoul would throw on that, so
        // this has to be an ASSERT placed before the conversion.
        ASSERT_NE(calls.back().result, "none");
        const auto window = static_cast<WindowNumber>(std::stoul(calls.back().result));
        EXPECT_EQ(ownerOf(window), each.application);
        EXPECT_EQ(world->windows().window(window)->title, each.title);
        EXPECT_TRUE(world->windows().window(window)->style.titled);
        // The open also brings the application to the front, whichever one the previous case left
        // there.
        EXPECT_EQ(world->apps().frontmost()->bundleIdentifier, each.application);
    }
}

TEST_F(WorldDocumentsTest, OpeningItAgainRaisesTheWindowThatShowsIt) {
    const Url folder = Url::fileURL(documents().string(), DirectoryHint::isDirectory);
    const WindowNumber first = world->documents().open(folder);
    // A second window has to cover the first, or the later check that the folder came back to the
    // front would prove nothing.
    const WindowNumber other = world->documents().open(*Url::parse("https://example.com/"));
    EXPECT_EQ(world->windows().list().front().number, other);
    EXPECT_EQ(world->documents().open(folder), first);
    EXPECT_EQ(world->windows().list().front().number, first);
    // Once closed, it opens anew.
    world->windows().close(first);
    // The new window gets a different number, so a number kept from before the close doesn't come
    // to mean the new one.
    EXPECT_NE(world->documents().open(folder), first);
}

TEST_F(WorldDocumentsTest, RevealingItemsOpensTheirFolderWithThemSelected) {
    const std::filesystem::path one = write("One.txt");
    const std::filesystem::path two = write("Two.txt");
    // Both items lie in the same folder, so one window is enough and a single call is logged.
    host.workspace->revealInFileViewer({Url::fileURL(one.string()), Url::fileURL(two.string())});
    const std::vector<Call> calls = world->calls().named("Documents.reveal");
    ASSERT_EQ(calls.size(), 1u);
    const auto window = static_cast<WindowNumber>(std::stoul(calls[0].result));
    EXPECT_EQ(world->windows().window(window)->title, "Documents");
    // The selection holds bare file names in the order given, while shownIn() answers the folder's
    // full path.
    EXPECT_EQ(world->documents().selectionIn(window), (std::vector<std::string>{"One.txt", "Two.txt"}));
    EXPECT_EQ(world->documents().shownIn(window), documents().string());
}

TEST_F(WorldDocumentsTest, ADocumentNoApplicationTakesOpensNothingAndABundleLaunchesWithoutAWindow) {
    // Counted before the opens, so the later comparison covers the unknown document and the bundle
    // together.
    const std::size_t before = world->windows().list().size();
    EXPECT_EQ(world->documents().open(Url::fileURL(write("Data.xyz").string())), 0u);
    // The 0 means that there is no window, not that the open failed: Music is running afterwards.
    EXPECT_EQ(world->documents().open(
                  Url::fileURL(world->hostPath("/Applications/Music.app").string(), DirectoryHint::isDirectory)),
              0u);
    EXPECT_TRUE(world->apps().process("com.example.Music"));
    EXPECT_EQ(world->windows().list().size(), before);
    // Asked of an application by name, the document opens there whatever its type.
    const WindowNumber window = world->documents().open(Url::fileURL(write("Data.xyz").string()), "com.example.Mail");
    EXPECT_EQ(ownerOf(window), "com.example.Mail");
}

// An item on a file system that hangs is not waited for on the main thread: it is taken as a
// document, which no application here takes.
TEST_F(WorldDocumentsTest, AnItemOnAFileSystemThatHangsIsNotWaitedFor) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // How long an item may be waited for depends on the thread here, so the test first makes sure
    // that it runs on the main one.
    ASSERT_TRUE(onMainThread());
    EXPECT_EQ(world->documents().open(Url::fileURL((hanging.path() / "Share").string())), WindowNumber(0));
    // This confirms that the folder really hung, so the 0 above did not come from a folder that
    // answered normally.
    EXPECT_TRUE(hanging.hangs()) << "the open waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::sim
