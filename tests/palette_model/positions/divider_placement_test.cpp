/*
 * Checks how a palette model previews and carries out the move of a divider when running
 * applications sit beside it. A preview takes the divider's ID and a gap index and gives the cells
 * that would result, or nothing when the move is impossible; moveDivider takes the same pair with
 * an item store and changes the configuration. The tests compare the presented cells with the
 * configured items, which differ because running applications without an item are cells too. The
 * fixture's ownership_ object supplies the running applications and counts the snapshots taken of
 * them, which shows whether a preview was computed or came from the cache.
 */
#include "palette_model/positions/divider_placement.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "palette_model/palette_model.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

// A R1 R2 | B in edit mode: the running section is the first, R1 and R2 run without pinned items.
class DividerPlacementTest : public PaletteModelTest {
protected:
    // The applications are set running before the model is made, and edit mode comes last, once
    // the items are resolved. Passing false leaves out that last step, and the same palette then
    // gives no divider previews.
    std::shared_ptr<PaletteModel> makeDividedPalette(bool editing = true) {
        PaletteConfiguration palette =
            makePalette({pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider),
                         pinnedItem(3, PaletteItemKind::folder, "B")});
        // The divider separates the sections, so section 1 puts R1 and R2 between A and the
        // divider, giving A R1 R2 | B from three items.
        palette.runningApplicationSection = 1;
        runApplications(2);
        auto model = makeResolvedModel(palette);
        if (editing) {
            model->setEditingMode(EditingMode::plain());
        }
        return model;
    }
    const Uuid dividerID = uuidNumber(2);
};

TEST_F(DividerPlacementTest, TheSameRequestIsComputedOnceUntilTheOwnershipRevisionMoves) {
    auto model = makeDividedPalette();
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R2", "|", "B"}));
    const int before = ownership_->snapshots;

    const auto first = model->dividerPlacementPreview(dividerID, 1);
    ASSERT_TRUE(first);
    // Computing a placement takes at least one snapshot, while a cached answer takes none. The
    // count therefore tells the two apart even though both return equal previews.
    const int computed = ownership_->snapshots;
    EXPECT_GT(computed, before);
    EXPECT_EQ(model->dividerPlacementPreview(dividerID, 1), first);
    EXPECT_EQ(ownership_->snapshots, computed);

    // Just the revision moves and the applications stay the same, so the new computation gives an
    // equal preview. The snapshot count is what proves that the cached one was not reused.
    ++ownership_->revisionValue;
    EXPECT_EQ(model->dividerPlacementPreview(dividerID, 1), first);
    EXPECT_GT(ownership_->snapshots, computed);
}

TEST_F(DividerPlacementTest, AssigningTheConfigurationOrTheResolvedItemsEmptiesTheCache) {
    auto model = makeDividedPalette();
    // Both assignments hand the model the value it already has, so the cache is emptied by the
    // assignment itself and not by a difference in the value.
    const std::function<void(PaletteModel&)> assignments[] = {
        [](PaletteModel& palette) { palette.setConfiguration(palette.configuration()); },
        [](PaletteModel& palette) { palette.setResolvedItems(palette.resolvedItems()); },
    };
    for (const auto& assign : assignments) {
        // Fills the cache. Without the assignment that follows, the second request with the same
        // arguments would take no snapshot.
        ASSERT_TRUE(model->dividerPlacementPreview(dividerID, 1));
        assign(*model);
        const int before = ownership_->snapshots;
        ASSERT_TRUE(model->dividerPlacementPreview(dividerID, 1));
        EXPECT_GT(ownership_->snapshots, before);
    }
}

