// Frames laid out one after another through the layout cache and reported through one
// PaletteFrameReports publish, frame by frame, what laying out and reporting each frame afresh
// publishes: the layout itself, the click targets in the margins, the geometry report and the drop
// destination's placement.

#include "palette/root_view/reports/palette_frame_reports.h"

#include "palette/root_view/layout/palette_rendered_layout_cache.h"
#include "palette/root_view/layout/palette_root_frame.h"

#include "foundation/async/executors/manual_executor.h"
#include "layout/geometry/presentation/presentation_fitting.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Runs a list of frames through one long-lived layout cache and one long-lived set of reports, and
// checks each frame against a layout and reports built from nothing. Whatever is kept between
// frames must therefore never show in the output. Published bundles the reports with the two
// objects they publish into, Frame holds the inputs, and report feeds both sides in the same way.
// The order of the frames is part of the test, because each one starts from what the earlier ones
// left behind.
PaletteMetrics metrics(std::int64_t count) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = 48;
    inputs.iconPadding = 6;
    inputs.margin = 8;
    return PaletteMetrics(inputs);
}

// Compares field by field, so that a failure names the field that differs; of the gapped layout
// only the cell scales are compared.
void expectSameLayout(const PaletteRenderedLayout& kept, const PaletteRenderedLayout& afresh) {
    EXPECT_EQ(kept.metrics, afresh.metrics);
    EXPECT_EQ(kept.windowSize, afresh.windowSize);
    EXPECT_EQ(kept.bodyFrame, afresh.bodyFrame);
    EXPECT_EQ(kept.bandFrame, afresh.bandFrame);
    EXPECT_EQ(kept.itemContentFrame, afresh.itemContentFrame);
    EXPECT_EQ(kept.logicalContentOrigin, afresh.logicalContentOrigin);
    EXPECT_EQ(kept.contentOrigin, afresh.contentOrigin);
    EXPECT_EQ(kept.contentOriginInScreen, afresh.contentOriginInScreen);
    EXPECT_EQ(kept.cells, afresh.cells);
    EXPECT_EQ(kept.magnification, afresh.magnification);
    EXPECT_EQ(kept.gappedLayout.cellScales, afresh.gappedLayout.cellScales);
}

// The size check guards the indexing below. As an ASSERT inside a helper it leaves only this
// function, and the calling test goes on with its other comparisons.
void expectSameMargins(const ClickableMarginView& kept, const ClickableMarginView& afresh) {
    EXPECT_EQ(kept.frame(), afresh.frame());
    ASSERT_EQ(kept.targets().size(), afresh.targets().size());
    for (std::size_t i = 0; i < kept.targets().size(); ++i) {
        const ClickableMarginView::Target& a = kept.targets()[i];
        const ClickableMarginView::Target& b = afresh.targets()[i];
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.hit, b.hit);
        EXPECT_EQ(a.enabled, b.enabled);
    }
}

class PaletteFrameReportsTest : public ::testing::Test {
protected:
    // The reports are built from the two pointers above them, so the members must stay in this
    // order: C++ initialises them as declared, whatever the initialiser list says.
    struct Published {
        std::shared_ptr<PaletteWindowFramePresentation> presentation;
        std::shared_ptr<PaletteDropDestination> dropDestination;
        PaletteFrameReports reports;

        explicit Published(Executor& executor)
            : presentation(PaletteWindowFramePresentation::create(executor)),
              dropDestination(std::make_shared<PaletteDropDestination>(nullptr, [] { return std::nullopt; })),
              reports(presentation, dropDestination) {
            // Each instance starts from the same published frame, so a difference between the kept
            // and the fresh one can come only from the reports made afterwards.
            presentation->publishTargetFrame(Rect(0, 0, 1000, 400), Rect(300, 20, 400, 80), std::nullopt);
        }
    };

    // One frame's inputs: what the view would have refreshed and where the pointer is.
    struct Frame {
        const char* name;
        // Rises when the items, their values or editing change, but not for the pointer, the
        // envelope or the context. It stays 3 while the envelope narrows and the alignment
        // changes, so the cache can learn of those only from the other arguments.
        std::uint64_t inputsRevision;
        std::vector<PalettePresentationItem> items;
        PaletteAnimationValues values;
        std::optional<Point> pointer;
        double progress;
        Rect envelope;
        PaletteRenderedLayoutContext context;
        bool editing;
    };

