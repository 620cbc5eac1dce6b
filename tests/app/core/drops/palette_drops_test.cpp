// Drags over a palette window as the composition wires them: the simulated Finder's drags reach
// the palette's drop destination through the platform's drag sessions, and drops change the stored
// palette through the application's item store.

#include "support/app/palette_drops_fixture.h"
#include "support/foundation/run_for.h"

#include "dragdrop/drop/palette_drop_execution.h"
#include "dragdrop/session/zelmar_pasteboard.h"
#include "platform/sim/input/world_input.h"
#include "platform/windows/input_event.h"

namespace zelmar::app {
namespace {

using platform::DragOperation;

// Drags reach the palettes in three ways: the simulated Finder hovers and drops, a simulated user
// presses and moves a cell, or the drop code is called directly with a gap. Results are read from
// the stored palettes, from the drop state (gap, target, hidden item, arrival) and from the drag
// session registry. Order counts: a palette is shown, put into an edit mode if it is to take
// insertions, and drawn before points are taken from it. A drag of our own must be in the registry
// before it hovers, and queued work must run before the store is read.
TEST_F(PaletteDropsTest, FilesFromTheFinderDropIntoAnEditedPaletteAtTheGapUnderThePointer) {
    showPalette({pinned(PaletteItemKind::folder, folder), pinned(PaletteItemKind::file, report)});
    components().central.zelmarModel->beginEditingPalette(*model);
    draw();
    const std::filesystem::path a = makeFile("A.txt"), b = makeFile("B.txt");

    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(afterCentreOf(0), {a, b})), DragOperation::copy);
    ASSERT_TRUE(dropState().gap());
    // The pointer is just past the centre of cell 0, so the gap opens before cell 1. Two files
    // dropped there turn [folder, report] into [folder, A, B, report].
    EXPECT_EQ(dropState().gap()->index, 1);
    EXPECT_EQ(dropState().gap()->cellCount, 2) << "one slot per dropped file";

    EXPECT_EQ(finder().dropFromOtherApplication(finderDrag(afterCentreOf(0), {a, b})), DragOperation::copy);
    executor.runUntilIdle();
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{folder.string(), a.string(), b.string(), report.string()}));
    ASSERT_TRUE(dropState().itemArrivalPresentation());
    EXPECT_EQ(dropState().itemArrivalPresentation()->itemIDs.size(), 2u);
    EXPECT_FALSE(dropState().isDropSessionActive());
    EXPECT_FALSE(dropState().gapPresentation()) << "the new cells fill the whole gap";
}

TEST_F(PaletteDropsTest, OutsideAnEditModeAPaletteTakesNoInsertionAndARefusedDropLeavesNoGap) {
    showPalette({pinned(PaletteItemKind::file, report), pinned(PaletteItemKind::file, makeFile("Other.txt"))});
    const std::vector<std::string> before = storedPaths();
    const std::filesystem::path a = makeFile("A.txt");
    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(afterCentreOf(0), {a})), DragOperation::none);
    // The drop is sent although the hover was refused. It has to be refused by itself as well, and
    // to clear what the hover left.
    EXPECT_EQ(finder().dropFromOtherApplication(finderDrag(afterCentreOf(0), {a})), DragOperation::none);
    executor.runUntilIdle();
    EXPECT_EQ(storedPaths(), before);
    EXPECT_FALSE(dropState().gap());
    EXPECT_FALSE(dropState().isDropSessionActive());
    // A refused drop must not open the editor, as the first drop into an empty palette does.
    EXPECT_FALSE(model->editingMode());
}

TEST_F(PaletteDropsTest, TheFirstDropIntoAnEmptyPaletteOpensItsEditor) {
    showPalette({});
    const PaletteRenderedLayout& layout = *root().lastLayout();
    // An empty palette has no cell to aim at, so the point is taken from the size of its content
    // area.
    const Rect content = layout.itemContentFrame;
    const Point placeholder = onScreen(content.width() / 2, content.height() / 2);
    // Copy is answered with no edit mode begun: an empty palette takes an insertion all the same,
    // and the drop is what opens the editor.
    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(placeholder, {report})), DragOperation::copy);
    EXPECT_EQ(finder().dropFromOtherApplication(finderDrag(placeholder, {report})), DragOperation::copy);
    executor.runUntilIdle();
    EXPECT_EQ(storedPaths(), std::vector<std::string>{report.string()});
    ASSERT_TRUE(model->editingMode());
    EXPECT_EQ(model->editingMode()->kind, EditingMode::Kind::plain);
}

