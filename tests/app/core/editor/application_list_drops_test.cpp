// Drops on the editor's application lists as the program composes them: application bundles dropped
// as files add their bundle identifiers and nothing else, tiles dragged out of a palette add theirs
// while the list takes them, the palettes' drag learns when it hovers a list, and a shown list is
// one the palettes' tile drags may start for.

#include "support/app/application_list_fixture.h"

#include "app/core/palette_views.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/ui/world_drags.h"
#include "platform/sim/ui/world_user_interface.h"

#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

namespace zelmar::app {
namespace {

using platform::DragOperation;
using platform::DragOperationMask;
using platform::PasteboardItem;
using platform::PasteboardType;

// The host's bundles, counting how many were opened.
class CountingBundles final : public platform::Bundles {
public:
    // Wraps whatever reader it is given, so opening still gives the wrapped reader's result and
    // only the count is added.
    explicit CountingBundles(std::shared_ptr<platform::Bundles> bundles) : bundles_(std::move(bundles)) {}
    std::optional<platform::Bundle> open(const Url& url) const override {
        // Counted before forwarding, so a URL that opens to no bundle counts as well. A count
        // therefore tells how often a bundle was asked for, not how often one was found.
        ++opened;
        return bundles_->open(url);
    }
    // Mutable because open() is const, and atomic so that opens arriving from several threads
    // would still be counted correctly.
    mutable std::atomic<int> opened{0};

private:
    std::shared_ptr<platform::Bundles> bundles_;
};

// Adds drag building and state readers to the shared list fixture. The tests hover or drop through
// the simulated world, let pending work settle, then compare the stored exclusions with what was
// dropped.
class ApplicationListDropsTest : public ApplicationListTest {
protected:
    // The list on screen, with its bundles counted.
    editor::ApplicationBundleIdentifierListEditor* openFilterList(bool includesRunningApps = true) {
        // The counter has to be in host.bundles before the editor opens, so that it is in place
        // for whatever the list reads. A second call in one test wraps the previous counter, and
        // the member then points at the outermost one, which starts again at 0.
        bundles = std::make_shared<CountingBundles>(host.bundles);
        host.bundles = bundles;
        return openExclusionList({}, includesRunningApps);
    }
    // Taken from the drop destination's frame, so the point has to be computed again for each
    // newly opened list.
    static Point middleOf(const editor::ApplicationBundleIdentifierListEditor& list) {
        const Rect frame = list.dropDestination().frame();
        return {frame.midX(), frame.midY()};
    }
    static PasteboardItem fileItem(const std::string& path) {
        PasteboardItem item;
        EXPECT_TRUE(item.setString(PasteboardType::fileURL, Url::fileURL(path).absoluteString()));
        return item;
    }
    // Carries only the identifier type. A test that wants the tile to bring a file too must add
    // the file URL to the same item itself.
    static PasteboardItem tileItem(const std::string& identifier) {
        PasteboardItem item;
        EXPECT_TRUE(item.setString(PasteboardType::applicationBundleIdentifier, identifier));
        return item;
    }
    platform::ExternalDrag dragAt(Point location, std::vector<PasteboardItem> items, bool inProcess = false) const {
        platform::ExternalDrag drag;
        drag.location = location;
        drag.items = std::move(items);
        // The source offers both copy and move, so an expected result of copy shows that the list
        // made the choice.
        drag.sourceOperationMask = DragOperation::copy | DragOperation::move;
        // Tells a drag begun in this program from one begun elsewhere. It is false unless a test
        // asks for it, which suits files dropped from outside.
        drag.hasInProcessSource = inProcess;
        return drag;
    }
    platform::sim::WorldDrags& drags() { return world->ui().drags(); }
    DragSessionRegistry& registry() { return components().paletteViews().dragSessions(); }
    std::vector<std::string> excluded() { return stored().excludedRunningApplicationBundleIdentifiers; }
    // Scans the whole log, which keeps growing during a test, so a caller interested in one drag
    // must subtract the count taken before it.
    std::size_t emptyDragLines() const {
        std::size_t count = 0;
        for (const LogEntry& entry : log.entries()) {
            count += entry.category == "items" && entry.level == LogLevel::error &&
                     entry.message == "An application-list drag contains no bundle identifier";
        }
        return count;
    }

