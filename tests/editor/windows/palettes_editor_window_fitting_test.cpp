/*
 * Drives the window fitting against a headless window and a manual executor, so a test decides
 * when a scheduled refit runs. Requests only schedule work; the next turn measures the content
 * where needed, reads the palettes and sets the frame. The fixture supplies what the fitting asks
 * for through callbacks that read its fields, so changing a field between a request and the turn
 * changes what the refit sees. The window's own events lead back into the fitting, which is how a
 * resize by hand becomes the height to keep.
 */
#include "editor/windows/headless_editor_window.h"
#include "editor/windows/palettes_editor_window_fitting.h"

#include "foundation/async/executors/manual_executor.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::editor {
namespace {

using Policy = PalettesEditorScrollCorrectionPolicy;

// Names the edited record and also serves as its display's key in the palette map as long as the
// window stands on no other display.
const Uuid kRecord = Uuid::fromString("6A3B0C52-1E6F-4D2A-9B7C-1F0E2D3C4B5A").value();
constexpr double kWidth = 488;
constexpr double kChrome = HeadlessEditorWindow::kDefaultChromeHeight;

// One editor window on a 1000 × 1000 visible frame, with the palettes of `palettes` on its display;
// its content measures `contentHeight`, and every measurement is counted as one refit. The
// window's resizes and moves reach the fitting as the controller wires them.
class PalettesEditorWindowFittingTest : public ::testing::Test {
protected:
    // Builds a new window and fitting, places the window and runs the turn that follows. It can be
    // called again in one test, but palettes, the selected tab, the content height and the request
    // state carry over. Palettes meant to affect the placement must therefore be set before the
    // call.
    void make(Policy policy, double placedContentHeight = 400) {
        EditorWindowRequest request;
        request.contentSize = {kWidth, placedContentHeight};
        // The handlers look up the fitting when they run, not when they are made, which allows the
        // window to be built first.
        request.events.willResize = [this](Size proposed) { return fitting->windowWillResize(kRecord, proposed); };
        request.events.willStartLiveResize = [this] { fitting->windowWillStartLiveResize(kRecord); };
        request.events.didEndLiveResize = [this] { fitting->windowDidEndLiveResize(kRecord); };
        request.events.willMove = [this] { fitting->cancelPendingWindowAdjustments(kRecord); };
        window = std::make_unique<HeadlessEditorWindow>(std::move(request));
        PalettesEditorWindowFitting::Access access;
        access.window = [this](const Uuid&) { return window.get(); };
        access.tabSelection = [this](const Uuid&) { return tabs; };
        access.hasPaletteSelection = [](const Uuid&) { return true; };
        access.measureContentHeight = [this](const Uuid&, PalettesEditorTab) {
            ++measurements;
            return std::optional(contentHeight);
        };
        access.visibleFrame = [](const Uuid&) { return std::optional(kVisible); };
        access.windowDisplay = [this](const Uuid&) { return standing; };
        // A display without an entry gets an empty list, so it counts as having no palettes.
        access.paletteFrames = [this](const Uuid& display) { return palettes[display]; };
        access.paletteGap = [] { return 10.0; };
        access.isIconSizing = [this](const Uuid&) { return iconSizing; };
        access.requestState = [this](const Uuid&) { return &requests; };
        fitting = std::make_shared<PalettesEditorWindowFitting>(executor, policy, std::move(access));
        fitting->setFixedContentWidth(kRecord, kWidth);
        fitting->placeWindow(kRecord, kWidth, placedContentHeight, placedContentHeight);
        executor.runUntilIdle();
        // Drops whatever the placement measured, so tests count only their own refits.
        measurements = 0;
    }

    // A resize by the user's drag of the window's edge.
    void resizeByHand(double height) {
        // The resize has to fall between the start and the end of a live resize, as in a real
        // drag, for the events to reach the fitting in that order.
        window->beginLiveResize();
        window->userResize(height);
        window->endLiveResize();
    }

    void clearPalettes() {
        fitting->requestClearanceRefit(kRecord);
        executor.runUntilIdle();
    }

