/*
 * Drives the Dock mask through its life on a simulated desktop: preparing two panels, one under
 * and one over the Dock, then moving, hiding and failing. The fixture owns the filters and the
 * mask that points at them. Each show runs as a coroutine on the fixture's executor, so a test
 * decides how far a preparation gets by running one job or all of them. The ending comes back in a
 * shared record, while the simulated window list tells whether the panels are up. Sampling
 * rectangles and palette levels are checked as plain calculations.
 */
#include "dock/mask/dock_mask.h"

#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/sim_core_animation_filters.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_windows.h"

#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// How a spawned show ended. Success is done without cancelled or error, since done is set after
// those two endings as well.
struct Outcome {
    bool done = false;
    bool cancelled = false;
    std::optional<Error> error;
};

// Both parameters are taken by value so that the coroutine frame owns them and they stay alive
// across a suspension, after the caller has returned. Cancellation is caught apart from errors
// because the tests tell the two apart. An exception of another type is not recorded here and
// leaves done false.
Task<void> capture(Task<void> task, std::shared_ptr<Outcome> outcome) {
    try {
        co_await std::move(task);
    } catch (const CancellationError&) {
        outcome->cancelled = true;
    } catch (const Error& error) {
        outcome->error = error;
    }
    outcome->done = true;
}

class DockMaskTest : public platform::sim::SimWorldTest {
public:
    void SetUp() override {
        // The base set-up has to come first, as the filters and the mask are built from the host.
        SimWorldTest::SetUp();
        filters = std::make_unique<PrivateCAFilter>(*host.coreAnimationFilters);
        mask = makeMask();
    }

    // A new Mac, for a table of cases that each change it.
    void startOver() {
        // The mask holds raw pointers to the filters and to services of the host, so it has to go
        // before either of them is replaced.
        mask.reset();
        filters.reset();
        createWorld(platform::sim::defaultScenario());
        filters = std::make_unique<PrivateCAFilter>(*host.coreAnimationFilters);
        mask = makeMask();
    }

    // The facilities are raw pointers, so the host and the filters must outlive the mask returned.
    // Its two levels are derived from the level the window server reports for the Dock. A test
    // that wants to hold a preparation midway passes its own wait.
    std::shared_ptr<ZelmarVekDockMask> makeMask(ZelmarVekDockMask::WaitForMaterials wait = {}) {
        const std::int32_t dock = host.windowServer->dockWindowLevel();
        return std::make_shared<ZelmarVekDockMask>(
            ZelmarVekDockMask::Facilities{host.windowRegistry.get(), host.coreAnimationFilters.get(), filters.get()},
            executor, ZelmarVekDockMask::sourceLevel(dock), ZelmarVekDockMask::receiverLevel(dock), std::move(wait));
    }

    // Spawns the show without running the executor: a test has to run it before it reads the
    // record, which the coroutine and the caller share.
    std::shared_ptr<Outcome> show(Rect frame, PaletteEdge edge = PaletteEdge::bottom) {
        auto outcome = std::make_shared<Outcome>();
        spawn(executor, capture(mask->show(edge, frame, display), outcome));
        return outcome;
    }

    platform::sim::SimCoreAnimationFilters& simFilters() {
        // The cast is to a reference, so a host with another implementation throws std::bad_cast
        // here.
        return dynamic_cast<platform::sim::SimCoreAnimationFilters&>(*host.coreAnimationFilters);
    }

    // Our windows at the mask's two levels that are on screen.
    int panelsOnScreen() {
        int count = 0;
        for (const auto& window : world->windows().list()) {
            // Alpha is not looked at, so the panels of a mask still preparing at alpha 0 are
            // counted too: 2 does not yet mean that the mask is visible.
            if (window.owner == world->windows().ownPid() && window.onScreen &&
                (window.level == mask->sourceLevel() || window.level == mask->receiverLevel())) {
                ++count;
            }
        }
        return count;
    }

