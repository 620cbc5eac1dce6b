// The item strip inside a palette's root view: the tasks that start item transitions, open and
// close drop gaps and grow dropped items, and the cells it lays out in model mode.

#include "palette/item_views/strip/palette_item_strip_view.h"

#include "layout/geometry/metrics/transition_cell_layout.h"
#include "layout/geometry/presentation/strip_cell_frames.h"

#include "support/palette/palette_view_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using test_support::pinnedItem;
using test_support::uuidNumber;
using GapPresentation = PaletteDropState::GapPresentation;

// makeView() has to run before addFolder() or any use of view_, since both pointers start out
// null. The last two tests build a strip of their own instead and leave view_ empty, so there
// nothing refreshes or presents the strip unless the test does it.
class PaletteItemStripViewTest : public test_support::PaletteViewTest {
protected:
    PaletteItem folder(int number) { return pinnedItem(number, PaletteItemKind::folder, "F" + std::to_string(number)); }

    // A palette of two folders, drawn once.
    void makeView(TransitionStartHandlers transitions = {}) {
        model_ = makeViewModel(makePalette({folder(1), folder(2)}));
        placeWindow(*model_, Point{400, 60}, 96);
        PaletteRootViewInputs inputs;
        inputs.model = model_;
        inputs.dropState = dropState_;
        inputs.presentation = presentation_;
        inputs.transitions = std::move(transitions);
        view_ = std::make_unique<PaletteRootView>(services(), std::move(inputs));
        view_->setEnvironment(environment_);
        render(*view_);
    }

    // A third folder arrives: the model holds its transition until it is started.
    std::uint64_t addFolder() {
        // The configuration is edited as a copy and handed back whole; the sections are clamped
        // after the item count changes and before the model sees it.
        PaletteConfiguration palette = model_->configuration();
        palette.items.push_back(folder(3));
        palette.clampSectionsToItems();
        model_->setConfiguration(palette);
        // The resolved list covers all items, the old ones too, because it replaces the model's
        // list rather than adding to it.
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : palette.items) {
            resolved.push_back(test_support::resolvedItem(item));
        }
        model_->setResolvedItems(std::move(resolved));
        const auto& pending = model_->itemTransitions().presentation();
        // An EXPECT, since a GoogleTest ASSERT can't be used in a function that returns a value.
        // Execution therefore goes on after a failure, and the next line has to guard against a
        // missing transition itself.
        EXPECT_TRUE(pending && !pending->hasStarted);
        return pending ? pending->generation : 0;
    }

    // A gap at index 1. The scales tell its direction: 0 to 1 is opening, 1 to 0 is closing. The
    // generation tells one presentation from the next.
    static GapPresentation gap(std::uint64_t generation, double scale, double targetScale) {
        return {generation, GapState{1, 1, PaletteLayoutItemKind::item()}, scale, targetScale};
    }

    // Declared before the view, so the view is destroyed first and the fixture's hold on the model
    // outlasts it.
    std::shared_ptr<PaletteModel> model_;
    std::unique_ptr<PaletteRootView> view_;
};

TEST_F(PaletteItemStripViewTest, WithoutAnOwnerTheStripStartsAnArrivalItselfAndCompletesItAfterItsAnimation) {
    // No handler for transition requests is given, which is what makes the strip its own starter.
    makeView();
    const std::uint64_t generation = addFolder();
    // Long enough for the strip's task to start the transition, short enough that its animation is
    // still running.
    advance(0.05);
    const auto& started = model_->itemTransitions().presentation();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->generation, generation);
    EXPECT_TRUE(started->hasStarted);
    EXPECT_EQ(model_->itemTransitions().itemTransitionAnimationStep(), 1U);
    advance(1.0);
    EXPECT_FALSE(model_->itemTransitions().presentation()) << "completed once its ease-in-out was over";
}

TEST_F(PaletteItemStripViewTest, WithAnOwnerTheStripOnlyAsksOnceAndNeverStartsOrCompletesIt) {
    std::vector<std::uint64_t> asked;
    TransitionStartHandlers transitions;
    transitions.requestItemTransition = [&asked](std::uint64_t generation) { asked.push_back(generation); };
    makeView(std::move(transitions));
    const std::uint64_t generation = addFolder();
    // The same second in which the strip without an owner finishes its transition; here it must
    // still be waiting.
    advance(1.0);
    // Comparing the whole list checks both that there was one request and that it named the right
    // generation.
    EXPECT_EQ(asked, std::vector<std::uint64_t>{generation});
    ASSERT_TRUE(model_->itemTransitions().presentation());
    EXPECT_FALSE(model_->itemTransitions().presentation()->hasStarted);

    // Once the owner started it, the request asks for nothing: a changed artwork asks again for no one.
    model_->startItemTransition(generation, {});
    icons_->invalidateAllIcons();
    advance(0.1);
    EXPECT_EQ(asked.size(), 1U);
}