TEST_F(PaletteDropsTest, FilesDroppedOnAFolderMoveIntoItAndOptionAsksForACopy) {
    showPalette({pinned(PaletteItemKind::folder, folder)});
    const std::filesystem::path moved = makeFile("Moved.txt");

    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(cellCentre(0), {moved})), DragOperation::move);
    // The folder's cell is marked as the target while the file is over it. The mark has to be gone
    // after the drop.
    EXPECT_EQ(dropState().targetedItemID(), PalettePresentationItemID::paletteItem(model->configuration().items[0].id));
    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(cellCentre(0), {moved}, platform::ModifierFlags::option)),
              DragOperation::copy);
    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(cellCentre(0), {moved})), DragOperation::move)
        << "the remembered move comes back once Option is released";

    EXPECT_EQ(finder().dropFromOtherApplication(finderDrag(cellCentre(0), {moved})), DragOperation::move);
    // The move goes through the simulated Finder, which answers a little later on the World's clock,
    // and its file work runs on a real queue, which may be back only after those seconds.
    int seconds = 0;
    // Both conditions are needed: the call may be counted while the file is still on its way.
    test_support::runUntil(
        executor, [&] { return world->calls().count("Finder.move") == 1 && !std::filesystem::exists(moved); },
        [&] {
            // The simulated clock moves at most five seconds, one for each step of the wait. After
            // that only the waiting goes on, which leaves the real file queue time to finish.
            if (seconds < 5) {
                ++seconds;
                clock.advance(std::chrono::seconds(1));
            }
        });
    EXPECT_EQ(world->calls().count("Finder.move"), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "Moved.txt"));
    EXPECT_FALSE(std::filesystem::exists(moved));
    EXPECT_EQ(storedPaths(), std::vector<std::string>{folder.string()}) << "a target drop pins nothing";
    EXPECT_FALSE(dropState().targetedItemID());
}

// The folder as the item store resolves it, and a file whose URL escapes a character, dragged by a
// window of our own process as by another program: both lie on the startup disk, and the file moves.
TEST_F(PaletteDropsTest, AFileOnTheVolumeOfAFolderTheItemStoreResolvedMovesIntoIt) {
    // A fatal failure inside a helper ends only the helper. The macro ends the test as well, so
    // nothing is dragged over a palette that was not set up.
    ASSERT_NO_FATAL_FAILURE(showPalette({pinned(PaletteItemKind::folder, folder)}, Resolution::byTheItemStore));
    // The space is the escaped character: a file URL writes it as %20, so the path has to be
    // decoded before the file can be found and moved.
    const std::filesystem::path moved = makeFile("Loose Notes.txt");
    platform::ExternalDrag drag = finderDrag(cellCentre(0), {moved});
    // The drag claims our own process as its source, but nothing is recorded in the registry. It
    // therefore counts as files from outside and gets the folder's move.
    drag.hasInProcessSource = true;

    EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::move);
    EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::move);
    int seconds = 0;
    test_support::runUntil(
        executor,
        [&] { return std::filesystem::exists(folder / "Loose Notes.txt") && !std::filesystem::exists(moved); },
        [&] {
            if (seconds < 5) {
                ++seconds;
                clock.advance(std::chrono::seconds(1));
            }
        });
    EXPECT_TRUE(std::filesystem::exists(folder / "Loose Notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(moved));
}

TEST_F(PaletteDropsTest, AnItemDraggedWithinItsPaletteMovesAndAVanishedPaletteIsNotADrop) {
    const auto [first, second, third] = showThreeItemsEdited();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    // Sets up a drag of a pinned item in all the places that know of one: the registry, the drop
    // state, which hides the item, and the pasteboard, which carries its data. finderDrag gets no
    // files and gives only the point; the payload then becomes the one item dragged.
    const auto dragOf = [&](const PaletteItem& item) {
        registry.begin({DragSessionRegistry::ActiveDrag::PaletteItem{item.id}, paletteID, record,
                        PaletteLayoutItemKind::item(), std::nullopt});
        dropState().beginItemDrag(PalettePresentationItemID::paletteItem(item.id), *model);
        platform::ExternalDrag drag = finderDrag(afterCentreOf(2), {});
        platform::PasteboardItem payload = makePaletteItemPasteboardItem(item, std::nullopt, paletteID, std::nullopt);
        drag.items = {payload};
        drag.hasInProcessSource = true;
        return drag;
    };

    platform::ExternalDrag drag = dragOf(first);
    // A pinned item moving within its palette is answered with generic. Move is the answer for a
    // file that goes into a folder.
    EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::generic);
    EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::generic);
    executor.runUntilIdle();
    EXPECT_TRUE(registry.wasHandled());
    // Released past the centre of the last cell, the first item goes to the end: [first, second,
    // third] becomes [second, third, first].
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{second.path, third.path, first.path}));
    // Closes this drag, so that the next dragOf begins with no other one recorded.
    registry.end();

    // The palette goes away while its item is dragged: nothing is stored, nothing arrives.
    drag = dragOf(second);
    EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::generic);
    // The palette is removed after the hover was answered with generic. The drop cannot rely on
    // that answer and has to look for the palette again.
    controller().store().setPalettes({});
    // The first drop left its arrival here. Without this line the check below could find that one
    // and fail.
    dropState().clearItemArrivalPresentation();
    EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::none);
    executor.runUntilIdle();
    EXPECT_FALSE(registry.wasHandled());
    EXPECT_FALSE(dropState().itemArrivalPresentation());
    // A refused drop has to clean up as well: the dragged item is no longer hidden, and no gap
    // stays open.
    EXPECT_FALSE(dropState().hiddenItemID());
    EXPECT_FALSE(dropState().gapPresentation());
}

