#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "palette/coordination/placement/resolved_placement.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

// Two displays with four palettes on three edges; then a third display, a new resolution and a
// palette dragged to another edge. After each step every window stands at the frame its palette's
// placement gives on its display, and each change of the displays cost exactly one layout pass.
class CoordinatorScenarioTest : public PaletteWindowCoordinatorTest {
protected:
    static DisplaySnapshot third() {
        return snapshot("5C1A7E20-6A1B-4E44-8A52-3E4E5E9A7C11", "Side Display", 3, Rect(2560, 0, 1920, 1080));
    }

    // The frame of a palette alone on its edge at its stored placement for the display's
    // resolution (else its relative placement).
    Rect placedFrame(const PaletteInstanceID& instance) const {
        const auto palette = model->paletteModel(instance.paletteID, instance.displayRecordID);
        const DisplaySnapshot screen = directory->attachedDisplay(instance.displayRecordID)->snapshot;
        const PaletteMetrics metrics = palette->computeMetrics();
        const PaletteConfiguration& configuration = palette->configuration();
        const double span = edgeLength(screen, configuration.edge);
        const auto stored = configuration.placements.find(resolutionKey(screen));
        const PalettePlacement placement =
            stored != configuration.placements.end()
                ? stored->second
                : configuration.relativePlacement->resolvedPlacement(metrics.contentLength(), span);
        const double offset = resolveAnchoredOffset(placement.anchor, placement.reference, placement.offset, span,
                                                    EdgeCornerExclusions::none(), metrics);
        return PaletteFrameSolution::solve(configuration.edge, metrics, screen, offset).windowFrame;
    }

    void expectEveryWindowAtItsPlacement(std::size_t windows) {
        ASSERT_EQ(coordinator->controllers().size(), windows);
        for (const auto& [instance, controller] : coordinator->controllers()) {
            SCOPED_TRACE(instance.paletteID.uuidString() + " on " + instance.displayRecordID.uuidString());
            ASSERT_TRUE(controller->currentSolution().has_value());
            EXPECT_EQ(controller->currentSolution()->windowFrame, placedFrame(instance));
            EXPECT_EQ(controller->panel().presentedFrame(), placedFrame(instance));
            EXPECT_TRUE(controller->panel().window().isVisible());
        }
    }

    // Runs `change` and then the main executor; answers how many layout passes it caused.
    template <typename Change> std::uint64_t passesOf(Change change) {
        const std::uint64_t before = coordinator->layoutPassCount();
        change();
        executor.runUntilIdle();
        return coordinator->layoutPassCount() - before;
    }
};

TEST_F(CoordinatorScenarioTest, WindowsFollowNewDisplaysNewResolutionsAndAWholePaletteDrag) {
    const Uuid left = recordOf(1);
    const Uuid right = recordOf(2);
    PaletteConfiguration everywhere = spacerPalette(3, right, PaletteEdge::bottom, 6);
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    // Palettes 1 and 3 share the bottom edge of the left display: one at its corner, one centred.
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom, 5, PaletteAnchor::cornerMin),
                        spacerPalette(2, left, PaletteEdge::left, 3), everywhere,
                        spacerPalette(4, right, PaletteEdge::top, 4)});
    startCoordinator();
    // Palette 3 shows on both displays.
    expectEveryWindowAtItsPlacement(5);

    EXPECT_EQ(passesOf([&] { attach({builtIn(), studio(), third()}); }), 1U);
    expectEveryWindowAtItsPlacement(6);
    const Uuid side = recordOf(3);
    EXPECT_NE(window(uuidNumber(3), side), nullptr);

    DisplaySnapshot smaller = studio();
    smaller.frame = Rect(0, 0, 1920, 1080);
    smaller.visibleFrame = Rect(0, 60, 1920, 995);
    DisplaySnapshot moved = third();
    moved.frame.origin.x = 1920;
    moved.visibleFrame.origin.x = 1920;
    EXPECT_EQ(passesOf([&] { attach({builtIn(), smaller, moved}); }), 1U);
    expectEveryWindowAtItsPlacement(6);

    // Palette 4 is dragged from the top edge of the studio display to its right edge.
    PaletteWindowController* dragged = window(uuidNumber(4), right);
    ASSERT_NE(dragged, nullptr);
    const Rect start = dragged->panel().presentedFrame();
    const Point press{start.midX(), start.midY()};
    {
        // The drag's events wait in the queue for its tracking loop.
        const platform::EventLoop::TrackingScope tracking = host.eventLoop->enterEventTracking();
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseDragged, Point(1500, 900), 2), false);
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseDragged, Point(1900, 540), 3), false);
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseUp, Point(1900, 540), 4), false);
        // One pass when the palette reaches the new edge, one when it is released there.
        EXPECT_EQ(passesOf([&] {
                      coordinator->beginPaletteDrag(*dragged, mouse(platform::EventType::leftMouseDown, press, 1));
                  }),
                  2U);
    }
    EXPECT_EQ(passesOf([] {}), 0U) << "storing the new placement moves nothing again";

    EXPECT_EQ(store->palette(uuidNumber(4))->resolvedForDisplay(right).edge, PaletteEdge::right);
    EXPECT_EQ(model->paletteModel(uuidNumber(4), right)->configuration().edge, PaletteEdge::right);
    EXPECT_FALSE(coordinator->draggingInstanceID().has_value());
    expectEveryWindowAtItsPlacement(6);
    // The grabbed middle stays under the pointer along the new edge.
    const Rect frame = *frameOf(uuidNumber(4), right);
    EXPECT_NEAR(frame.midY(), 540, 1.5);
    EXPECT_EQ(frame.maxX(), smaller.frame.maxX());
}

} // namespace
} // namespace zelmar::test_support