TEST_F(DividerPlacementTest, MovesThatCannotBeMadeHaveNoPlacement) {
    LogCapture logs;
    auto model = makeDividedPalette();
    // Without the divider four cells remain, A R1 R2 B, so the gaps run from 0 to 4 and 5 is the
    // first index past the end. The last two cases use the valid index 1, so that the ID alone
    // causes the refusal.
    const struct {
        const char* name;
        Uuid divider;
        std::int64_t index;
    } cases[] = {
        {"past the end", dividerID, 5},      {"far past the end", dividerID, 1'000'000},
        {"before the start", dividerID, -1}, {"not a divider", uuidNumber(1), 1},
        {"unknown item", uuidNumber(99), 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(model->dividerPlacementPreview(test.divider, test.index));
        // Asked twice so that a repeated request is also seen to have no placement.
        EXPECT_FALSE(model->dividerPlacementPreview(test.divider, test.index));
        RecordingItemStore itemStore;
        // Cleared after the previews, so the single message counted below comes from moveDivider.
        logs.clear();
        EXPECT_FALSE(model->moveDivider(test.divider, test.index, itemStore));
        ASSERT_EQ(logs.messages("items").size(), 1U);
        EXPECT_EQ(logs.messages("items")[0], "Could not move divider " + test.divider.uuidString() +
                                                 " to presentation index " + std::to_string(test.index) +
                                                 " in palette " + model->id().uuidString() +
                                                 " while preserving its indicated order and runtime groups");
    }
    EXPECT_EQ(model->configuration().items.size(), 3U);

    // Index 1 has a placement in edit mode, so the mode is the sole reason for the empty result
    // here.
    auto browsing = makeDividedPalette(false);
    EXPECT_FALSE(browsing->dividerPlacementPreview(dividerID, 1));
}

TEST_F(DividerPlacementTest, ADividerBetweenTwoRunningApplicationsPinsTheOneCutOff) {
    auto model = makeDividedPalette();
    RecordingItemStore itemStore;
    std::vector<std::size_t> itemsWhenCancelled;
    // Runs inside moveDivider, at the moment the store is told to cancel. A size of 3 shows that
    // the new item list has not been assigned yet at that point.
    itemStore.onCancelResolution = [&] { itemsWhenCancelled.push_back(model->configuration().items.size()); };

    // Without the divider the cells are A R1 R2 B; gap 2 cuts R2 off the running section.
    const auto preview = model->dividerPlacementPreview(dividerID, 2);
    ASSERT_TRUE(preview);
    EXPECT_EQ(names(preview->items), (Names{"A", "run:R1", "|", "run:R2", "B"}));
    // R2 needs an item of its own once it leaves the running section. R1 stays before the divider
    // and is not converted.
    ASSERT_EQ(preview->applicationConversions.size(), 1U);

    ASSERT_TRUE(model->moveDivider(dividerID, 2, itemStore));
    EXPECT_EQ(itemStore.cancelledPalettes, std::vector<Uuid>{model->id()});
    EXPECT_EQ(itemsWhenCancelled, std::vector<std::size_t>{3}) << "a pass over the old items ends before the new";

    const auto& items = model->configuration().items;
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[1].id, dividerID);
    // The stored order is A, divider, R2, B. R1 remains a cell without an item, so the indexes of
    // items and cells differ: R2 is item 2 but cell 3.
    EXPECT_EQ(items[2].kind, PaletteItemKind::app);
    EXPECT_EQ(model->configuration().runningApplicationSection, 1);
    // R2 is now named by its item, without the "run:" prefix, yet its cell must still count as a
    // running application.
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "|", "R2", "B"}));
    EXPECT_TRUE(model->presentationItems()[3].isRunningApplication());
    // The new item is held by the running R2 itself, element 1 of the applications, so the item
    // and the process are tied together from the start.
    EXPECT_EQ(ownership_->itemHolders.at(items[2].id),
              RunningApplicationLifetime::of(ownership_->runningApplications[1]));
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_EQ(storedPalette()->items.size(), 4U);
}

TEST_F(DividerPlacementTest, AnApplicationTheItemStoreCannotMakeFailsTheWholeMove) {
    LogCapture logs;
    auto model = makeDividedPalette();
    RecordingItemStore itemStore;
    itemStore.failsToMakeItems = true;
    // Read before the move: cell 2 is R2, the application that gap 2 cuts off and that the store
    // will be unable to turn into an item.
    const std::string cutOff = model->presentationItems()[2].diagnosticDescription();

    EXPECT_FALSE(model->moveDivider(dividerID, 2, itemStore));

    const std::string divider = dividerID.uuidString();
    const std::string palette = model->id().uuidString();
    // The order matters: the cause is logged first, then the refusal of the whole move that
    // follows from it.
    EXPECT_EQ(logs.messages("items"),
              (std::vector<std::string>{"Could not persist application " + cutOff + " while moving divider " + divider +
                                            " to index 2 in palette " + palette,
                                        "Could not move divider " + divider + " to presentation index 2 in palette " +
                                            palette + " while preserving its indicated order and runtime groups"}));
    EXPECT_TRUE(itemStore.cancelledPalettes.empty()) << "a move that fails leaves the resolution alone";
    EXPECT_EQ(model->configuration().items.size(), 3U);
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R2", "|", "B"}));
}

TEST_F(DividerPlacementTest, ADividerDraggedInAnItemPreviewShowsItsPlacement) {
    auto model = makeDividedPalette();
    // An item drag needs the start before the intent. Gap 2 is the one that cuts off R2, so the
    // drag has to accept a placement that involves a conversion.
    model->startPaletteItemApplicationPositionPreview(CellID::paletteItem(dividerID));
    model->updateApplicationPositionPreviewIntent(2, false, 0, std::nullopt);

    EXPECT_TRUE(model->endPaletteItemApplicationPositionPreview(true));
}

} // namespace
} // namespace zelmar