    // Gives the values of a settled palette: the size is worked out with every scale at 1.0 and
    // then centred on the given point. A size of 200 by 64 around (500, 60) would give the
    // rectangle (400, 28, 200, 64).
    static PaletteAnimationValues atRest(const std::vector<PalettePresentationItem>& items, Point centre) {
        const PaletteMetrics m = metrics(static_cast<std::int64_t>(items.size()));
        const std::vector<PaletteLayoutItemKind> kinds = m.effectiveLayoutItemKinds();
        const Size size = animatedPresentationSize(m, std::vector<double>(kinds.size(), 1.0), kinds, 0);
        return targetAnimationValues(
            items, m, Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height),
            std::nullopt, std::nullopt, 0, std::nullopt);
    }

    // Derives the strip's state and cells from the layout passed in, so a stale layout also shows
    // up in the reports. Between the kept and the fresh call only the reports, layout, revision
    // and viewport differ.
    void report(PaletteFrameReports& reports, const PaletteRenderedLayout& layout, std::uint64_t revision,
                const Frame& frame, std::optional<std::uint64_t> viewport) {
        PaletteItemStripState state;
        state.displayedItems = frame.items;
        if (frame.editing) {
            state.editingMode = EditingMode::plain();
        }
        // The strip hit-tests the magnified cells.
        PaletteItemStripCells cells;
        cells.items = frame.items;
        cells.baseRects = layout.cells;
        cells.hitRects = layout.cells;
        // Stops at the shorter of the two lists; a cell without a magnified item keeps its plain
        // rectangle from layout.cells as its hit area.
        for (std::size_t i = 0; i < cells.hitRects.size() && i < layout.magnification.items.size(); ++i) {
            cells.hitRects[i] = layout.magnification.items[i].hitCell;
        }
        // The strip's origin is the view's origin moved by the content's: a logical content origin
        // of (5, 4) would put the strip at (25, 34).
        const Point origin{20, 30};
        const Point stripOrigin{origin.x + layout.logicalContentOrigin.x, origin.y + layout.logicalContentOrigin.y};
        reports.report({layout, revision, frame.values.center, frame.progress, origin, stripOrigin, frame.items, state,
                        cells, viewport});
    }

    // Belongs to the fixture, so it outlives each Published in the test body, whose presentation
    // is created with it.
    ManualExecutor executor_;
};