// What a palette makes of our own drags is told by the drag session registry, never by what the
// pasteboard claims: dividers and application positions move only within their own palette, a
// pinned item may come from another palette, and a pasteboard without a recorded drag is outside
// input whose palette-item data counts for nothing.
TEST_F(PaletteDropsTest, OurOwnDragsAreKnownByTheRegistryAndSomeStayInTheirPalette) {
    const auto [first, second, third] = showThreeItemsEdited();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    // No palette is stored under this id. What counts is that it differs from paletteID.
    const Uuid otherPalette = Uuid::random();
    using Active = DragSessionRegistry::ActiveDrag;
    // An empty active means that the registry knows of no drag.
    struct Case {
        const char* name;
        std::optional<Active> active;
        platform::DragOperationMask expected;
    };
    // All rows carry the same pasteboard data, a pinned item of this palette, and differ in what
    // the registry has recorded. A palette that went by the pasteboard would give the same answer
    // four times.
    const std::vector<Case> cases{
        {"a divider of another palette",
         Active{Active::Divider{Uuid::random()}, otherPalette, record, PaletteLayoutItemKind::divider(), std::nullopt},
         DragOperation::none},
        {"an application position of another palette",
         Active{Active::Application{"com.example.Notes",
                                    PalettePresentationItemID::applicationBundle("com.example.Notes")},
                otherPalette, record, PaletteLayoutItemKind::item(), std::nullopt},
         DragOperation::none},
        {"a pinned item of this palette",
         Active{Active::PaletteItem{first.id}, paletteID, record, PaletteLayoutItemKind::item(), std::nullopt},
         DragOperation::generic},
        {"palette-item data without a recorded drag", std::nullopt, DragOperation::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.active) {
            registry.begin(*c.active);
        }
        platform::ExternalDrag drag = finderDrag(afterCentreOf(2), {});
        drag.items = {makePaletteItemPasteboardItem(first, std::nullopt, paletteID, std::nullopt)};
        // Only a row with a recorded drag claims our process as its source; the last row looks
        // like a drag from another program.
        drag.hasInProcessSource = c.active.has_value();
        EXPECT_EQ(finder().dragFromOtherApplication(drag), c.expected);
        finder().leaveWithOtherApplicationDrag();
        registry.end();
        executor.runUntilIdle();
        // Checked for every row, so the gap opened by the accepted drag has to close on leaving
        // just as the refused ones must leave none.
        EXPECT_FALSE(dropState().gap()) << "the gap closes when the drag leaves";
    }
    // Nothing was dropped in any row, so the order is the one the palette started with.
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{first.path, second.path, third.path}));
}

