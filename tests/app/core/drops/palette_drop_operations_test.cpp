// What a palette answers to the platform while a drag from another application hovers over it,
// as the composition wires it: one operation bit of the source's mask, decided by the one meaning
// that also decides the drop (an insertion only in an edit mode, a target cell only outside one,
// an application the palette refuses nowhere, and outside input without files nowhere), the
// mount an unmounted volume under the pointer asks for, and an application that fails to open
// what was dropped on it.

#include "support/app/palette_drops_fixture.h"
#include "support/foundation/run_for.h"

#include "foundation/plist/property_list.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/windows/input_event.h"

#include <algorithm>

namespace zelmar::app {
namespace {

using platform::DragOperation;

// Simulated drags from the fixture's Finder are held over a shown palette, and the operation it
// answers is compared with the one expected. A test hovers over a gap or a cell and then leaves or
// drops with the same drag. What the drag set off is read from the simulated world: its call
// counters, windows, documents and faults. The answer comes back at once, but mounts, opens and
// issue windows come from queued work, so the executor must run before they are checked.
TEST_F(PaletteDropsTest, TheHoverAnswersOneBitOfTheSourcesMaskAsTheMeaningDecides) {
    showPalette({pinned(PaletteItemKind::folder, folder), pinned(PaletteItemKind::file, report)});
    const std::filesystem::path moved = makeFile("Moved.txt");
    const platform::sim::AppBundle* notes = world->apps().bundle("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    // Three bits are offered, so a single bit in the answer was picked by the palette and is not
    // the mask handed back.
    const platform::DragOperationMask all = DragOperation::copy | DragOperation::generic | DragOperation::move;
    enum class Where { gap, folderCell, fileCell };
    enum class Offer { file, application, text };
    // One row of the table. A row named "the same" keeps the spot and the file of the rows above
    // it and changes the mask or the keys held.
    struct Case {
        const char* name;
        bool editing;
        Where where;
        Offer offer;
        platform::DragOperationMask mask;
        std::uint64_t modifiers;
        bool excludesNotes;
        platform::DragOperationMask expected;
    };
    const std::uint64_t option = platform::ModifierFlags::option;
    // The folder cell answers in two ways: outside an edit mode the file would move into it,
    // inside one the same spot is an insertion and gives copy. Where copy is the only bit offered,
    // the move decided for the folder is not in the mask, and the answer is none rather than a
    // fall back to copy.
    const std::vector<Case> cases{
        {"a file at a gap of an edited palette", true, Where::gap, Offer::file, all, 0, false, DragOperation::copy},
        {"the same from a source that offers no copy", true, Where::gap, Offer::file,
         DragOperation::move | DragOperation::generic, 0, false, DragOperation::none},
        {"a file on a file outside an edit mode, where no gap opens", false, Where::fileCell, Offer::file, all, 0,
         false, DragOperation::none},
        {"a file on a folder on its volume", false, Where::folderCell, Offer::file, all, 0, false, DragOperation::move},
        {"the same with Option held", false, Where::folderCell, Offer::file, all, option, false, DragOperation::copy},
        {"the same from a source that offers only a copy", false, Where::folderCell, Offer::file, DragOperation::copy,
         0, false, DragOperation::none},
        {"a file on a folder of an edited palette is an insertion", true, Where::folderCell, Offer::file, all, 0, false,
         DragOperation::copy},
        {"an application the palette takes", true, Where::gap, Offer::application, all, 0, false, DragOperation::copy},
        {"an application the palette excludes", true, Where::gap, Offer::application, all, 0, true,
         DragOperation::none},
        {"text without files", true, Where::gap, Offer::text, all, 0, false, DragOperation::none},
    };
    // All rows run on one palette, so a round has to set everything its row depends on and end its
    // drag before the next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored configuration is copied, changed in two fields and written back whole, so the
        // pinned items stay as they are.
        PaletteConfiguration configuration = *controller().store().palette(paletteID);
        // Mode and list are both set in every round. Otherwise the exclusion of one row would
        // still hold in the next.
        configuration.runningApplicationFilterMode =
            c.excludesNotes ? RunningApplicationFilterMode::exclude : RunningApplicationFilterMode::include;
        configuration.excludedRunningApplicationBundleIdentifiers =
            c.excludesNotes ? std::vector<std::string>{"com.example.Notes"} : std::vector<std::string>{};
        controller().store().updatePalette(configuration);
        executor.runUntilIdle();
        // The mode is switched only when it differs from the row's. After the first row that
        // happens twice: at the third, which leaves editing, and at the seventh, which begins it
        // again.
        if (c.editing != model->editingMode().has_value()) {
            if (c.editing) {
                components().central.zelmarModel->beginEditingPalette(*model);
            } else {
                model->setEditingMode(std::nullopt);
            }
        }
        // Drawn after the mode switch, so that the point taken next belongs to the palette as it
        // now looks.
        draw();
        // Cell 0 is the folder and cell 1 the report, by the order they were pinned in. A point
        // just past the centre of cell 0 means the gap between the two.
        const Point at = c.where == Where::gap ? afterCentreOf(0) : cellCentre(c.where == Where::fileCell ? 1 : 0);
        platform::ExternalDrag drag =
            finderDrag(at, {c.offer == Offer::application ? notes->path : moved}, c.modifiers);
        if (c.offer == Offer::text) {
            platform::PasteboardItem text;
            (void)text.setString(platform::PasteboardType::string, moved.string());
            // The text row starts as a file drag too. Its items are replaced here, which leaves
            // the path as a plain string: text that names a file is still no file.
            drag.items = {text};
        }
        // Set after the drag is built, so the row's mask is the one the palette sees.
        drag.sourceOperationMask = c.mask;
        EXPECT_EQ(finder().dragFromOtherApplication(drag), c.expected);
        // Leaving without a drop closes the session. The next row starts a new one, and the stored
        // items stay untouched for the check at the end.
        finder().leaveWithOtherApplicationDrag();
        executor.runUntilIdle();
    }
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{folder.string(), report.string()})) << "a hover changes nothing";
}