    const Rect display{0, 0, 1440, 900};
    // Declared before the mask and therefore destroyed after it, because the mask keeps a raw
    // pointer to these filters.
    std::unique_ptr<PrivateCAFilter> filters;
    std::shared_ptr<ZelmarVekDockMask> mask;
};

TEST_F(DockMaskTest, SamplingExtendsAwayFromTheDockEdge) {
    struct Case {
        PaletteEdge edge;
        Rect frame;
        Rect sample;
    } const cases[] = {
        {PaletteEdge::bottom, {0, 0, 1000, 70}, {0, 0, 1000, 198}},
        {PaletteEdge::top, {0, 830, 1000, 70}, {0, 702, 1000, 198}},
        {PaletteEdge::left, {0, 100, 70, 600}, {0, 100, 198, 600}},
        {PaletteEdge::right, {1370, 100, 70, 600}, {1242, 100, 198, 600}},
    };
    for (const Case& c : cases) {
        // The sample is the frame grown by 128 points on the side facing away from the edge. At
        // the bottom a height of 70 becomes 198 with the origin unchanged. At the top the origin
        // moves down as well, 830 − 128 = 702, so that the upper side stays at 900.
        EXPECT_EQ(ZelmarVekDockMask::samplingRect(c.edge, c.frame), c.sample) << static_cast<int>(c.edge);
    }
}

TEST_F(DockMaskTest, PreparesTwoPanelsAroundTheDockLevelAndGroupsTheirBackdrops) {
    LogCapture log;
    const auto outcome = show({0, 0, 1000, 70});
    executor.runUntilIdle();
    ASSERT_TRUE(outcome->done);
    // The message is evaluated only if the assertion fails, that is when there is an error to
    // read.
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_TRUE(mask->isPrepared());
    EXPECT_FALSE(mask->hasPendingGeometry());
    // Levels 19 and 21 leave a single level, 20, between the panels for the Dock.
    EXPECT_EQ(mask->source()->window().level(), 19);
    EXPECT_EQ(mask->receiver()->window().level(), 21);
    for (const ZelmarVekDockMask::Panel* panel : {mask->source(), mask->receiver()}) {
        // Both windows cover the whole sample, 70 + 128 = 198 high, and not just the Dock's
        // rectangle; the receiver's clip cuts its content back to 70.
        EXPECT_EQ(panel->window().frame(), Rect(0, 0, 1000, 198));
        EXPECT_EQ(panel->window().alphaValue(), 1);
        EXPECT_TRUE(panel->window().ignoresMouseEvents());
        EXPECT_EQ(panel->window().collectionBehavior(), 0x40219U);
        const auto& backdrop = panel->material()->sublayers().front();
        EXPECT_EQ(backdrop->className(), "CABackdropLayer");
        // The shared name is what joins the two backdrops into one group, so both must carry
        // exactly the mask's own.
        EXPECT_EQ(std::get<std::string>(*backdrop->value("groupName")), mask->groupName());
        ASSERT_EQ(backdrop->filters().size(), 1U);
        EXPECT_EQ(backdrop->filters().front()->type(), "colorMatrix");
        EXPECT_EQ(std::get<double>(*panel->material()->sublayers().back()->value("opacity")), 0.0);
    }
    // Only the receiver is clipped, to the Dock's own rectangle.
    EXPECT_EQ(mask->receiver()->contentLayer()->mask(), mask->receiver()->contentClip());
    EXPECT_EQ(mask->receiver()->contentClip()->frame(), Rect(0, 0, 1000, 70));
    EXPECT_EQ(mask->source()->contentLayer()->mask(), nullptr);
    EXPECT_EQ(mask->groupName().rfind("ZelmarVek.DockMask.", 0), 0U);
    // Two masks alive at once need different names, or their backdrops would fall into one group.
    EXPECT_NE(mask->groupName(), makeMask()->groupName());
    EXPECT_TRUE(test_support::logContains(
        log, "Dock mask prepared with matching window canvases and identity filter enabled=false: frame=(0.0, 0.0, "
             "1000.0, 70.0), sample=(0.0, 0.0, 1000.0, 198.0)"));
    EXPECT_EQ(panelsOnScreen(), 2);
}