// A drag of ours that the palette under it refuses shows the "not allowed" cursor while it hovers
// there, and leaving gives the cursor back; one it takes, and a drag from elsewhere, keep theirs.
TEST_F(PaletteDropsTest, AnOwnDragThePaletteRefusesShowsTheNotAllowedCursorWhileItHovers) {
    const auto [first, second, third] = showThreeItemsEdited();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    using Active = DragSessionRegistry::ActiveDrag;
    struct Case {
        const char* name;
        std::optional<Active> active;
        platform::Cursor hovering;
    };
    // The last row is refused too, yet keeps the arrow: the cursor changes only for a drag of our
    // own, and without a record this one is not ours.
    const std::vector<Case> cases{
        {"a divider of another palette",
         Active{Active::Divider{Uuid::random()}, Uuid::random(), record, PaletteLayoutItemKind::divider(),
                std::nullopt},
         platform::Cursor::operationNotAllowed},
        {"a pinned item of this palette",
         Active{Active::PaletteItem{first.id}, paletteID, record, PaletteLayoutItemKind::item(), std::nullopt},
         platform::Cursor::arrow},
        {"palette-item data from elsewhere", std::nullopt, platform::Cursor::arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must begin with the arrow. A cursor left over from the row before would make
        // the next comparison worthless.
        ASSERT_EQ(host.pointerInput->currentCursor(), platform::Cursor::arrow);
        if (c.active) {
            registry.begin(*c.active);
        }
        platform::ExternalDrag drag = finderDrag(afterCentreOf(2), {});
        drag.items = {makePaletteItemPasteboardItem(first, std::nullopt, paletteID, std::nullopt)};
        drag.hasInProcessSource = c.active.has_value();
        (void)finder().dragFromOtherApplication(drag);
        EXPECT_EQ(host.pointerInput->currentCursor(), c.hovering);
        finder().leaveWithOtherApplicationDrag();
        // Checked before the registry ends the drag and before queued work runs: the leave by
        // itself has to restore the cursor.
        EXPECT_EQ(host.pointerInput->currentCursor(), platform::Cursor::arrow) << "leaving gives the cursor back";
        registry.end();
        executor.runUntilIdle();
    }
}

TEST_F(PaletteDropsTest, AnItemDraggedFarOutOfItsPaletteShowsTheRemoveBadgeAndIsRemovedWhereItIsReleased) {
    const PaletteItem first = pinned(PaletteItemKind::folder, folder);
    const PaletteItem second = pinned(PaletteItemKind::file, report);
    showPalette({first, second});
    components().central.zelmarModel->beginEditingPalette(*model);
    draw();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    // Counts how often the registry announces the end of a native drag. The release has to bring
    // exactly one.
    int ends = 0;
    const Connection ended = registry.nativeDragSessionDidEnd().connect([&] { ++ends; });

    startDraggingCell(0);
    ASSERT_TRUE(registry.active()) << "the press and move started the item's drag";
    // The dragged item is hidden in its palette from the start of the drag, and has to be freed
    // again when it ends.
    EXPECT_EQ(dropState().hiddenItemID(), PalettePresentationItemID::paletteItem(first.id));
    const Rect cell = root().lastLayout()->toScreen(root().lastLayout()->cells.at(0));
    EXPECT_EQ(user().surface().layers().size(), 2u) << "the icon and its name while near the palette";
    // Level with the middle of the cell and 300 past its maxY, which is far enough out for the
    // release to mean removal. Near the palette the drag image has two layers; here a third joins
    // them.
    const Point far{cell.midX(), cell.maxY() + 300};
    ASSERT_TRUE(user().moveDrag(far));
    EXPECT_EQ(user().surface().layers().size(), 3u) << "the Remove indicator joins the drag image";
    ASSERT_TRUE(user().dropDrag(far));
    executor.runUntilIdle();

    // Only the dragged item goes. The other one stays, and neither a hidden item nor a gap is left
    // behind.
    EXPECT_EQ(storedPaths(), std::vector<std::string>{second.path});
    EXPECT_FALSE(registry.active());
    EXPECT_FALSE(dropState().hiddenItemID());
    EXPECT_FALSE(dropState().gapPresentation());
    EXPECT_EQ(ends, 1);
}

TEST_F(PaletteDropsTest, APressInTheMarginBesideAnItemDragsNothing) {
    const auto [first, second, third] = showThreeItemsEdited();
    PaletteRootView& view = root();
    // A point in the margin below cell 0, beside what the cell shows and not on it.
    const QPointF at = test_support::marginBelowCellInView(view, 0);
    test_support::sendLeftMouse(view, QEvent::MouseButtonPress, at);
    // The press still counts as one on the item. This makes sure that the missing drag below is
    // not owed to a press that hit nothing.
    ASSERT_EQ(view.strip().pressedItemID(), PalettePresentationItemID::paletteItem(first.id)) << "the item's press";
    // 30 to the right and 12 up is a way of about 32, a clear movement and not the tremble of a
    // click.
    test_support::sendLeftMouse(view, QEvent::MouseMove, at + QPointF(30, -12));
    executor.runUntilIdle();
    EXPECT_FALSE(components().paletteViews().dragSessions().active());
    // The registry alone would not settle it, since a folder dragged out of a palette that is not
    // edited grabs the pointer without a record there.
    EXPECT_FALSE(user().surface().isGrabbing());
    test_support::sendLeftMouse(view, QEvent::MouseButtonRelease, at + QPointF(30, -12));
    executor.runUntilIdle();
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{first.path, second.path, third.path}));
}

