/*
 * Drives PaletteDropState against palette models and checks the two places its results show up:
 * the state's own gap and presentation, and the transient layout kinds it leaves in the model's
 * dragGap. Calls such as beginItemDrag, updateGap, applyMeaning and finishDrop go in, and the
 * tests stand in for the views by writing a partial scale back through setGapPresentation. A run
 * of the gap's animation is known by its generation, which a move keeps and a change of direction
 * replaces. The shared registry says what is being dragged, so it has to be set before a meaning
 * is turned into a gap.
 */
#include "dragdrop/state/palette_drop_state.h"

#include "support/palette/palette_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::pinnedItem;
using Kind = PaletteLayoutItemKind;
using ID = PalettePresentationItemID;

class PaletteDropStateTest : public test_support::PaletteModelTest {
protected:
    std::shared_ptr<PaletteModel> threeItems() { return makeResolvedModel(makePalette({a, b, c})); }
    // Returns a reference, so absent kinds need an object that outlives the call, hence the
    // static. Absent and empty kinds look alike through this helper; tests that must tell them
    // apart ask the optional itself.
    const std::vector<Kind>& transientKinds(const PaletteModel& model) {
        static const std::vector<Kind> none;
        const auto& kinds = model.dragGap().transientLayoutItemKinds();
        return kinds ? *kinds : none;
    }

    const PaletteItem a = pinnedItem(1, PaletteItemKind::app, "A");
    const PaletteItem b = pinnedItem(2, PaletteItemKind::folder, "B");
    const PaletteItem c = pinnedItem(3, PaletteItemKind::file, "C");
    // Declared before the state that is given its address: members are built in this order and
    // destroyed in reverse, so the registry outlives the state.
    DragSessionRegistry registry;
    PaletteDropState drop{&registry};
};

TEST_F(PaletteDropStateTest, DraggingACellOpensItsSlotAtOnceAndLaysTheOthersOutAroundIt) {
    const auto model = threeItems();
    drop.beginItemDrag(ID::paletteItem(c.id), *model);
    EXPECT_EQ(drop.hiddenItemID(), ID::paletteItem(c.id));
    // The dragged item c sits at index 2, so its own place becomes a gap of length 1 starting
    // there.
    EXPECT_EQ(drop.gap(), (GapState{2, 1, Kind::item()}));
    ASSERT_TRUE(drop.gapPresentation());
    // Scale and target are both 1 from the start, so there is nothing to animate: the cell's space
    // was already open when it was picked up.
    EXPECT_EQ(drop.gapPresentation()->scale, 1);
    EXPECT_EQ(drop.gapPresentation()->targetScale, 1);
    // Hiding c leaves two cells, and the gap adds one entry, which keeps the layout at three.
    EXPECT_EQ(transientKinds(*model), (std::vector<Kind>{Kind::item(), Kind::item(), Kind::item()}));

    PaletteDropState other{&registry};
    // The random ID matches no cell of the model. The item still counts as hidden, but there is no
    // index at which a gap could open.
    other.beginItemDrag(ID::paletteItem(Uuid::random()), *model);
    EXPECT_TRUE(other.hiddenItemID());
    EXPECT_FALSE(other.gap()) << "a cell this palette does not display opens no gap";
}