// The simulated screen composites the panels as a Mac does: where the receiver shows the group's
// backdrop, the Dock between the two panels is not seen; a mask still preparing (at alpha 0),
// moved or hidden conceals accordingly.
TEST_F(DockMaskTest, ThePreparedMaskConcealsTheDockOnTheSimulatedScreenWhereItShowsTheBackdrop) {
    const auto concealed = [this] {
        // Takes a new scene at each call, so the answer is that of the moment. A missing Dock also
        // gives an empty list, which would pass for nothing concealed, hence the expectation on
        // the Dock itself.
        const platform::sim::DesktopScene scene = platform::sim::desktopScene(*world);
        EXPECT_TRUE(scene.displays.front().dock.has_value());
        return scene.displays.front().dock ? scene.displays.front().dock->concealed : std::vector<Rect>{};
    };
    const Rect dock = world->dock().placement()->layout.frame;
    const Rect frame(0, 0, 1440, dock.maxY() + 64);
    const auto outcome = show(frame);
    // One job puts the panels up but does not finish the preparation.
    executor.runOne();
    EXPECT_EQ(panelsOnScreen(), 2);
    EXPECT_TRUE(concealed().empty()) << "a mask still preparing shows nothing yet";
    executor.runUntilIdle();
    ASSERT_TRUE(outcome->done && !outcome->error);
    EXPECT_EQ(concealed(), std::vector<Rect>{frame});
    const Rect moved(0, 0, 1440, frame.height() + 20);
    show(moved);
    executor.runUntilIdle();
    EXPECT_EQ(concealed(), std::vector<Rect>{moved});
    mask->hide();
    EXPECT_TRUE(concealed().empty());
}

TEST_F(DockMaskTest, InvalidFramesFailAndShowNothing) {
    LogCapture log;
    const double infinity = std::numeric_limits<double>::infinity();
    // A zero width, the null rectangle, an infinite width and a frame off the display, 2000 being
    // beyond both 1440 and 900. The error is the same for all four; the log is where the missed
    // display is mentioned.
    for (const Rect frame : {Rect(0, 0, 0, 70), Rect::null(), Rect(0, 0, infinity, 70), Rect(2000, 2000, 100, 70)}) {
        const auto outcome = show(frame);
        executor.runUntilIdle();
        ASSERT_TRUE(outcome->error) << frame.description();
        EXPECT_EQ(outcome->error->description, "The Dock mask is unavailable. The mask rectangle is invalid.");
    }
    EXPECT_TRUE(test_support::logContains(log, "Dock mask sampling rectangle does not intersect its display"));
    EXPECT_EQ(panelsOnScreen(), 0);
    EXPECT_FALSE(mask->isPrepared());
}

TEST_F(DockMaskTest, AnUnchangedShowTouchesNothingAndAMovedOneLeavesGeometryPending) {
    show({0, 0, 1000, 70});
    executor.runUntilIdle();
    const auto same = show({0, 0, 1000, 70});
    executor.runUntilIdle();
    EXPECT_TRUE(same->done);
    EXPECT_FALSE(mask->hasPendingGeometry());

    const auto moved = show({100, 0, 800, 60});
    executor.runUntilIdle();
    EXPECT_TRUE(moved->done);
    EXPECT_FALSE(moved->error);
    EXPECT_TRUE(mask->hasPendingGeometry());
    // The prepared panels are moved in place. Their windows take the new sample, 60 + 128 = 188
    // high, while visibleFrame keeps the 60 that was asked for.
    EXPECT_EQ(mask->receiver()->window().frame(), Rect(100, 0, 800, 188));
    EXPECT_EQ(mask->visibleFrame(), Rect(100, 0, 800, 60));
    // Moving a prepared mask never animates.
    EXPECT_EQ(mask->receiver()->contentClip()->implicitAnimationCount(), 0U);
    mask->flushPendingGeometry();
    EXPECT_FALSE(mask->hasPendingGeometry());
}

