/*
 * Runs the tooltip panel controller against the simulated window system. The fixture builds a
 * palette window and the controller on a shared registry, and the tests call show, reposition and
 * hide, then read back the panel's frame, the hosted bubble and the displayed state. Two counters
 * reveal work that leaves no visible trace: the bubble's revision tells whether its content was
 * replaced, and the measurement signposts in the log tell whether a size came from the cache. Y
 * grows upwards in these frames.
 */
#include "palette/window/tooltip/tooltip_panel_controller.h"

#include "palette/window/controller/registered_window_surfaces.h"

#include "platform/sim/system/sim_text_measurement.h"
#include "platform/windows/registered_window.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelmar {
namespace {

constexpr Rect kScreen{0, 0, 1440, 900};
// A cell of a bottom palette, centred at x = 625.
constexpr Rect kItem{600, 0, 50, 60};

// A palette window at the bottom of the display, and its tooltip panel.
class TooltipPanelControllerTest : public platform::sim::SimWorldTest {
protected:
    // The base class goes first because the host it prepares supplies the window registry. The
    // controller is built on the surfaces, so these must exist before it. The palette gets a level
    // and a collection behaviour of its own, so that the first test can see them copied to the
    // tooltip's panel.
    void SetUp() override {
        SimWorldTest::SetUp();
        surfaces = std::make_unique<RegisteredWindowSurfaces>(*host.windowRegistry, measurement);
        tooltips = std::make_unique<TooltipPanelController>(*surfaces);
        palette = std::make_unique<platform::RegisteredWindow>(*host.windowRegistry);
        palette->setFrame(Rect(500, 0, 400, 80));
        palette->setLevel(20);
        palette->setCollectionBehavior(0x11);
        palette->orderFront();
    }

    // Lets go of the controller while the surfaces and the palette window it was used with still
    // exist.
    void TearDown() override { tooltips.reset(); }

    // What the controller needs to know of the palette window: the window itself, the look to
    // adopt and the backing scale 2, which becomes part of the measurement key.
    TooltipPanelController::PaletteWindow window(Appearance appearance = Appearance::darkAqua) const {
        return {*palette, appearance, 2};
    }

    void show(const std::string& title, const Rect& item = kItem, PaletteEdge edge = PaletteEdge::bottom) {
        tooltips->show(title, std::nullopt, edge, window(), item, kScreen);
    }

    // Counts the begin lines alone, so an interval counts once. A show that finds its size in the
    // cache adds nothing.
    std::size_t measurements() const {
        const std::vector<std::string> lines = log.messages("windows");
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("signpost begin \"Tooltip measurement\"");
        }));
    }

    bool isRegistered(platform::WindowNumber number) const {
        const std::vector<platform::WindowNumber> windows = host.windowRegistry->ownWindowsFrontToBack();
        return std::find(windows.begin(), windows.end(), number) != windows.end();
    }

    // Declared first and therefore destroyed last, so the log is captured for the whole life of
    // the members below.
    LogCapture log;
    platform::sim::SimTextMeasurement measurement;
    std::unique_ptr<RegisteredWindowSurfaces> surfaces;
    std::unique_ptr<TooltipPanelController> tooltips;
    std::unique_ptr<platform::RegisteredWindow> palette;
};