TEST_F(PaletteDropStateTest, TheGapOpensMovesAndClosesUnderGenerationsAsTheViewsExpect) {
    const auto model = threeItems();
    drop.beginSession({});
    drop.updateGap(GapState{1, 1, Kind::item()}, *model);
    const auto opening = *drop.gapPresentation();
    // Unlike the gap of a dragged cell, one opened by an update starts closed and grows from 0 to
    // 1.
    EXPECT_EQ(opening.scale, 0);
    EXPECT_EQ(opening.targetScale, 1);

    // An equal gap changes nothing; a moved one keeps the run and counts a movement step.
    drop.updateGap(GapState{1, 1, Kind::item()}, *model);
    EXPECT_EQ(drop.gapMovementStep(), 0u);
    drop.updateGap(GapState{2, 1, Kind::item()}, *model);
    EXPECT_EQ(drop.gapMovementStep(), 1u);
    EXPECT_EQ(drop.gapPresentation()->generation, opening.generation);

    // The views complete the opening run: scale set to its target.
    auto open = *drop.gapPresentation();
    // A value strictly between 0 and 1 lets the reopening below be told from a fresh start at 0
    // and from a fully open gap at 1.
    open.scale = 0.4;
    drop.setGapPresentation(open);
    // Closing clears gap() at once, while the presentation stays behind with target 0 so that the
    // views have something to shrink.
    drop.closeGap(*model);
    const auto collapsing = *drop.gapPresentation();
    EXPECT_FALSE(drop.gap());
    EXPECT_EQ(collapsing.targetScale, 0);
    EXPECT_NE(collapsing.generation, opening.generation);
    drop.closeGap(*model);
    EXPECT_EQ(drop.gapPresentation()->generation, collapsing.generation) << "a collapsing gap takes no new run";

    drop.updateGap(GapState{2, 1, Kind::item()}, *model);
    EXPECT_EQ(drop.gapPresentation()->scale, 0.4) << "a gap that reopens starts from the scale the views show";
    EXPECT_EQ(drop.gapPresentation()->targetScale, 1);
    EXPECT_NE(drop.gapPresentation()->generation, collapsing.generation);
}

TEST_F(PaletteDropStateTest, FinishingADropCollapsesTheUnfilledRestFromTheScaleItShowsAndPresentsTheArrival) {
    // Every case drops into a gap of three slots starting at index 1. With 2 inserted, slots 1 and
    // 2 are filled, so the rest starts at 1 + 2 = 3 with length 3 - 2 = 1. With 1 inserted, it
    // starts at 2 with length 2. Inserting 3, or more than the gap holds, leaves no rest.
    struct Case {
        std::int64_t inserted;
        double shownScale;
        std::optional<PaletteDropState::GapPresentation> remainder;
    };
    const Case cases[] = {
        {2, 1, PaletteDropState::GapPresentation{0, GapState{3, 1, Kind::item()}, 1, 0}},
        {1, 0.5, PaletteDropState::GapPresentation{0, GapState{2, 2, Kind::item()}, 0.5, 0}},
        {3, 1, std::nullopt},
        {4, 1, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.inserted);
        const auto model = threeItems();
        PaletteDropState state{&registry};
        state.beginSession({Url::fileURL("/x")});
        state.updateGap(GapState{1, 3, Kind::item()}, *model);
        // Writes the scale the views would have reached when the drop lands; the collapse must
        // begin from it, such as 0.5, and not jump to 1 first.
        auto shown = *state.gapPresentation();
        shown.scale = test.shownScale;
        state.setGapPresentation(shown);
        state.finishDrop(test.inserted, {a.id}, *model);

        EXPECT_FALSE(state.isDropSessionActive());
        EXPECT_FALSE(state.gap());
        if (test.remainder) {
            ASSERT_TRUE(state.gapPresentation());
            auto expected = *test.remainder;
            // Copies the generation from the state, so the comparison covers gap, scale and target
            // without fixing how generations are numbered.
            expected.generation = state.gapPresentation()->generation;
            EXPECT_EQ(*state.gapPresentation(), expected);
        } else {
            EXPECT_FALSE(state.gapPresentation());
            // With no rest to collapse, the model has to be back in its plain layout as well: no
            // transient kinds and no extra cells counted.
            EXPECT_FALSE(model->dragGap().transientLayoutItemKinds());
            EXPECT_EQ(model->dragGap().transientCellDelta(), 0);
        }
        // The arrival is presented for the given IDs whether or not a rest is still collapsing,
        // and its icons start at scale 0.
        ASSERT_TRUE(state.itemArrivalPresentation());
        EXPECT_EQ(state.itemArrivalPresentation()->itemIDs, std::set<Uuid>{a.id});
        EXPECT_EQ(state.itemArrivalPresentation()->iconScale, 0);
    }
}