TEST_F(PaletteFrameReportsTest, FramesLaidOutAndReportedFromWhatIsKeptPublishWhatEachFrameAfreshPublishes) {
    const std::vector<PalettePresentationItem> four = test_support::applicationCells(4);
    const std::vector<PalettePresentationItem> five = test_support::applicationCells(5);
    const PaletteAnimationValues fourAtRest = atRest(four, Point{500, 60});
    const PaletteAnimationValues fiveAtRest = atRest(five, Point{500, 60});
    // Item frames are kept from frame to frame, in maps that keep their order: other items of the
    // same number where both maps held the items before, and an item twice.
    std::vector<PalettePresentationItem> otherFive = test_support::applicationCells(6);
    // Dropping the first of six leaves five items, so the count alone cannot tell this list from
    // the one before it.
    otherFive.erase(otherFive.begin());
    const PaletteAnimationValues otherFiveAtRest = atRest(otherFive, Point{500, 60});
    // Five cells but four distinct items: five[0] stands at positions 0 and 2, so anything kept
    // per item has fewer entries than there are cells.
    const std::vector<PalettePresentationItem> twice{five[0], five[1], five[0], five[2], five[3]};
    const PaletteAnimationValues twiceAtRest = atRest(twice, Point{500, 60});
    // A divider, which has no tooltip region, where an application was.
    const std::vector<PalettePresentationItem> divided{
        five[0], test_support::itemCell(test_support::pinnedItem(9, PaletteItemKind::divider, "")), five[2], five[3],
        five[4]};
    const PaletteAnimationValues dividedAtRest = atRest(divided, Point{500, 60});
    const Rect envelope(0, 0, 1000, 400);
    PaletteRenderedLayoutContext context;
    context.hasWindowPresentation = true;
    context.drawingScreenFrame = Rect(0, 0, 1000, 800);
    PaletteRenderedLayoutContext toTheLeft = context;
    toTheLeft.contentLengthAlignment = 0;
    // Narrower by 200 on each side but still centred on x = 500, like the wide envelope and the
    // palette at rest.
    const Rect narrow(200, 0, 600, 400);

    // A new frame can go anywhere in the list only if its neighbours still make sense: "the items
    // before again" depends on the frame with the repeated item coming just before it. The inputs
    // revision must rise whenever items, values or editing differ from the previous entry.
    const std::vector<Frame> frames{
        {"at rest", 1, four, fourAtRest, std::nullopt, 0, envelope, context, false},
        {"the pointer enters", 1, four, fourAtRest, Point{450, 40}, 1, envelope, context, false},
        {"the same frame again", 1, four, fourAtRest, Point{450, 40}, 1, envelope, context, false},
        {"the pointer moves", 1, four, fourAtRest, Point{470, 40}, 1, envelope, context, false},
        {"editing starts", 2, four, fourAtRest, Point{470, 40}, 1, envelope, context, true},
        {"an item arrives", 3, five, fiveAtRest, Point{470, 40}, 1, envelope, context, true},
        {"the envelope narrows", 3, five, fiveAtRest, Point{470, 40}, 1, narrow, context, true},
        {"the content aligns to the left", 3, five, fiveAtRest, Point{470, 40}, 1, narrow, toTheLeft, true},
        {"the pointer leaves", 3, five, fiveAtRest, std::nullopt, 0, narrow, toTheLeft, true},
        {"the pointer returns", 3, five, fiveAtRest, Point{470, 40}, 1, narrow, toTheLeft, true},
        {"the pointer moves on", 3, five, fiveAtRest, Point{480, 40}, 1, narrow, toTheLeft, true},
        {"the pointer moves further", 3, five, fiveAtRest, Point{490, 40}, 1, narrow, toTheLeft, true},
        {"as many other items", 4, otherFive, otherFiveAtRest, Point{470, 40}, 1, narrow, toTheLeft, true},
        {"an item twice", 5, twice, twiceAtRest, Point{470, 40}, 1, narrow, toTheLeft, true},
        {"the pointer moves over the item shown twice", 5, twice, twiceAtRest, Point{430, 40}, 1, narrow, toTheLeft,
         true},
        {"the items before again", 6, five, fiveAtRest, Point{430, 40}, 1, narrow, toTheLeft, true},
        {"an item twice among the items before", 7, twice, twiceAtRest, Point{430, 40}, 1, narrow, toTheLeft, true},
        {"the items before once more", 8, five, fiveAtRest, Point{430, 40}, 1, narrow, toTheLeft, true},
        {"an item leaves", 9, four, fourAtRest, Point{430, 40}, 1, narrow, toTheLeft, true},
        {"the pointer moves after an item left", 9, four, fourAtRest, Point{460, 40}, 1, narrow, toTheLeft, true},
        {"a divider in the place of an application", 10, divided, dividedAtRest, Point{430, 40}, 1, narrow, toTheLeft,
         true},
        {"the divider at rest", 10, divided, dividedAtRest, std::nullopt, 0, narrow, toTheLeft, true},
    };
    // These three live across the whole loop; layOut works on the same layout object each time, so
    // it meets the previous frame's contents there.
    PaletteRenderedLayoutCache cache;
    PaletteRenderedLayout layout;
    Published kept(executor_);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        // The count includes repeats, so the list with an item twice gets metrics for five cells.
        const PaletteMetrics base = metrics(static_cast<std::int64_t>(frame.items.size()));
        cache.layOut(layout, frame.inputsRevision, frame.values, base, frame.items, frame.pointer, frame.envelope,
                     frame.progress, frame.context);
        const PaletteRenderedLayout afreshLayout = renderedLayout(frame.values, base, frame.items, frame.pointer,
                                                                  frame.envelope, frame.progress, frame.context);
        expectSameLayout(layout, afreshLayout);

        // The cache's revision is read after layOut, so that it belongs to the layout reported
        // with it.
        report(kept.reports, layout, cache.revision(), frame, kept.presentation->revision());
        // A new instance for every frame has no earlier report to build on, which makes it the
        // reference; the revision 0 passed to it has nothing before it to be compared with.
        Published afresh(executor_);
        report(afresh.reports, afreshLayout, 0, frame, afresh.presentation->revision());
        expectSameMargins(kept.reports.margins(), afresh.reports.margins());
        EXPECT_EQ(kept.presentation->presentedGeometry(), afresh.presentation->presentedGeometry());
        // Checked before the placement is dereferenced; a failure here ends the test, and the
        // remaining frames do not run.
        ASSERT_TRUE(kept.dropDestination->placement());
        EXPECT_EQ(kept.dropDestination->placement()->frame, afresh.dropDestination->placement()->frame);
        EXPECT_EQ(kept.dropDestination->placement()->metrics, afresh.dropDestination->placement()->metrics);
    }
    // Two empty target lists would compare equal in every frame, so this makes sure that after the
    // last frame there was something to compare.
    EXPECT_FALSE(kept.reports.margins().targets().empty()) << "the margins took clicks";
}

} // namespace
} // namespace zelmar