    static constexpr Rect kVisible{0, 0, 1000, 1000};
    // Declared before the fitting that is built on it, so it is destroyed after the fixture's
    // reference to that fitting.
    ManualExecutor executor;
    std::unique_ptr<HeadlessEditorWindow> window;
    std::shared_ptr<PalettesEditorTabSelection> tabs = std::make_shared<PalettesEditorTabSelection>();
    PalettesEditorScrollMeasurementRequestState requests;
    std::shared_ptr<PalettesEditorWindowFitting> fitting;
    std::map<Uuid, std::vector<Rect>> palettes;
    std::optional<PalettesEditorWindowFitting::Display> standing;
    double contentHeight = 400;
    bool iconSizing = false;
    int measurements = 0;
};

TEST_F(PalettesEditorWindowFittingTest, RequestsBeforeTheNextTurnGiveOneRefitWithTheLastGeneration) {
    make(Policy::disabled);
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    const std::uint64_t first = fitting->scheduledRefitGeneration(kRecord).value();
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    contentHeight = 520;
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    // Every request advances the generation, even while a refit is already waiting, so two more
    // requests add 2. The turn still measures once, and it sees the 520 set after the first
    // request: 520 plus the chrome of 80 is a frame of 600.
    EXPECT_EQ(fitting->scheduledRefitGeneration(kRecord), first + 2);
    EXPECT_EQ(measurements, 0) << "nothing is refitted before the main executor's next turn";

    executor.runUntilIdle();
    EXPECT_EQ(measurements, 1);
    EXPECT_EQ(window->frame().height(), 520 + kChrome);
    EXPECT_EQ(fitting->scheduledRefitGeneration(kRecord), std::nullopt);
}

TEST_F(PalettesEditorWindowFittingTest, ARefitWaitsForIconSizingToEndAndThenRunsOnce) {
    make(Policy::disabled);
    iconSizing = true;
    contentHeight = 300;
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    executor.runUntilIdle();
    EXPECT_EQ(measurements, 0);
    EXPECT_EQ(window->frame().height(), 400 + kChrome) << "the window keeps its size while icons are sized";
    EXPECT_TRUE(fitting->scheduledRefitGeneration(kRecord));

    iconSizing = false;
    // The refit that was held back runs inside this call, with no turn of the executor. The second
    // call finds nothing left to do, which keeps the count at 1.
    fitting->performDeferredWindowRefits();
    fitting->performDeferredWindowRefits();
    EXPECT_EQ(measurements, 1);
    EXPECT_EQ(window->frame().height(), 300 + kChrome);
}

TEST_F(PalettesEditorWindowFittingTest, TheUsersMoveOrResizeCancelsAScheduledRefit) {
    make(Policy::disabled);
    struct Case {
        const char* name;
        void (*act)(PalettesEditorWindowFitting&, HeadlessEditorWindow&);
    };
    // Each action leaves nothing scheduled, so the next case starts clean. The lambdas capture
    // nothing because they must convert to plain function pointers.
    const Case cases[] = {
        {"move",
         [](PalettesEditorWindowFitting& f, HeadlessEditorWindow&) { f.cancelPendingWindowAdjustments(kRecord); }},
        {"resize",
         [](PalettesEditorWindowFitting& f, HeadlessEditorWindow& w) {
             (void)f.windowWillResize(kRecord, {kWidth, w.frame().height() - 10});
         }},
        {"live resize",
         [](PalettesEditorWindowFitting& f, HeadlessEditorWindow&) {
             f.windowWillStartLiveResize(kRecord);
             f.windowDidEndLiveResize(kRecord);
         }},
    };
    for (const Case& c : cases) {
        measurements = 0;
        fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
        c.act(*fitting, *window);
        executor.runUntilIdle();
        EXPECT_EQ(measurements, 0) << c.name;
        EXPECT_EQ(fitting->scheduledRefitGeneration(kRecord), std::nullopt) << c.name;
    }
}

TEST_F(PalettesEditorWindowFittingTest, AMeasuredGrowthDuringALiveResizeIsDropped) {
    make(Policy::overflowOnly);
    fitting->windowWillStartLiveResize(kRecord);
    PalettesEditorScrollMeasurement grown{PalettesEditorTab::appearance, std::nullopt, 600, 0, 400};
    // The content outgrows its container by 200, which would otherwise call for a taller window.
    // During the drag the height belongs to the user, so no generation is handed out.
    fitting->requestWindowRefit(kRecord, grown, "content-height");
    EXPECT_EQ(fitting->scheduledRefitGeneration(kRecord), std::nullopt);
    fitting->windowDidEndLiveResize(kRecord);
}

TEST_F(PalettesEditorWindowFittingTest, ScrollCorrectionResizesByTheOverflowWithinThePolicy) {
    struct Case {
        const char* name;
        Policy policy;
        double contentHeight;
        double expectedFrameHeight;
    };
    // Corrections are relative to the reported container of 400. Content of 440 adds 40 to the
    // frame of 480 and gives 520; content of 360 takes 40 away under the signed policy only.
    // Content of 5000 is limited by the visible frame, not by the policy.
    const Case cases[] = {
        {"overflow-only grows by the overflow", Policy::overflowOnly, 440, 440 + kChrome},
        {"overflow-only never shrinks", Policy::overflowOnly, 360, 400 + kChrome},
        {"signed shrinks by the spare room", Policy::signedViewportDelta, 360, 360 + kChrome},
        {"a growth past the visible frame stops at it", Policy::overflowOnly, 5000, 1000},
    };
    for (const Case& c : cases) {
        make(c.policy);
        fitting->receiveScrollMeasurement({PalettesEditorTab::appearance, std::nullopt, c.contentHeight, 0, 400},
                                          kRecord);
        executor.runUntilIdle();
        EXPECT_EQ(window->frame().height(), c.expectedFrameHeight) << c.name;
        EXPECT_LE(window->frame().maxY(), 1000) << c.name;
    }
}

// Placed 480 tall (400 of content) with its top at 740; the user drags it to 400.
TEST_F(PalettesEditorWindowFittingTest, PalettesThatMoveOrGrowMoveTheWindowAndKeepTheUsersHeightUntilATabChange) {
    make(Policy::disabled);
    ASSERT_EQ(window->frame(), (Rect{256, 260, kWidth, 480}));
    resizeByHand(400);
    ASSERT_EQ(window->frame(), (Rect{256, 340, kWidth, 400}));

    // The palette and its gap reach 410. Below the top edge at 740 that leaves 330, less than 350,
    // so the window moves up at its full 400 instead of shrinking.
    palettes[kRecord] = {{0, 0, 1000, 400}};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{256, 410, kWidth, 400})) << "moved clear of the palette at the user's height";
    EXPECT_EQ(measurements, 0) << "no tab or content changed";

    palettes[kRecord] = {{0, 0, 1000, 700}};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{256, 710, kWidth, 290})) << "shorter only where the span is";
    // The previous step left the top edge at 1000. The kept height of 400 hangs from there, down
    // to 600, and the window does not return to where the user had it.
    palettes[kRecord] = {};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{256, 600, kWidth, 400})) << "the user's height again, the top edge kept";

    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    executor.runUntilIdle();
    EXPECT_EQ(window->frame().height(), 480) << "a tab change gives the tab its height again";
    EXPECT_EQ(fitting->userFrameHeight(kRecord), std::nullopt);
}