TEST_F(DockMaskTest, HideDuringPreparationCancelsItAndLeavesTheMaskHidden) {
    LogCapture log;
    const auto outcome = show({0, 0, 1000, 70});
    executor.runOne();
    EXPECT_EQ(panelsOnScreen(), 2);
    // The panels are up and the show is suspended at this point. It ends with a cancellation once
    // the executor runs again, and the log reports that with the same words as a failure.
    mask->hide();
    executor.runUntilIdle();
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_TRUE(test_support::logContains(log, "Configuring Dock mask failed:"));
    EXPECT_FALSE(mask->isPrepared());
    EXPECT_EQ(panelsOnScreen(), 0);
}

TEST_F(DockMaskTest, PrepareUpdateAndHideMoveTheMaskBetweenItsStates) {
    // turn runs a single job and so can stop inside a preparation, while settle runs until nothing
    // is left to do. showSame is the same call as show.
    enum class Op { show, showSame, showMoved, showInvalid, turn, settle, flush, hide };
    struct State {
        bool prepared;
        bool pendingGeometry;
        int panels;
        std::optional<Rect> visible;
    };
    const Rect frame(0, 0, 1000, 70);
    const Rect moved(100, 0, 800, 60);
    struct Case {
        const char* what;
        std::vector<Op> ops;
        State expected;
    } const cases[] = {
        {"created", {}, {false, false, 0, std::nullopt}},
        {"preparing", {Op::show, Op::turn}, {false, false, 2, frame}},
        {"prepared", {Op::show, Op::settle}, {true, false, 2, frame}},
        {"the same frame again", {Op::show, Op::settle, Op::showSame, Op::settle}, {true, false, 2, frame}},
        {"moved", {Op::show, Op::settle, Op::showMoved, Op::settle}, {true, true, 2, moved}},
        {"moved and flushed", {Op::show, Op::settle, Op::showMoved, Op::settle, Op::flush}, {true, false, 2, moved}},
        {"an invalid frame changes nothing",
         {Op::show, Op::settle, Op::showInvalid, Op::settle},
         {true, false, 2, frame}},
        {"hidden while preparing", {Op::show, Op::turn, Op::hide, Op::settle}, {false, false, 0, std::nullopt}},
        {"hidden when moved",
         {Op::show, Op::settle, Op::showMoved, Op::settle, Op::hide},
         {false, false, 0, std::nullopt}},
        {"prepared again after a hide",
         {Op::show, Op::settle, Op::hide, Op::showMoved, Op::settle},
         {true, false, 2, moved}},
    };
    for (const Case& c : cases) {
        // A new world and mask for each row make the expected state depend on that row's
        // operations alone.
        startOver();
        for (const Op op : c.ops) {
            switch (op) {
            case Op::show:
            case Op::showSame:
                show(frame);
                break;
            case Op::showMoved:
                show(moved);
                break;
            case Op::showInvalid:
                show(Rect(0, 0, 0, 70));
                break;
            case Op::turn:
                executor.runOne();
                break;
            case Op::settle:
                executor.runUntilIdle();
                break;
            case Op::flush:
                mask->flushPendingGeometry();
                break;
            case Op::hide:
                mask->hide();
                break;
            }
        }
        EXPECT_EQ(mask->isPrepared(), c.expected.prepared) << c.what;
        // Geometry becomes pending when a prepared mask is moved, not merely because the frame is
        // new: after a hide the moved frame is prepared afresh, and nothing is pending.
        EXPECT_EQ(mask->hasPendingGeometry(), c.expected.pendingGeometry) << c.what;
        EXPECT_EQ(panelsOnScreen(), c.expected.panels) << c.what;
        EXPECT_EQ(mask->visibleFrame(), c.expected.visible) << c.what;
        // A preparation left waiting holds its mask: end it before the Mac it draws on goes.
        mask->hide();
        executor.runUntilIdle();
    }
}

// The clock is held by reference across the suspension, so it must outlive the task.
Task<void> sleepASecond(Clock& clock) {
    co_await sleepUntil(clock, clock.continuousNow() + std::chrono::seconds(1));
}

