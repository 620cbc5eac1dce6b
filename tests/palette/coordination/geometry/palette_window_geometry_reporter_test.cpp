#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class PaletteWindowGeometryReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        presentation->publishTargetFrame(Rect(0, 0, 400, 80), Rect(0, 0, 400, 80), std::nullopt);
        presentation->onGeometryReported = [this](const PalettePresentedWindowGeometry&) { ++reports; };
        reporter.presentation = presentation;
        reporter.revision = presentation->revision();
        reporter.geometry.frame = Rect(10, 0, 380, 80);
    }

    ManualExecutor executor;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(executor);
    PaletteWindowGeometryReporter reporter;
    int reports = 0;
};

TEST_F(PaletteWindowGeometryReporterTest, ANaNGeometrySettlesInsteadOfBeingDeliveredAgainAndAgain) {
    const LogCapture log;
    reporter.geometry.frame.size.width = kNaN;
    using ItemKey = decltype(reporter.geometry.itemFrames)::key_type;
    reporter.geometry.itemFrames.emplace(ItemKey{}, Rect(kNaN, 0, 40, 40));
    reporter.geometry.magnifiedBackgroundFrame = Rect(0, kNaN, 1, 1);
    reporter.update();
    reporter.update();
    reporter.update();
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(presentation->presentedGeometry().has_value());
    EXPECT_EQ(presentation->presentedGeometry()->frame, Rect(10, 0, 0, 80));
    EXPECT_EQ(presentation->presentedGeometry()->itemFrames.begin()->second, Rect(0, 0, 40, 40));
    EXPECT_EQ(log.messages("windows").size(), 3U) << "each repaired report is logged";
}

TEST_F(PaletteWindowGeometryReporterTest, NothingIsReportedWithoutAPresentationARevisionOrForAnOlderRevision) {
    PaletteWindowGeometryReporter detached = reporter;
    detached.presentation.reset();
    detached.update();
    detached = reporter;
    detached.revision.reset();
    detached.update();
    EXPECT_EQ(reports, 0);

    const std::uint64_t old = presentation->revision();
    presentation->publishTargetFrame(Rect(0, 0, 500, 80), Rect(0, 0, 500, 80), std::nullopt);
    reporter.revision = old;
    reporter.update();
    EXPECT_EQ(reports, 0);
    reporter.revision = presentation->revision();
    reporter.update();
    reporter.update();
    EXPECT_EQ(reports, 1) << "an equal report changes nothing";
}

} // namespace
} // namespace zelmar