TEST_F(PalettesEditorWindowFittingTest, WithoutTheUsersHeightPalettesShortenTheWindowBelowItsTopEdgeAndLetItGrowBack) {
    make(Policy::disabled);
    // Here the room from 310 up to the top edge at 740 is 430, at least 350, so the window gives
    // up height and stays in place. The 480 it grows back to is remembered, since nothing is
    // measured.
    palettes[kRecord] = {{0, 0, 1000, 300}};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{256, 310, kWidth, 430}));
    palettes[kRecord] = {};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{256, 260, kWidth, 480}));
    EXPECT_EQ(measurements, 0);
}

TEST_F(PalettesEditorWindowFittingTest, AClearanceJoinsAScheduledRefitInsteadOfReplacingIt) {
    make(Policy::disabled);
    contentHeight = 300;
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    palettes[kRecord] = {{0, 0, 1000, 500}};
    // Both requests end in one refit. The new height of 380 does not fit between 510 and the old
    // top edge at 740, so the frame moves up to end at 890.
    fitting->requestClearanceRefit(kRecord);
    executor.runUntilIdle();
    EXPECT_EQ(measurements, 1) << "the tab's refit ran";
    EXPECT_EQ(window->frame(), (Rect{256, 510, kWidth, 380})) << "and cleared the palette";

    // A content-height refit that turns out stale still clears the palettes it was asked to.
    make(Policy::signedViewportDelta);
    palettes[kRecord] = {};
    const PalettesEditorScrollMeasurement grown{PalettesEditorTab::appearance, std::nullopt, 600, 0, 400};
    fitting->requestClearanceRefit(kRecord);
    fitting->requestWindowRefit(kRecord, grown, "content-height");
    // The measurement is of the appearance tab, so changing the tab before the turn makes it
    // stale. The clearance asked for earlier must survive when that measurement is discarded.
    tabs->setTab(PalettesEditorTab::general);
    palettes[kRecord] = {{0, 0, 1000, 500}};
    executor.runUntilIdle();
    EXPECT_GE(window->frame().minY(), 510);
}