TEST_F(PaletteDropStateTest, SessionCachesLastOneSessionAndKeepTheFirstOfferedFiles) {
    const Url first = Url::fileURL("/a"), second = Url::fileURL("/b"), third = Url::fileURL("/c");
    EXPECT_TRUE(drop.sessionFileURLs({first}).empty()) << "outside a session";
    EXPECT_FALSE(drop.requestMount(a.id));
    drop.beginSession({});
    // The session began without files, so the first offer made inside it fills the cache. The
    // later offer of the third file then gets the cached pair back.
    EXPECT_EQ(drop.sessionFileURLs({first, second}), (std::vector<Url>{first, second}));
    EXPECT_EQ(drop.sessionFileURLs({third}), (std::vector<Url>{first, second}));
    EXPECT_TRUE(drop.requestMount(a.id));
    // A mount is granted once per item and session, so the repeated request is refused.
    EXPECT_FALSE(drop.requestMount(a.id));
    drop.cacheDefaultOperation(ItemDropOperation::move, ID::paletteItem(b.id));
    EXPECT_EQ(drop.cachedDefaultOperation(ID::paletteItem(b.id)), ItemDropOperation::move);

    drop.endSession();
    EXPECT_FALSE(drop.cachedDefaultOperation(ID::paletteItem(b.id)));
    drop.beginSession({});
    EXPECT_EQ(drop.sessionFileURLs({third}), std::vector<Url>{third});
    EXPECT_TRUE(drop.requestMount(a.id)) << "a new session may mount again";
}

TEST_F(PaletteDropStateTest, ATargetIsHighlightedOnlyOutsideAnEditMode) {
    const auto model = threeItems();
    drop.beginSession({});
    drop.applyMeaning(DropMeaning::targetItem(ID::paletteItem(b.id)), *model, std::nullopt);
    EXPECT_EQ(drop.targetedItemID(), ID::paletteItem(b.id));
    model->setEditingMode(EditingMode::plain());
    // The same meaning applied in an edit mode does more than skip the highlight: it clears the
    // one set before.
    drop.applyMeaning(DropMeaning::targetItem(ID::paletteItem(b.id)), *model, std::nullopt);
    EXPECT_FALSE(drop.targetedItemID());
}

TEST_F(PaletteDropStateTest, AnInsertionShapesItsGapByTheDrag) {
    struct Case {
        const char* name;
        std::optional<DragSessionRegistry::ActiveDrag> drag;
        Kind expected;
    };
    const Case cases[] = {
        {"files from another application", std::nullopt, Kind::item()},
        {"a divider",
         DragSessionRegistry::ActiveDrag{DragSessionRegistry::ActiveDrag::Divider{Uuid::random()},
                                         testing::uuidNumber(1), std::nullopt, Kind::item(), std::nullopt},
         Kind::divider()},
        {"a spacer from another palette",
         DragSessionRegistry::ActiveDrag{DragSessionRegistry::ActiveDrag::PaletteItem{Uuid::random()}, Uuid::random(),
                                         std::nullopt, Kind::spacer(PaletteSpacerKind::small), std::string("Spacer")},
         Kind::spacer(PaletteSpacerKind::small)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto model = threeItems();
        // The registry is shared by all cases, so a case without a drag ends whatever an earlier
        // one began, and the table can be reordered freely.
        if (test.drag) {
            registry.begin(*test.drag);
        } else {
            registry.end();
        }
        PaletteDropState state{&registry};
        state.beginSession({});
        // The meaning carries two numbers and no kind, so the kind of the gap has to come from the
        // active drag, with a plain item when there is none. A spacer keeps its size as well.
        state.applyMeaning(DropMeaning::insert(1, 1), *model, std::nullopt);
        ASSERT_TRUE(state.gap());
        EXPECT_EQ(state.gap()->layoutItemKind, test.expected);
    }
}

TEST_F(PaletteDropStateTest, AnEmptyPalettesGapIsLeftToItsPlaceholder) {
    const auto model = makeResolvedModel(makePalette({}));
    drop.beginSession({});
    // With no cells to lay out around the gap, the model gets no transient kinds at all, not a
    // list holding just the gap.
    drop.updateGap(GapState{0, 1, Kind::item()}, *model);
    EXPECT_FALSE(model->dragGap().transientLayoutItemKinds());
}

} // namespace
} // namespace zelmar