TEST_F(PaletteDropsTest, OutsideAnEditModeAFolderDragsOutAsItsFileForOtherApplications) {
    showPalette({pinned(PaletteItemKind::folder, folder), pinned(PaletteItemKind::file, report)});
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    int ends = 0;
    const Connection ended = registry.nativeDragSessionDidEnd().connect([&] { ++ends; });

    startDraggingCell(0);
    // Unlike a drag in an edit mode, this one is not recorded, so a palette it passes over treats
    // it as files from outside.
    EXPECT_FALSE(registry.active()) << "to the palettes it is a drag from outside";
    ASSERT_TRUE(user().surface().isGrabbing()) << "the folder's drag started";
    EXPECT_EQ(user().surface().layers().size(), 2u) << "its icon and its name";
    // The desktop's answer is laid down before the move that takes the drag out to that point and
    // hands it over.
    user().answerSystemDrag({DragOperation::copy, Point{900, 700}});
    ASSERT_TRUE(user().moveDrag(Point{900, 700}));
    executor.runUntilIdle();

    ASSERT_EQ(user().systemDrag().records().size(), 1u) << "handed to the desktop";
    const platform::sim::SystemDragRecord& handed = user().systemDrag().records().front();
    ASSERT_EQ(handed.fileURLs.size(), 1u);
    EXPECT_EQ(std::filesystem::path(handed.fileURLs[0].path()).parent_path() / handed.fileURLs[0].lastPathComponent(),
              folder);
    // This is the mask the program offers, not the copy the desktop answered. With Command held
    // the offer is move instead, as the test with the moved folder shows.
    EXPECT_EQ(handed.allowed, DragOperation::privateOperation) << "no key held";
    EXPECT_EQ(ends, 1);
    // Dragging a folder out of a palette that is not edited removes nothing from it.
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{folder.string(), report.string()}));
}

// Without watching files (no file events, no watch of the folders its icons show) the program
// learns of the move only from the drag that made it.
class PaletteDropsWithoutFileWatchingTest : public PaletteDropsTest {
protected:
    // The base fixture is already constructed here, so the flag takes effect in what is set up
    // after that.
    PaletteDropsWithoutFileWatchingTest() { watchesFiles = false; }
};