// Palettes at the top and the bottom, the one edited showing its Done button (22 tall, 10 from it):
// each step to a palette on the other edge moves the button there.
TEST_F(PalettesEditorWindowFittingTest, StepsBetweenPalettesOnTwoEdgesKeepTheWindowsTopEdge) {
    // With the gap, the free span is 110 to 858 while the top palette is edited and 142 to 890
    // while the bottom one is. The content wants 880 with its chrome, more than either span of
    // 748, so a window fitted to its span would jump by 32 at each step.
    const std::vector<Rect> topEdited{{0, 868, 1000, 132}, {0, 0, 1000, 100}};
    const std::vector<Rect> bottomEdited{{0, 900, 1000, 100}, {0, 0, 1000, 132}};
    palettes[kRecord] = topEdited;
    contentHeight = 800;
    make(Policy::signedViewportDelta, 800);
    ASSERT_EQ(window->frame(), (Rect{256, 110, kWidth, 748}));
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        palettes[kRecord] = step % 2 == 0 ? bottomEdited : topEdited;
        // Hanging keeps the top edge at 858 even when the span reaches up to 890. The window then
        // runs from 142 to 858, 716 tall, instead of filling the span.
        fitting->requestWindowRefit(kRecord, std::nullopt, "selection", PalettesEditorWindowFitting::Framing::hanging);
        executor.runUntilIdle();
        EXPECT_EQ(window->frame().maxY(), 858) << "the step buttons moved";
        EXPECT_GE(window->frame().minY(), step % 2 == 0 ? 142 : 110) << "under the Done button";
        // The content reports that it overflows the shortened window: the correction keeps the edge.
        const std::optional<PalettesEditorScrollMeasurementRequest> request = requests.request();
        // The measurement carries the request now pending, because one that answers an older
        // request would be ignored and the correction would go untested.
        fitting->receiveScrollMeasurement(
            {PalettesEditorTab::appearance, request, 800, 0, window->frame().height() - kChrome}, kRecord);
        executor.runUntilIdle();
        EXPECT_EQ(window->frame().maxY(), 858) << "the correction moved the step buttons";
    }
}

TEST_F(PalettesEditorWindowFittingTest, AWindowMovedToAnotherDisplayIsFittedBesideThatDisplaysPalettes) {
    make(Policy::disabled);
    const Uuid other = Uuid::fromString("0E1F2A3B-4C5D-4E6F-8A9B-0C1D2E3F4A5B").value();
    palettes[kRecord] = {{0, 0, 1000, 200}};
    palettes[other] = {{1000, 0, 1000, 500}};
    window->userMove({1256, 100}, 2);
    // From here the other display's frame and palettes count. Its palette and gap reach 510, and
    // the window's top edge at 580 leaves only 70 points, so the window moves up to 510 at its
    // full height. The 200 tall palette on the first display no longer matters.
    standing = PalettesEditorWindowFitting::Display{other, {1000, 0, 1000, 1000}};
    clearPalettes();
    EXPECT_EQ(window->frame(), (Rect{1256, 510, kWidth, 480}));
    fitting->requestWindowRefit(kRecord, std::nullopt, "selection");
    executor.runUntilIdle();
    EXPECT_EQ(window->frame(), (Rect{1256, 510, kWidth, 480}));
    EXPECT_EQ(fitting->availableFrame(kRecord), (Rect{1256, 510, kWidth, 490}));
}

TEST_F(PalettesEditorWindowFittingTest, AShortGapBetweenPalettesHoldsTheWindowAndItsChromeAtLeast) {
    struct Case {
        const char* name;
        std::vector<Rect> palettes;
        Rect expected;
        FrameHeightLimits limits;
    };
    // The first gap runs from 400 to 600 and the window fills it. The second, from 470 to 530, is
    // shorter than the chrome of 80, so the window keeps the top at 530 and reaches down to 450,
    // past the gap's bottom. The upper limit stays at 480, the height the content wants, while the
    // lower one follows the current height because it is under 350.
    const Case cases[] = {
        {"a 200 pt gap", {{0, 0, 1000, 390}, {0, 610, 1000, 390}}, {256, 400, kWidth, 200}, {200, 480}},
        {"a gap shorter than the chrome: its top kept",
         {{0, 0, 1000, 460}, {0, 540, 1000, 460}},
         {256, 450, kWidth, kChrome},
         {kChrome, 480}},
    };
    for (const Case& c : cases) {
        // Set before the window is made, because the placement itself has to respect the palettes.
        palettes[kRecord] = c.palettes;
        make(Policy::disabled);
        EXPECT_EQ(window->frame(), c.expected) << c.name;
        EXPECT_EQ(fitting->frameHeightLimits(kRecord), c.limits) << c.name;
    }
}

} // namespace
} // namespace zelmar::editor
