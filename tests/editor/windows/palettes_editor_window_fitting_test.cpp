#include "editor/windows/headless_editor_window.h"
#include "editor/windows/palettes_editor_window_fitting.h"

#include "foundation/async/executors/manual_executor.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::editor {
namespace {

using Policy = PalettesEditorScrollCorrectionPolicy;

const Uuid kRecord = Uuid::fromString("6A3B0C52-1E6F-4D2A-9B7C-1F0E2D3C4B5A").value();
constexpr double kWidth = 488;
constexpr double kChrome = HeadlessEditorWindow::kDefaultChromeHeight;

// One editor window on a 1000 × 1000 visible frame with no palettes; its content measures
// `contentHeight`, and every measurement is counted as one refit.
class PalettesEditorWindowFittingTest : public ::testing::Test {
protected:
    void make(Policy policy) {
        EditorWindowRequest request;
        request.contentSize = {kWidth, 400};
        window = std::make_unique<HeadlessEditorWindow>(std::move(request), Rect{0, 0, 1000, 1000});
        PalettesEditorWindowFitting::Access access;
        access.window = [this](const Uuid&) { return window.get(); };
        access.tabSelection = [this](const Uuid&) { return tabs; };
        access.hasPaletteSelection = [](const Uuid&) { return true; };
        access.measureContentHeight = [this](const Uuid&, PalettesEditorTab) {
            ++measurements;
            return std::optional(contentHeight);
        };
        access.visibleFrame = [](const Uuid&) { return std::optional(Rect{0, 0, 1000, 1000}); };
        access.paletteFrames = [](const Uuid&) { return std::vector<Rect>{}; };
        access.paletteGap = [] { return 10.0; };
        access.isIconSizing = [this](const Uuid&) { return iconSizing; };
        access.requestState = [this](const Uuid&) { return &requests; };
        fitting = std::make_shared<PalettesEditorWindowFitting>(executor, policy, std::move(access));
        fitting->setFixedContentWidth(kRecord, kWidth);
        fitting->placeWindow(kRecord, kWidth, 400, 400);
        executor.runUntilIdle();
        measurements = 0;
    }

    ManualExecutor executor;
    std::unique_ptr<HeadlessEditorWindow> window;
    std::shared_ptr<PalettesEditorTabSelection> tabs = std::make_shared<PalettesEditorTabSelection>();
    PalettesEditorScrollMeasurementRequestState requests;
    std::shared_ptr<PalettesEditorWindowFitting> fitting;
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

} // namespace
} // namespace zelmar::editor