TEST_F(TooltipPanelControllerTest, TheFirstShowMakesAClickThroughPanelAboveTheItemInThePaletteWindowsLevelAndLook) {
    show("Notes");
    const platform::OwnWindow* panel = tooltips->panel();
    // The checks below dereference the panel, so the test must stop here without one.
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_EQ(panel->level(), 20);
    EXPECT_EQ(panel->collectionBehavior(), 0x11u);
    // "Notes" measures 69 × 41 at scale 2 with its bottom arrow: centred on the item, its tip 3
    // points above it.
    EXPECT_EQ(panel->frame(), Rect(625 - 34.5, 59, 69, 41));
    ASSERT_NE(tooltips->hosting(), nullptr);
    EXPECT_EQ(tooltips->hosting()->appearance(), Appearance::darkAqua);
    EXPECT_EQ(tooltips->hosting()->bubble(), (TooltipBubble{"Notes", std::nullopt, BubbleArrowEdge::bottom, 0,
                                                            TooltipBubbleSurfaceStyle::visualEffect}));
    EXPECT_EQ(tooltips->displayedMeasurementKey(),
              (TooltipMeasurementKey{"Notes", std::nullopt, BubbleArrowEdge::bottom, Appearance::darkAqua, 2}));
    EXPECT_EQ(tooltips->displayedBubbleSize(), (Size{69, 41}));
    EXPECT_EQ(tooltips->displayedArrowOffset(), 0);
}

TEST_F(TooltipPanelControllerTest, PresentationAndMeasurementAreSignpostIntervalsOnTheWindowsLogger) {
    show("Notes");
    show("Notes");
    std::vector<std::string> lines = log.messages("windows");
    for (std::string& line : lines) {
        // Without the interval ids.
        const std::size_t id = line.find(" id ");
        // An interval with details has a colon after its id, and the text from there on is kept;
        // without a colon everything from the id on is cut. A line with no id at all would make
        // erase throw.
        const std::size_t end = line.find_first_of(':', id);
        line.erase(id, end == std::string::npos ? std::string::npos : end - id);
    }
    const std::string window = "window=" + std::to_string(palette->windowNumber());
    // The measurement lies inside the presentation, and the second show has none because its size
    // is already stored.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "signpost begin \"Tooltip presentation\": " + window,
                         "signpost begin \"Tooltip measurement\"",
                         "signpost end \"Tooltip measurement\"",
                         "signpost end \"Tooltip presentation\"",
                         "signpost begin \"Tooltip presentation\": " + window,
                         "signpost end \"Tooltip presentation\"",
                     }));
}

TEST_F(TooltipPanelControllerTest, TheBubbleIsReplacedOnlyWhenItsContentOrArrowOffsetChanges) {
    show("Notes");
    const std::uint64_t first = tooltips->hosting()->bubbleRevision();
    show("Notes");
    EXPECT_EQ(tooltips->hosting()->bubbleRevision(), first) << "the same title in the same place";

    show("Notes", kItem.offsetBy(-200, 0));
    EXPECT_EQ(tooltips->hosting()->bubbleRevision(), first) << "only the panel moves";
    EXPECT_EQ(tooltips->panel()->frame().midX(), 425);

    // At the display's side the bubble stops and its arrow turns towards the item.
    show("Notes", Rect(0, 0, 20, 60));
    // Centred on x = 10 the bubble would start at 10 − 34.5 = −24.5, so it is held at −4, which
    // puts its 4-point margin outside the display. Its middle is then 30.5. The arrow would need
    // −20.5 to reach the item, but the corners allow (69 − 8) / 2 − 13 − 12.5 = 5, so it stops at
    // −5.
    EXPECT_NE(tooltips->hosting()->bubbleRevision(), first);
    EXPECT_EQ(tooltips->panel()->frame().minX(), -4);
    EXPECT_LT(tooltips->hosting()->bubble().arrowOffset, 0);
    EXPECT_EQ(tooltips->displayedArrowOffset(), tooltips->hosting()->bubble().arrowOffset);

    const std::uint64_t turned = tooltips->hosting()->bubbleRevision();
    tooltips->show("Notes", std::string("Running"), PaletteEdge::bottom, window(), kItem, kScreen);
    EXPECT_NE(tooltips->hosting()->bubbleRevision(), turned);
    EXPECT_EQ(tooltips->hosting()->bubble().subtitle, "Running");
    // Neither the item's place nor the arrow's offset belongs to the key: the four shows of
    // "Notes" share one size, and the subtitle needs a second.
    EXPECT_EQ(measurements(), 2u) << "each content is measured once";
    EXPECT_EQ(tooltips->measurements().sizes.size(), 2u);
}