// Hovering an unmounted volume starts its mount, once per drag session; a new drag may try again,
// and an edited palette starts none.
TEST_F(PaletteDropsTest, HoveringAnUnmountedVolumeStartsItsMountOncePerDragSession) {
    const PaletteItem volume = pinned(PaletteItemKind::volume, "/Volumes/Share");
    showPalette({volume});
    ResolvedItem missing{volume, Url::fileURL("/Volumes/Share", DirectoryHint::isDirectory)};
    // The model is told directly that the volume is missing and which URL mounts it, the state in
    // which a hover asks for a mount.
    missing.status = ResolvedItem::Status::missing;
    missing.volumeRemountURL = *Url::parse("smb://server/Share");
    components().central.zelmarModel->applyResolvedItems({missing}, paletteID, false, true);
    executor.runUntilIdle();
    draw();
    const std::filesystem::path file = makeFile("Copied.txt");
    // One call is one drag session: the drag is reported the given number of times over the cell,
    // and the single leave closes it. hover(3) is therefore three updates of one session.
    const auto hover = [&](int times) {
        for (int turn = 0; turn < times; ++turn) {
            (void)finder().dragFromOtherApplication(finderDrag(cellCentre(0), {file}));
            // Run between updates, so a mount started a second time within the session would be
            // counted.
            executor.runUntilIdle();
        }
        finder().leaveWithOtherApplicationDrag();
        executor.runUntilIdle();
    };
    hover(3);
    EXPECT_EQ(world->calls().count("NetworkMounts.start"), 1u) << "one mount for one drag session";
    hover(1);
    EXPECT_EQ(world->calls().count("NetworkMounts.start"), 2u) << "a new drag session tries again";
    components().central.zelmarModel->beginEditingPalette(*model);
    draw();
    hover(1);
    // The counter runs on over all sessions, so 2 again means that the third one added nothing.
    EXPECT_EQ(world->calls().count("NetworkMounts.start"), 2u) << "an edited palette mounts nothing";
}

// Files held over an application that opens them get the generic operation; when the application
// then cannot open them, the user is told in an issue window.
TEST_F(PaletteDropsTest, FilesAnApplicationCannotOpenAfterTheDropAreReportedInAnIssueWindow) {
    const platform::sim::AppBundle* terminal = world->apps().bundle("com.example.Terminal");
    ASSERT_NE(terminal, nullptr);
    const std::filesystem::path info = terminal->path / "Contents" / "Info.plist";
    Expected<PlistValue, Error> plist = readPlistFile(info);
    ASSERT_TRUE(plist.has_value());
    // One entry for the extension sh takes the place of the whole list of document types; the
    // other keys stay as they were read. It is on disk before the palette is shown, so the
    // application is known from then on to open build.sh.
    PlistDictionary scripts;
    scripts.set("CFBundleTypeExtensions", PlistArray{PlistValue("sh")});
    plist->asDictionary()->set("CFBundleDocumentTypes", PlistArray{PlistValue(std::move(scripts))});
    ASSERT_TRUE(writePlistFile(info, *plist, PlistFormat::xml).has_value());
    showPalette({pinned(PaletteItemKind::app, terminal->path)});
    const platform::ExternalDrag drag = finderDrag(cellCentre(0), {makeFile("build.sh")});

    EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::generic);
    // The fault is set between hover and drop, so the hover's answer cannot depend on it.
    world->faults().on("Workspace.openURLs").fail(Error::posix(EACCES, "Not allowed"));
    // Still generic: the answer says that the files were taken, not that they could be opened.
    EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::generic);
    FileMoveConflictPresenter& presenter = *components().items.conflictPresenter;
    test_support::runUntil(executor, [&] { return presenter.issueWindowCount() == 1; });
    EXPECT_EQ(world->calls().count("Workspace.openURLs"), 1u);
    EXPECT_EQ(presenter.issueWindowCount(), 1u) << "the failed open is put before the user";
}

// What an application is given to open shows: a window of it on the document, in front.
TEST_F(PaletteDropsTest, FilesDroppedOnAnApplicationOpenInAWindowOfIt) {
    const platform::sim::AppBundle* notes = world->apps().bundle("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    showPalette({pinned(PaletteItemKind::app, notes->path)});
    const platform::ExternalDrag drag = finderDrag(cellCentre(0), {report});

    EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::generic);
    EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::generic);
    test_support::runUntil(executor, [&] { return world->calls().count("Documents.open") == 1; });
    const auto running = world->apps().process("com.example.Notes");
    ASSERT_TRUE(running);
    EXPECT_EQ(world->apps().frontmost()->bundleIdentifier, "com.example.Notes");
    const std::vector<platform::sim::SimWindow> windows = world->windows().list();
    // Matched by the owning process, so a window of another application cannot pass for this one.
    const auto shown = std::find_if(windows.begin(), windows.end(), [&](const platform::sim::SimWindow& window) {
        return window.owner == running->processIdentifier;
    });
    ASSERT_NE(shown, windows.end()) << "no window of the application";
    EXPECT_EQ(shown->title, "Report.txt");
    // The title holds just the file's name. The path looked up by window number proves that it is
    // the dropped file and not a namesake.
    EXPECT_EQ(world->documents().shownIn(shown->number), report.string());
}

} // namespace
} // namespace zelmar::app