    std::shared_ptr<CountingBundles> bundles;
};

TEST_F(ApplicationListDropsTest, DroppedFilesAddTheBundleIdentifiersOfTheirApplicationsOnly) {
    // Installed under another file name and with an upper-case extension, so finding
    // com.example.Notes later shows that the identifier comes from the bundle and that the case of
    // the extension does not matter.
    ASSERT_TRUE(world->apps().install("Notes.app", "/Applications/LoudNotes.APP").has_value());
    editor::ApplicationBundleIdentifierListEditor* list = openFilterList();
    ASSERT_NE(list, nullptr);
    const std::string mail = host.workspace->urlForApplication("com.example.Mail")->path();
    const Point over = middleOf(*list);
    // A text file, a folder named like an application that is none, and an application twice.
    const platform::ExternalDrag mixed =
        dragAt(over, {fileItem(mail), fileItem("/Users/alex/notes.txt"), fileItem("/Applications/Missing.app"),
                      fileItem(world->hostPath("/Applications/LoudNotes.APP").string()), fileItem(mail)});
    EXPECT_EQ(drags().dragFromOtherApplication(mixed), DragOperation::copy);
    EXPECT_TRUE(registry().isTargetingApplicationList());
    EXPECT_EQ(drags().dropFromOtherApplication(mixed), DragOperation::copy);
    settle();
    // Five items give two entries: the first Mail adds one, the text file and the missing bundle
    // add none, LoudNotes.APP adds Notes, and the second Mail is already listed. The order is that
    // of first appearance.
    EXPECT_EQ(excluded(), (std::vector<std::string>{"com.example.Mail", "com.example.Notes"}));
    // Notes was the last entry to be new, but Mail was the last item dropped, so the selection
    // follows the drop and not the additions.
    EXPECT_EQ(list->selection(), (editor::BundleIdentifierSet{"com.example.Mail"}))
        << "the last one given is selected where it is listed";
    EXPECT_FALSE(registry().isTargetingApplicationList()) << "the drop ends the hover";

    // Only text files: refused, and nothing changes.
    const platform::ExternalDrag text = dragAt(over, {fileItem("/Users/alex/notes.txt")});
    EXPECT_EQ(drags().dragFromOtherApplication(text), DragOperation::none);
    EXPECT_FALSE(registry().isTargetingApplicationList());
    EXPECT_EQ(drags().dropFromOtherApplication(text), DragOperation::none);
    settle();
    EXPECT_EQ(excluded(), (std::vector<std::string>{"com.example.Mail", "com.example.Notes"}));

    // A drag that only passes over the list leaves no hover behind.
    EXPECT_EQ(drags().dragFromOtherApplication(dragAt(over, {fileItem(mail)})), DragOperation::copy);
    drags().leaveWithOtherApplicationDrag();
    EXPECT_FALSE(registry().isTargetingApplicationList());
}

TEST_F(ApplicationListDropsTest, TilesDraggedOutOfAPaletteAreTakenFromThisProgramOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> strings;
        bool inProcess;
        std::vector<std::string> added;
        // Entered, and for a drag it takes prepare and perform, each read the drag.
        std::size_t emptyLines;
    };
    const std::vector<Case> cases{
        {"a tile", {"com.example.Photos"}, true, {"com.example.Photos"}, 0},
        {"another program's drag", {"com.example.Photos"}, false, {}, 0},
        {"a blank tile", {" \n"}, true, {}, 1},
        {"usable tiles beside a blank one",
         {"com.example.A", "", "com.example.B"},
         true,
         {"com.example.A", "com.example.B"},
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        editor::ApplicationBundleIdentifierListEditor* list = openFilterList();
        ASSERT_NE(list, nullptr);
        // Each tile's file travels with it; a tile drag is judged by its tiles alone.
        const std::string mail = host.workspace->urlForApplication("com.example.Mail")->path();
        std::vector<PasteboardItem> items;
        for (const std::string& string : test.strings) {
            items.push_back(tileItem(string));
            // Mail's file rides on every tile, yet no case expects Mail among the additions.
            // Falling back to the file when a tile is blank or comes from another program would
            // fail here.
            EXPECT_TRUE(items.back().setString(PasteboardType::fileURL, Url::fileURL(mail).absoluteString()));
        }
        const platform::ExternalDrag drag = dragAt(middleOf(*list), items, test.inProcess);
        // Lines logged by earlier cases are still there: the blank tile has already left one when
        // the last case starts, so that case must go from 1 to 4.
        const std::size_t linesBefore = emptyDragLines();
        const DragOperationMask expected = test.added.empty() ? DragOperation::none : DragOperation::copy;
        EXPECT_EQ(drags().dragFromOtherApplication(drag), expected);
        EXPECT_EQ(drags().dropFromOtherApplication(drag), expected);
        settle();
        EXPECT_EQ(excluded(), test.added);
        // The blank tile is refused on entering and is read once. The mixed drag is accepted and
        // read three times, with one blank tile logged at each reading.
        EXPECT_EQ(emptyDragLines() - linesBefore, test.emptyLines);
        // The exclusions are compared as a whole, so each case needs a fresh, empty list with
        // nothing carried over.
        closeEditors();
    }
}

TEST_F(ApplicationListDropsTest, AThousandApplicationsDroppedAtOnceAreAllKeptAndReadOncePerDrag) {
    editor::ApplicationBundleIdentifierListEditor* list = openFilterList();
    ASSERT_NE(list, nullptr);
    const Point over = middleOf(*list);
    std::vector<PasteboardItem> tiles;
    std::vector<std::string> identifiers;
    for (int index = 0; index < 1000; ++index) {
        identifiers.push_back("com.example.app" + std::to_string(index));
        tiles.push_back(tileItem(identifiers.back()));
    }
    EXPECT_EQ(drags().dropFromOtherApplication(dragAt(over, tiles, true)), DragOperation::copy);
    settle();
    EXPECT_EQ(excluded(), identifiers) << "every one of them, in the order dropped";
    EXPECT_EQ(list->list()->count(), 1000);

    // A thousand files, every other one an application: their bundles are read when the drag
    // enters, not again on every move.
    const std::string mail = host.workspace->urlForApplication("com.example.Mail")->path();
    std::vector<PasteboardItem> files;
    for (int index = 0; index < 1000; ++index) {
        // Even indexes repeat the same Mail bundle, giving 500 applications and 500 text files.
        files.push_back(index % 2 == 0 ? fileItem(mail)
                                       : fileItem("/Users/alex/notes" + std::to_string(index) + ".txt"));
    }
    // Reset after the tile drop, so that the count covers the file drag alone.
    bundles->opened = 0;
    // The point shifts by one each time, from 0 to 4, while the items stay the same, so these
    // calls act as moves of a single drag.
    for (int move = 0; move < 5; ++move) {
        EXPECT_EQ(drags().dragFromOtherApplication(dragAt({over.x, over.y + move}, files)), DragOperation::copy);
    }
    EXPECT_EQ(drags().dropFromOtherApplication(dragAt(over, files)), DragOperation::copy);
    settle();
    // Exactly 500 means that text files are turned away without being opened, that the repeated
    // Mail path is opened for each item, and that neither the later moves nor the drop open
    // anything again.
    EXPECT_EQ(bundles->opened, 500);
    EXPECT_EQ(excluded().back(), "com.example.Mail");
    // The 1000 tiles plus a single Mail entry, although Mail was dropped 500 times.
    EXPECT_EQ(excluded().size(), 1001u);
}

TEST_F(ApplicationListDropsTest, EveryDroppedOrChosenFileIsCheckedInsideItsSecurityScope) {
    ASSERT_TRUE(world->apps().install("Notes.app", "/Applications/LoudNotes.APP").has_value());
    editor::ApplicationBundleIdentifierListEditor* list = openFilterList();
    ASSERT_NE(list, nullptr);
    const std::string mail = host.workspace->urlForApplication("com.example.Mail")->path();
    const std::string notes = world->hostPath("/Applications/LoudNotes.APP").string();
    // An application, a text file, a bundle that does not open, and one whose scope is refused: the
    // refused one is still checked, and only granted claims are given back.
    const std::vector<std::string> dropped{mail, "/Users/alex/notes.txt", "/Applications/Missing.app", notes};
    // Makes starting access fail for this one path. Notes is still expected in the list below, so
    // a refused scope must not reject the application.
    world->faults().on("SecurityScopedAccess.start", notes);
    std::vector<PasteboardItem> items;
    for (const std::string& path : dropped) {
        items.push_back(fileItem(path));
    }
    EXPECT_EQ(drags().dropFromOtherApplication(dragAt(middleOf(*list), items)), DragOperation::copy);
    settle();
    EXPECT_EQ(excluded(), (std::vector<std::string>{"com.example.Mail", "com.example.Notes"}));
    // Bound once but read again after the chooser has run, so it has to reflect later starts too.
    const platform::AccessCounts& counts = world->accessCounts();
    for (const std::string& path : dropped) {
        // Only a lower bound, so the test does not fix how often a drag may check a file. The
        // chooser's file below is expected to be checked exactly once.
        EXPECT_GE(counts.startCount(path), 1u) << path;
    }
    EXPECT_TRUE(counts.unbalanced().empty()) << "every granted scope ends with its check";

    // The chooser's applications go through the same check.
    list->addButton()->click();
    settle();
    // Choosing a file needs an open panel, so the test stops here if the click did not bring one
    // up.
    ASSERT_TRUE(world->ui().hasOpenPanel());
    const std::string terminal = host.workspace->urlForApplication("com.example.Terminal")->path();
    world->ui().choose({Url::fileURL(terminal)});
    settle();
    EXPECT_EQ(excluded().back(), "com.example.Terminal");
    EXPECT_EQ(counts.startCount(terminal), 1u);
    EXPECT_TRUE(counts.unbalanced().empty());
}

TEST_F(ApplicationListDropsTest, OnlyAShownListThatTakesAdditionsTakesDropsAndTiles) {
    editor::ApplicationBundleIdentifierListEditor* list = openFilterList();
    ASSERT_NE(list, nullptr);
    // Belongs to the palette views and not to the editor, which is why it can still be asked after
    // the editor has closed.
    ApplicationBundleIdentifierDropViews& lists = components().paletteViews().applicationLists();
    EXPECT_TRUE(lists.hasReadyDropView());
    // Built while the list is shown and reused for both refusals, so only the list's state differs
    // between them.
    const platform::ExternalDrag tile = dragAt(middleOf(*list), {tileItem("com.example.Photos")}, true);

    list->setActive(false);
    EXPECT_FALSE(lists.hasReadyDropView()) << "an inactive list";
    EXPECT_EQ(drags().dropFromOtherApplication(tile), DragOperation::none);
    list->setActive(true);
    // The list must be ready again before it is hidden, or the next refusal could still be due to
    // its being inactive.
    EXPECT_TRUE(lists.hasReadyDropView());

    editorWindow()->content()->hide();
    EXPECT_FALSE(lists.hasReadyDropView()) << "a hidden list";
    EXPECT_EQ(drags().dropFromOtherApplication(tile), DragOperation::none);
    settle();
    // Checked after settling, so an addition arriving late from either refused drop would show up.
    EXPECT_TRUE(excluded().empty());

    // "Include running apps" off disables the list with its reason.
    closeEditors();
    // The earlier pointer belonged to the closed editor, so it is replaced before use, and the
    // drag below is aimed at the new list's frame.
    list = openFilterList(false);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(lists.hasReadyDropView()) << "a disabled list";
    EXPECT_EQ(drags().dropFromOtherApplication(dragAt(middleOf(*list), {tileItem("com.example.Photos")}, true)),
              DragOperation::none);
    closeEditors();
    EXPECT_FALSE(lists.hasReadyDropView()) << "a closed editor";
}

} // namespace
} // namespace zelmar::app