// Command held moves the folder where the desktop takes it; every palette that pins the folder,
// not only the one it was dragged from, then looks for it again and finds it gone.
TEST_F(PaletteDropsWithoutFileWatchingTest, AFolderMovedOutOfAPaletteIsLookedForAgainByEveryPaletteThatPinsIt) {
    const PaletteItem dragged = pinned(PaletteItemKind::folder, folder);
    showPalette({dragged, pinned(PaletteItemKind::file, report)});
    // Both palettes pin the same path, each with an item of its own that is looked up by its id.
    const PaletteItem elsewhere = pinned(PaletteItemKind::folder, folder);
    const std::shared_ptr<PaletteModel> other = showSecondPalette({elsewhere});
    ASSERT_NE(other, nullptr);
    draw();
    // Gives an empty optional when the palette has no resolved item with this id. Compared with a
    // status that is simply unequal, so an item not yet resolved passes neither for resolved nor
    // for missing.
    const auto statusOf = [](const PaletteModel& palette, const Uuid& itemID) {
        for (const ResolvedItem& resolved : palette.resolvedItems()) {
            if (resolved.item->id == itemID) {
                return std::optional(resolved.status);
            }
        }
        return std::optional<ResolvedItem::Status>();
    };
    // The folder must have been found once, or the missing status at the end would prove no second
    // look.
    ASSERT_EQ(statusOf(*other, elsewhere.id), ResolvedItem::Status::resolved);

    startDraggingCell(0);
    ASSERT_TRUE(user().surface().isGrabbing()) << "the folder's drag started";
    // Command is set in the simulated keyboard state as well as passed with the move below, so
    // both ways of asking for the keys agree.
    world->input().setModifiers(platform::ModifierFlags{platform::ModifierFlags::command});
    // The test does the desktop's part itself: it renames the folder while the drag is under way,
    // before the desktop's answer says move. With no watching of files, the palettes can learn of
    // it only when the drag ends.
    std::filesystem::rename(folder, folder.parent_path() / "Moved Inbox");
    user().answerSystemDrag({DragOperation::move, Point{900, 700}});
    ASSERT_TRUE(user().moveDrag(Point{900, 700}, platform::ModifierFlags::command));
    executor.runUntilIdle();
    ASSERT_EQ(user().systemDrag().records().size(), 1u) << "handed to the desktop";
    EXPECT_EQ(user().systemDrag().records().front().allowed, DragOperation::move);

    // The wait needs both palettes at once. The two expectations after it are separate, so a
    // failure names the palette that did not look again.
    const auto bothLookedAgain = [&] {
        return statusOf(*other, elsewhere.id) == ResolvedItem::Status::missing &&
               statusOf(*model, dragged.id) == ResolvedItem::Status::missing;
    };
    test_support::runUntil(executor, bothLookedAgain);
    EXPECT_EQ(statusOf(*model, dragged.id), ResolvedItem::Status::missing);
    EXPECT_EQ(statusOf(*other, elsewhere.id), ResolvedItem::Status::missing) << "the other palette is not refreshed";
}

TEST_F(PaletteDropsTest, AnItemDraggedBackIntoItsPaletteMovesToTheGap) {
    const auto [first, second, third] = showThreeItemsEdited();
    startDraggingCell(0);
    ASSERT_TRUE(components().paletteViews().dragSessions().active());
    // Drawn once more with the drag under way, so the gap is taken from the palette as it shows
    // itself during the drag.
    draw();
    const Point gap = afterCentreOf(2);
    ASSERT_TRUE(user().moveDrag(gap));
    ASSERT_TRUE(user().dropDrag(gap));
    executor.runUntilIdle();
    // The first item lands at the end: [first, second, third] becomes [second, third, first]. Here
    // the program recorded the drag itself, from the user's press and move.
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{second.path, third.path, first.path}));
    EXPECT_FALSE(components().paletteViews().dragSessions().active());
}

// Every move of an item to any gap of its palette, and back to where it came from: no move loses or
// duplicates an item, each lands where its gap says, and the move back restores the order.
TEST_F(PaletteDropsTest, MovesWithinAPaletteLoseNothingAndMovingBackRestoresTheOrder) {
    const auto items = showThreeItemsEdited();
    const std::vector<std::string> original = storedPaths();
    for (std::size_t from = 0; from < items.size(); ++from) {
        // Gaps are counted with the dragged item taken out. Two others remain, so 0 to 2 are all
        // there are, and the end of the list is gap 2, not 3.
        for (std::int64_t gap = 0; gap < static_cast<std::int64_t>(items.size()); ++gap) {
            SCOPED_TRACE(testing::Message() << "from " << from << " to gap " << gap);
            std::vector<std::string> expected = original;
            // The same counting gives the expected order: erase first, then insert. Item 0 of [a,
            // b, c] leaves [b, c], and gap 1 makes [b, a, c].
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from));
            expected.insert(expected.begin() + gap, original[from]);
            // Gap equal to from is tried as well. It drops the item where it already is, which has
            // to be accepted and change nothing.
            ASSERT_TRUE(dropItem(items[from], paletteID, model, gap));
            EXPECT_EQ(storedPaths(), expected);
            // The item's old index is also its gap among the others, so dropping at from undoes
            // the move: in [b, a, c], a taken out and put at 0 gives [a, b, c].
            ASSERT_TRUE(dropItem(items[from], paletteID, model, static_cast<std::int64_t>(from)));
            EXPECT_EQ(storedPaths(), original);
        }
    }
}