TEST_F(TooltipPanelControllerTest, TheAppearanceFollowsThePaletteWindowAndIsMeasuredForApart) {
    show("Notes");
    tooltips->show("Notes", std::nullopt, PaletteEdge::bottom, window(Appearance::aqua), kItem, kScreen);
    EXPECT_EQ(tooltips->hosting()->appearance(), Appearance::aqua);
    // The title is unchanged, but the key holds the appearance, so the light look cannot reuse the
    // size stored for the dark one.
    EXPECT_EQ(measurements(), 2u);
}

TEST_F(TooltipPanelControllerTest, BesideASidePaletteTheBubbleHasNoArrow) {
    show("Notes", Rect(0, 400, 60, 50), PaletteEdge::left);
    EXPECT_EQ(tooltips->hosting()->bubble().arrowEdge, std::nullopt);
    // Without the arrow's 7 points the height is 41 − 7 = 34, centred on the item's y = 425. The
    // body stands 5 points beside the item, less the margin: 60 + 5 − 4 = 61.
    EXPECT_EQ(tooltips->panel()->frame(), Rect(61, 425 - 17, 69, 34));
}

TEST_F(TooltipPanelControllerTest, HidingClosesThePanelAndTheNextShowStartsAfresh) {
    show("Notes");
    // The number is kept by value, since the panel cannot be asked once it is closed.
    const platform::WindowNumber number = tooltips->panel()->windowNumber();
    tooltips->hide();
    EXPECT_EQ(tooltips->panel(), nullptr);
    EXPECT_EQ(tooltips->hosting(), nullptr);
    EXPECT_FALSE(isRegistered(number));
    EXPECT_FALSE(tooltips->displayedMeasurementKey());
    EXPECT_FALSE(tooltips->displayedBubbleSize());
    EXPECT_FALSE(tooltips->displayedArrowOffset());
    // Hiding drops the stored sizes too, which is why the same title is measured a second time at
    // the end.
    EXPECT_TRUE(tooltips->measurements().sizes.empty());

    show("Notes");
    ASSERT_NE(tooltips->panel(), nullptr);
    EXPECT_NE(tooltips->panel()->windowNumber(), number);
    EXPECT_TRUE(tooltips->panel()->isVisible());
    EXPECT_EQ(measurements(), 2u);
}

TEST_F(TooltipPanelControllerTest, RepositioningMovesOnlyAVisibleBubbleWhoseArrowSuitsTheEdge) {
    tooltips->reposition(PaletteEdge::bottom, kItem, kScreen);
    EXPECT_EQ(tooltips->panel(), nullptr) << "nothing to move";

    show("Notes");
    const std::uint64_t revision = tooltips->hosting()->bubbleRevision();
    const Rect frame = tooltips->panel()->frame();
    // The bubble on show has a bottom arrow. Moving it for a left palette would need a body
    // without one, so the call leaves it where it is.
    tooltips->reposition(PaletteEdge::left, kItem.offsetBy(100, 0), kScreen);
    EXPECT_EQ(tooltips->panel()->frame(), frame) << "a left palette's bubble would have no arrow";

    tooltips->reposition(PaletteEdge::bottom, kItem.offsetBy(100, 20), kScreen);
    EXPECT_EQ(tooltips->panel()->frame(), frame.offsetBy(100, 20));
    // At the side the bubble stops, but its arrow stays as it is until the next show.
    tooltips->reposition(PaletteEdge::bottom, Rect(0, 0, 20, 60), kScreen);
    EXPECT_EQ(tooltips->panel()->frame(), Rect(-4, 59, 69, 41));
    EXPECT_EQ(tooltips->hosting()->bubbleRevision(), revision);
    EXPECT_EQ(tooltips->hosting()->bubble().arrowOffset, 0);
    // Moving works with the size already on show and measures nothing.
    EXPECT_EQ(measurements(), 1u);
}

} // namespace
} // namespace zelmar
