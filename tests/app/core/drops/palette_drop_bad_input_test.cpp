// Drops that cannot be carried out, through the drag sessions as the composition wires them: each
// is refused, changes nothing stored and leaves no gap, hidden cell or session behind.

#include "support/app/palette_drops_fixture.h"

#include "dragdrop/session/zelmar_pasteboard.h"
#include "platform/sim/apps/world_apps.h"

namespace zelmar::app {
namespace {

using platform::DragOperation;
using Active = DragSessionRegistry::ActiveDrag;

class PaletteDropBadInputTest : public PaletteDropsTest {
protected:
    // A drag of ours, recorded in the registry, whose pasteboard holds `payload` under the
    // palette-item type; a drag from this palette hides its cell here, as its source does.
    platform::ExternalDrag recordedDrag(const Active& active, Point at, const std::string& payload) {
        components().paletteViews().dragSessions().begin(active);
        if (active.sourcePaletteID == paletteID) {
            dropState().beginItemDrag(active.draggedCellID(), *model);
        }
        platform::ExternalDrag drag = finderDrag(at, {});
        platform::PasteboardItem item;
        (void)item.setString(paletteItemPasteboardType, payload);
        drag.items = {item};
        drag.hasInProcessSource = true;
        return drag;
    }
};

// What an item drag is, is told by the registry alone: a damaged pasteboard changes nothing, and a
// drag whose item or source palette cannot be found (gone during the drag) is refused.
TEST_F(PaletteDropBadInputTest, AnItemDragIsKnownByTheRegistryAndOneThatCannotBeFoundIsRefused) {
    const auto [first, second, third] = showThreeItemsEdited();
    const PaletteItem fourth = pinned(PaletteItemKind::file, makeFile("Fourth.txt"));
    const std::shared_ptr<PaletteModel> otherModel = showSecondPalette({fourth});
    ASSERT_NE(otherModel, nullptr);
    const Uuid otherID = otherModel->id();
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const auto item = [&](const Uuid& id, const Uuid& from) {
        return Active{Active::PaletteItem{id}, from, record, PaletteLayoutItemKind::item(), std::nullopt};
    };
    const std::string valid = PaletteItemDragPayload{first.id, paletteID}.json();
    struct Case {
        const char* name;
        Active active;
        std::string payload;
        // The cell the pointer is just past.
        std::size_t after;
        bool deletesTheOtherPalette;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"damaged palette-item data of a recorded drag",
         item(first.id, paletteID),
         "{\"itemID\":",
         1,
         false,
         {second.path, first.path, third.path}},
        {"palette-item data that names another item",
         item(third.id, paletteID),
         valid,
         0,
         false,
         {first.path, third.path, second.path}},
        {"an item this palette does not hold",
         item(Uuid::random(), paletteID),
         valid,
         0,
         false,
         {first.path, second.path, third.path}},
        {"an item another palette does not hold",
         item(Uuid::random(), otherID),
         valid,
         0,
         false,
         {first.path, second.path, third.path}},
        {"an item of a palette deleted during the drag",
         item(fourth.id, otherID),
         valid,
         0,
         true,
         {first.path, second.path, third.path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point gap = afterCentreOf(c.after);
        const platform::ExternalDrag drag = recordedDrag(c.active, gap, c.payload);
        EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::generic) << "a gap opens for our drag";
        if (c.deletesTheOtherPalette) {
            controller().store().setPalettes({*controller().store().palette(paletteID)});
            executor.runUntilIdle();
            draw();
        }
        const bool expectsMove = c.expected != storedPaths();
        EXPECT_EQ(finder().dropFromOtherApplication(drag), expectsMove ? DragOperation::generic : DragOperation::none);
        executor.runUntilIdle();
        EXPECT_EQ(registry.wasHandled(), expectsMove);
        registry.end();
        EXPECT_EQ(storedPaths(), c.expected);
        EXPECT_FALSE(dropState().itemArrivalPresentation()) << "a move within the palette arrives from nowhere";
        expectNoDropLeftOver();
        // The next case starts from the palette as it was.
        PaletteConfiguration palette = *controller().store().palette(paletteID);
        palette.items = {first, second, third};
        controller().store().updatePalette(palette);
        executor.runUntilIdle();
        draw();
    }
}

// An application item of another palette that this palette excludes has no place here: no gap
// opens and the drop is refused; the same item goes into a palette that takes it.
TEST_F(PaletteDropBadInputTest, AnItemOfAnApplicationThisPaletteExcludesFindsNoGap) {
    const auto [first, second, third] = showThreeItemsEdited();
    const platform::sim::AppBundle* notes = world->apps().bundle("com.example.Notes");
    ASSERT_NE(notes, nullptr);
    PaletteItem application = pinned(PaletteItemKind::app, notes->path);
    application.applicationCustomizationIdentifier =
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.Notes");
    const std::shared_ptr<PaletteModel> otherModel = showSecondPalette({application});
    ASSERT_NE(otherModel, nullptr);
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    for (const bool excludes : {true, false}) {
        SCOPED_TRACE(excludes ? "excluded" : "taken");
        PaletteConfiguration palette = *controller().store().palette(paletteID);
        palette.runningApplicationFilterMode =
            excludes ? RunningApplicationFilterMode::exclude : RunningApplicationFilterMode::include;
        palette.excludedRunningApplicationBundleIdentifiers =
            excludes ? std::vector<std::string>{"com.example.notes"} : std::vector<std::string>{};
        controller().store().updatePalette(palette);
        executor.runUntilIdle();
        draw();
        const platform::ExternalDrag drag =
            recordedDrag(Active{Active::PaletteItem{application.id}, otherModel->id(), record,
                                PaletteLayoutItemKind::item(), std::nullopt},
                         afterCentreOf(0), PaletteItemDragPayload{application.id, otherModel->id()}.json());
        const platform::DragOperationMask expected = excludes ? DragOperation::none : DragOperation::generic;
        EXPECT_EQ(finder().dragFromOtherApplication(drag), expected);
        EXPECT_EQ(dropState().gap().has_value(), !excludes);
        EXPECT_EQ(finder().dropFromOtherApplication(drag), expected);
        executor.runUntilIdle();
        registry.end();
        const std::vector<std::string> expectedPaths =
            excludes ? std::vector<std::string>{first.path, second.path, third.path}
                     : std::vector<std::string>{first.path, application.path, second.path, third.path};
        EXPECT_EQ(storedPaths(), expectedPaths);
        dropState().clearItemArrivalPresentation();
        expectNoDropLeftOver();
    }
}

// A folder dragged onto its own item, or onto the item of a folder inside it, is not taken; the
// folder and its contents stay where they are.
TEST_F(PaletteDropBadInputTest, AFolderIsNotDroppedOntoItselfOrIntoItsOwnChild) {
    const std::filesystem::path child = folder / "Child";
    std::filesystem::create_directories(child);
    std::ofstream(folder / "Kept.txt") << "kept";
    showPalette({pinned(PaletteItemKind::folder, folder), pinned(PaletteItemKind::folder, child)});
    for (const std::size_t cell : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(cell == 0 ? "onto itself" : "into its own child");
        const platform::ExternalDrag drag = finderDrag(cellCentre(cell), {folder});
        EXPECT_EQ(finder().dragFromOtherApplication(drag), DragOperation::none);
        EXPECT_FALSE(dropState().targetedItemID());
        EXPECT_EQ(finder().dropFromOtherApplication(drag), DragOperation::none);
        executor.runUntilIdle();
        EXPECT_EQ(world->calls().count("Finder.move"), 0u) << "no move was asked of the Finder";
        EXPECT_TRUE(std::filesystem::exists(folder / "Kept.txt"));
        EXPECT_TRUE(std::filesystem::is_directory(child));
        EXPECT_FALSE(std::filesystem::exists(child / "Inbox"));
        EXPECT_FALSE(dropState().itemArrivalPresentation()) << "nothing arrives";
        expectNoDropLeftOver();
    }
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{folder.string(), child.string()}));
}

} // namespace
} // namespace zelmar::app