// A divider moved to every gap of its palette and back: the items keep their order around it, none
// is lost or doubled, and the move back restores the palette.
TEST_F(PaletteDropsTest, DividerMovesLoseNothingAndMovingBackRestoresTheOrder) {
    // A bare divider pins no file, so the orders below are compared by id and not by path.
    PaletteItem divider = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::divider);
    // The divider stands at index 2, between the report and the third file. The move back below
    // relies on that place.
    const std::vector<PaletteItem> items{pinned(PaletteItemKind::folder, folder), pinned(PaletteItemKind::file, report),
                                         divider, pinned(PaletteItemKind::file, makeFile("Third.txt"))};
    showPalette(items);
    components().central.zelmarModel->beginEditingPalette(*model);
    draw();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const auto identities = [&] {
        std::vector<Uuid> shown;
        const std::optional<PaletteConfiguration> palette = controller().store().palette(paletteID);
        for (const PaletteItem& item : palette->items) {
            shown.push_back(item.id);
        }
        return shown;
    };
    // Runs a divider's drop without a pointer: it fills in what the drop code needs from the
    // running application and names the gap outright. The fields must point at the application's
    // own objects, or the drop would not reach the stored palette that identities() reads.
    const auto moveDivider = [&](std::int64_t gap) {
        PaletteDropDelegate drop;
        drop.palette = model;
        drop.appModel = components().central.zelmarModel;
        drop.dropState = components().paletteViews().dropState({paletteID, record});
        drop.metrics = model->layoutMetrics();
        drop.services = {&registry, &components().paletteViews().dragCursor(), components().central.centralItemStore};
        // The drag has to be recorded before the drop and ended after it, as a real session would
        // do. The next round then starts with nothing recorded.
        registry.beginDividerDrag(divider.id, paletteID, record);
        const PaletteDropOutcome outcome = performDividerDrop(drop, divider.id, paletteID, gap);
        registry.end();
        executor.runUntilIdle();
        return outcome.handled;
    };
    const std::vector<Uuid> original = identities();
    std::vector<Uuid> others = original;
    std::erase(others, divider.id);
    // Three items besides the divider make four gaps, 0 to 3, hence the <=.
    for (std::int64_t gap = 0; gap <= static_cast<std::int64_t>(others.size()); ++gap) {
        SCOPED_TRACE(testing::Message() << "to gap " << gap);
        std::vector<Uuid> expected = others;
        // Gap 0 gives the divider first and then folder, report and third file; gap 3 puts it
        // last.
        expected.insert(expected.begin() + gap, divider.id);
        ASSERT_TRUE(moveDivider(gap));
        EXPECT_EQ(identities(), expected);
        // 2 is the divider's original index, so this restores the order from every gap, and also
        // when it never left.
        ASSERT_TRUE(moveDivider(2));
        EXPECT_EQ(identities(), original);
    }
}