TEST_F(PaletteItemStripViewTest, EachShownCellKeepsOneLaunchAnimationAndACellThatLeavesLosesIt) {
    makeView();
    const PaletteItemStripView& strip = view_->strip();
    const PalettePresentationItemID first = PalettePresentationItemID::paletteItem(uuidNumber(1));
    const PalettePresentationItemID second = PalettePresentationItemID::paletteItem(uuidNumber(2));
    // Kept only to compare identity at the end: the same address means the animation was carried
    // over, not made again.
    const PaletteLaunchingIcon* kept = strip.launchingIcon(first);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(strip.launchingIcon(second), nullptr);

    PaletteConfiguration palette = model_->configuration();
    palette.items.pop_back();
    palette.clampSectionsToItems();
    model_->setConfiguration(palette);
    model_->setResolvedItems({test_support::resolvedItem(palette.items.front())});
    // Leaves time for the removal's own transition to end, as the leaving cell may be shown until
    // then.
    advance(1.0);
    render(*view_);
    EXPECT_EQ(strip.launchingIcon(second), nullptr) << "the removed folder's animation went with it";
    EXPECT_EQ(strip.launchingIcon(first), kept) << "a refresh keeps the animation of a cell that stays";
}

TEST_F(PaletteItemStripViewTest, AClosingGapGoesOnceItsSpringHasSettledAndAnOpenOneStaysOpen) {
    makeView();
    dropState_->setGapPresentation(gap(1, 0, 1));
    advance(1.0);
    ASSERT_TRUE(dropState_->gapPresentation());
    // The stored scale has moved from 0 to its target 1, and the presentation remains, because
    // only a gap that closes is cleared.
    EXPECT_EQ(*dropState_->gapPresentation(), gap(1, 1, 1));

    dropState_->setGapPresentation(gap(2, 1, 0));
    advance(0.1);
    ASSERT_TRUE(dropState_->gapPresentation()) << "the closing gap stays while its spring runs";
    // The state holds the target as soon as the spring starts, so a scale of 0 doesn't mean that
    // the closing is over. Only the end of the spring removes the presentation.
    EXPECT_EQ(dropState_->gapPresentation()->scale, 0);
    advance(2.0);
    EXPECT_FALSE(dropState_->gapPresentation());
}

TEST_F(PaletteItemStripViewTest, AGapMovedBeforeTheSpringSettledIsNotClearedByTheOldCompletion) {
    makeView();
    dropState_->setGapPresentation(gap(1, 1, 0));
    advance(0.1);
    // The drop side moves the closing gap: a new generation, its own spring just begun.
    GapPresentation moved = gap(2, 1, 0);
    // Index 0 instead of 1, with a new generation; the completion of generation 1 must find that
    // it no longer matches and do nothing.
    moved.gap.index = 0;
    dropState_->setGapPresentation(moved);
    advance(0.1);
    ASSERT_TRUE(dropState_->gapPresentation()) << "the interrupted spring's end leaves the new gap alone";
    EXPECT_EQ(dropState_->gapPresentation()->generation, 2U);
    advance(2.0);
    EXPECT_FALSE(dropState_->gapPresentation());
}

TEST_F(PaletteItemStripViewTest, DroppedIconsGrowToFullSizeAndASecondDropKeepsItsOwnArrival) {
    makeView();
    const std::set<Uuid> first{uuidNumber(1)};
    // The icons of the dropped items start at 0.2 of their size. As with a gap, the stored scale
    // jumps to its target of 1.0 while the growth is still being drawn.
    dropState_->setItemArrivalPresentation(1, first, 0.2);
    advance(0.1);
    ASSERT_TRUE(dropState_->itemArrivalPresentation());
    EXPECT_EQ(dropState_->itemArrivalPresentation()->iconScale, 1.0);

    const std::set<Uuid> second{uuidNumber(2)};
    // Arrives while the first growth is running, so that growth ends with generation 2 in place
    // and must leave it there.
    dropState_->setItemArrivalPresentation(2, second, 0.2);
    advance(0.1);
    ASSERT_TRUE(dropState_->itemArrivalPresentation()) << "the first growth's end leaves the second drop alone";
    EXPECT_EQ(dropState_->itemArrivalPresentation()->generation, 2U);
    advance(1.0);
    EXPECT_FALSE(dropState_->itemArrivalPresentation());
}