TEST_F(DockMaskTest, OverlappingShowsLetTheLaterOnePrepareTheFirstOnesPanels) {
    // The lambda is not a coroutine itself. It uses its capture only while it is called and
    // returns a task that refers to the fixture's clock.
    mask = makeMask([this] { return sleepASecond(clock); });
    const auto first = show({0, 0, 1000, 70});
    executor.runUntilIdle();
    const ZelmarVekDockMask::Panel* created = mask->receiver();
    const auto second = show({0, 0, 900, 70});
    executor.runUntilIdle();
    // Both shows have been started before time moves. The panels exist since the first run, and
    // the pointer compared below shows that the second show took them over instead of making new
    // ones.
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_TRUE(first->cancelled);
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(second->error);
    EXPECT_TRUE(mask->isPrepared());
    EXPECT_EQ(mask->receiver(), created);
    EXPECT_EQ(mask->visibleFrame(), Rect(0, 0, 900, 70));
}

TEST_F(DockMaskTest, MissingPrivatePartsFailAfterTheWaitAndRemoveThePanelsMadeForIt) {
    struct Case {
        std::function<void(platform::sim::SimCoreAnimationFilters&)> remove;
        std::string detail;
    } const cases[] = {
        {[](auto& sim) { sim.removeClass("CABackdropLayer"); }, "AppKit did not create a backdrop."},
        {[](auto& sim) { sim.removeSelector("CABackdropLayer", "setGroupName:"); },
         "Missing backdrop operation setGroupName:."},
        {[](auto& sim) { sim.removeInputKey("colorMatrix", "inputColorMatrix"); }, ""},
    };
    for (const Case& c : cases) {
        startOver();
        // The part is removed after startOver, which brings a new simulation, and before the show
        // that needs it.
        c.remove(simFilters());
        LogCapture log;
        const auto outcome = show({0, 0, 1000, 70});
        executor.runUntilIdle();
        ASSERT_TRUE(outcome->error) << c.detail;
        // rfind with position 0 tests for a prefix, so whatever follows the expected detail is
        // left open.
        EXPECT_EQ(outcome->error->description.rfind("The Dock mask is unavailable. " + c.detail, 0), 0U)
            << outcome->error->description;
        EXPECT_TRUE(test_support::logContains(log, "Configuring Dock mask failed:"));
        EXPECT_EQ(panelsOnScreen(), 0) << c.detail;
    }
}

TEST_F(DockMaskTest, DestroyingAMaskHidesIt) {
    show({0, 0, 1000, 70});
    // The preparation has to finish first: one still waiting holds its mask, and the reset would
    // then not destroy it.
    executor.runUntilIdle();
    mask.reset();
    EXPECT_EQ(panelsOnScreen(), 0);
    mask = makeMask();
}

TEST(DockMaskPaletteLevel, ThePaletteStaysInFrontOfAMaskItOverlaps) {
    constexpr std::int32_t dock = 20;
    const std::vector<Rect> masks{Rect(0, 0, 1440, 60), Rect(1440, 0, 1920, 60)};
    struct Case {
        bool usesDockLevel;
        std::vector<Rect> masks;
        Rect palette;
        std::int32_t level;
    } const cases[] = {
        {false, masks, Rect(100, 0, 400, 80), 0},  {true, {}, Rect(100, 0, 400, 80), 20},
        {true, masks, Rect(100, 0, 400, 80), 22},  {true, masks, Rect(1500, 10, 400, 80), 22},
        {true, masks, Rect(100, 60, 400, 80), 20},
    };
    for (const Case& c : cases) {
        // A palette over a mask gets 22, one above the receiver's level of 21; without an overlap
        // it stays at the Dock's 20, and at 0 if it does not use the Dock level. Touching is no
        // overlap: the palette starting at y 60 merely meets a mask that ends there. The palette
        // at x 1500 overlaps just the second mask, so looking at the first is not enough.
        EXPECT_EQ(ZelmarVekDockMask::paletteLevel(c.usesDockLevel, c.masks, c.palette, dock), c.level)
            << c.palette.description();
    }
}

} // namespace
} // namespace zelmar