// Every item of one palette moved to every gap of another and back: the two palettes together
// always hold each item once, keeping its identity, and the move back restores both orders.
TEST_F(PaletteDropsTest, MovesBetweenPalettesLoseNothingDuplicateNothingAndMovingBackRestoresBoth) {
    const auto items = showThreeItemsEdited();
    const std::shared_ptr<PaletteModel> otherModel = showSecondPalette(
        {pinned(PaletteItemKind::file, makeFile("Fourth.txt")), pinned(PaletteItemKind::file, makeFile("Fifth.txt"))});
    ASSERT_NE(otherModel, nullptr);
    const Uuid first = paletteID;
    const Uuid otherID = otherModel->id();
    // Joins id and path for each item, so an item stored again under a new id would show up as a
    // difference. A palette that is not in the store gives an empty list.
    const auto identities = [&](const Uuid& id) {
        std::vector<std::string> shown;
        const std::optional<PaletteConfiguration> palette = controller().store().palette(id);
        if (!palette) {
            return shown;
        }
        for (const PaletteItem& item : palette->items) {
            shown.push_back(item.id.uuidString() + " " + item.path);
        }
        return shown;
    };
    const std::vector<std::string> originalHere = identities(first);
    const std::vector<std::string> originalThere = identities(otherID);
    for (std::size_t from = 0; from < items.size(); ++from) {
        // The dragged item is not part of this palette, so its two items leave three gaps, the one
        // after the last included. With three items that makes nine moves there and back.
        for (std::int64_t gap = 0; gap <= static_cast<std::int64_t>(originalThere.size()); ++gap) {
            SCOPED_TRACE(testing::Message() << "item " << from << " to gap " << gap);
            ASSERT_TRUE(dropItem(items[from], first, otherModel, gap));
            std::vector<std::string> here = originalHere;
            // Item 1 moved to gap 1 leaves items 0 and 2 here and gives Fourth, item 1, Fifth
            // there. Comparing both lists whole finds an item that is lost, doubled or out of
            // place.
            here.erase(here.begin() + static_cast<std::ptrdiff_t>(from));
            std::vector<std::string> there = originalThere;
            there.insert(there.begin() + gap, originalHere[from]);
            EXPECT_EQ(identities(first), here);
            EXPECT_EQ(identities(otherID), there);
            // The source is now the other palette, where the item is stored after the first move.
            // Its old index is again the gap to return to.
            ASSERT_TRUE(dropItem(items[from], otherID, model, static_cast<std::int64_t>(from)));
            EXPECT_EQ(identities(first), originalHere);
            EXPECT_EQ(identities(otherID), originalThere);
        }
    }
}

// The display an item was dragged from goes away during the drag: the drop onto another palette
// is not taken, and the item stays where it is stored.
TEST_F(PaletteDropsTest, AnItemWhoseDisplayWentAwayDuringItsDragStaysWhereItIs) {
    const auto items = showThreeItemsEdited();
    const std::shared_ptr<PaletteModel> otherModel =
        showSecondPalette({pinned(PaletteItemKind::file, makeFile("Fourth.txt"))});
    ASSERT_NE(otherModel, nullptr);
    const std::vector<std::string> before = storedPaths();
    // The last argument names the display the drag came from, by a new id that belongs to none.
    // That alone makes the drop fail; palette, item and gap are all there.
    EXPECT_FALSE(dropItem(items[1], paletteID, otherModel, 0, Uuid::random()));
    EXPECT_EQ(storedPaths(), before);
    // The other palette still holds its single item, so nothing was copied into it before the
    // refusal.
    EXPECT_EQ(controller().store().palette(otherModel->id())->items.size(), 1u);
}

// A drop of many files takes each one once, in the order dragged. A file deleted while the drag was
// under way is kept as an item too: the palette shows it as missing, as any item whose file went.
TEST_F(PaletteDropsTest, ADropOfAThousandFilesTakesEachOnceInOrderAVanishedOneIncluded) {
    showPalette({pinned(PaletteItemKind::file, report)});
    components().central.zelmarModel->beginEditingPalette(*model);
    draw();
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 1000; ++i) {
        files.push_back(makeFile("Dropped " + std::to_string(i) + ".txt"));
    }
    const std::filesystem::path vanished = makeFile("Vanished.txt");
    std::vector<std::filesystem::path> dragged = files;
    // The file to vanish stands in the middle, between Dropped 499 and Dropped 500. A drop that
    // stopped at it would lose the 500 files behind it.
    dragged.insert(dragged.begin() + 500, vanished);
    EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(afterCentreOf(0), dragged)), DragOperation::copy);
    // Deleted after the hover was answered and before the drop, which is then built from the same
    // paths, one of them now without a file.
    std::filesystem::remove(vanished);
    EXPECT_EQ(finder().dropFromOtherApplication(finderDrag(afterCentreOf(0), dragged)), DragOperation::copy);
    executor.runUntilIdle();
    // The gap is after the report, so the report stays first and the 1001 dragged paths follow in
    // their order, 1002 in all.
    std::vector<std::string> expected{report.string()};
    for (const std::filesystem::path& file : dragged) {
        expected.push_back(file.string());
    }
    EXPECT_EQ(storedPaths(), expected);
}

} // namespace
} // namespace zelmar::app