TEST_F(PaletteItemStripViewTest, InModelModeAShorterTransitionLayoutSitsAtItsAlignmentAlongTheEdge) {
    PaletteConfiguration palette = makePalette({folder(1), folder(2)});
    // On the left edge the strip runs vertically, so the offset expected below is a height and the
    // width stays 0.
    palette.edge = PaletteEdge::left;
    model_ = makeViewModel(palette);
    TransitionStartHandlers transitions;
    // An owner that takes the request and does nothing, so the transition stays pending and the
    // strip doesn't start it.
    transitions.requestItemTransition = [](std::uint64_t) {};
    PaletteItemStripHandlers handlers;
    handlers.transitions = std::move(transitions);
    PaletteItemStripView strip(model_, dropState_, services().items, PaletteItemActions{}, std::move(handlers),
                               nullptr);
    // Added before the refresh, so that the strip's cells and layout scales already include the
    // transition.
    addFolder();
    strip.refresh(ui::Transaction{}, ui::EnvironmentValues{});

    auto geometry = std::make_shared<PaletteItemStripGeometry>();
    geometry->metrics = model_->layoutMetrics();
    const double scaled = scaledContentLength(geometry->metrics, strip.cells().layoutScales,
                                              stripLayoutItemKinds(strip.cells().items, geometry->metrics));
    // Rendering 40 points more than the scaled cells need leaves room to align them. With an
    // alignment of 0.25 the offset is (1 - 0.25) * 40 = 30.
    geometry->renderedContentLength = scaled + 40;
    geometry->transitionLengthAlignment = 0.25;
    PaletteItemStripFrame frame;
    frame.geometry = geometry;
    frame.iconRenderingSize = geometry->metrics.iconSize;
    strip.present(frame);
    EXPECT_EQ(strip.cells().transitionOffset, (Size{0, 30})) << "(1 - 0.25) of 40 points down";
    ASSERT_EQ(strip.cells().hitRects.size(), strip.cells().baseRects.size());
    // Only the hit rectangles carry the offset; the base rectangles stay where the layout put
    // them.
    EXPECT_EQ(strip.cells().hitRects[0].minY(), strip.cells().baseRects[0].minY() + 30);

    // A drop gap, or presented values, leave the cells where the layout puts them.
    dropState_->setGapPresentation(gap(1, 0, 1));
    // The refresh lets the strip take in the gap. The frame presented next is the same one, so the
    // gap alone accounts for the offset going to 0.
    strip.refresh(ui::Transaction{}, ui::EnvironmentValues{});
    strip.present(frame);
    EXPECT_EQ(strip.cells().transitionOffset, (Size{0, 0}));
}

TEST_F(PaletteItemStripViewTest, TheArtworkStackFollowsTheMetricsOfEachPresentedGeometry) {
    model_ = makeViewModel(makePalette({folder(1), folder(2)}));
    PaletteItemStripView strip(model_, dropState_, services().items, PaletteItemActions{}, PaletteItemStripHandlers{},
                               nullptr);
    strip.refresh(ui::Transaction{}, ui::EnvironmentValues{});
    const PaletteMetrics base = model_->layoutMetrics();
    struct Case {
        const char* name;
        std::function<void(PaletteMetrics&)> change;
    };
    // The cases run on one strip in this order, and each starts again from the base metrics. The
    // last repeats the first, so a stack size left over from a larger case would be noticed.
    const Case cases[] = {
        {"as laid out", [](PaletteMetrics&) {}},
        {"larger icons", [](PaletteMetrics& metrics) { metrics.iconSize += 16; }},
        {"names shown", [](PaletteMetrics& metrics) { metrics.showNames = true; }},
        {"another scale", [](PaletteMetrics& metrics) { metrics.setRuntimeScale(0.5); }},
        {"more cells",
         [](PaletteMetrics& metrics) {
             // Five kinds although the strip has two items: the size must come from the presented
             // metrics, not from the strip's own item count.
             metrics.layoutItemKinds = std::vector<PaletteLayoutItemKind>(5, PaletteLayoutItemKind::item());
         }},
        {"as laid out again", [](PaletteMetrics&) {}},
    };
    for (const Case& c : cases) {
        // A new geometry object for each case, as a strip may hold on to the one it was given;
        // changing that one in place would be a different test.
        auto geometry = std::make_shared<PaletteItemStripGeometry>();
        geometry->metrics = base;
        c.change(geometry->metrics);
        PaletteItemStripFrame frame;
        frame.geometry = geometry;
        frame.iconRenderingSize = geometry->metrics.iconSize;
        strip.present(frame);
        EXPECT_EQ(strip.artworkRecords().stackSize, artworkStackSize(geometry->metrics)) << c.name;
        // Another frame of the same geometry keeps it, and a refresh in between too.
        frame.contentOriginInScreen = Point{10, 20};
        // The same geometry with another screen origin, which must not disturb the stack size.
        strip.present(frame);
        strip.refresh(ui::Transaction{}, ui::EnvironmentValues{});
        EXPECT_EQ(strip.artworkRecords().stackSize, artworkStackSize(geometry->metrics)) << c.name;
    }
}

} // namespace
} // namespace zelmar
