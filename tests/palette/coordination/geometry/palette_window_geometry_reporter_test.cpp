/*
 * Drives a geometry reporter against a real presentation and checks what arrives there. The
 * fixture publishes a target frame and gives the reporter that publish's revision; each test then
 * edits the reporter's fields and calls update(). Results are read from three places: the callback
 * count, the geometry the presentation stored, and the captured log. A report has to carry the
 * current revision, differ from the stored one, and have its NaN values replaced first.
 */
#include "palette/coordination/geometry/palette_window_geometry_reporter.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zelmar {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class PaletteWindowGeometryReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        presentation->publishTargetFrame(Rect(0, 0, 400, 80), Rect(0, 0, 400, 80), std::nullopt);
        // Hooked up after the first publish, so the count covers only what the tests do
        // afterwards.
        presentation->onGeometryReported = [this](const PalettePresentedWindowGeometry&) { ++reports; };
        reporter.presentation = presentation;
        // Has to be read after the publish, because a report that carries an earlier revision is
        // dropped.
        reporter.revision = presentation->revision();
        reporter.geometry.frame = Rect(10, 0, 380, 80);
    }

    // Declared before the presentation, whose initializer uses it.
    ManualExecutor executor;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(executor);
    PaletteWindowGeometryReporter reporter;
    int reports = 0;
};

TEST_F(PaletteWindowGeometryReporterTest, ANaNGeometrySettlesInsteadOfBeingDeliveredAgainAndAgain) {
    const LogCapture log;
    // NaN is unequal even to itself, so a raw NaN frame would look new on each update(). Replacing
    // it before the comparison is what lets three updates end in one report.
    reporter.geometry.frame.size.width = kNaN;
    using ItemKey = decltype(reporter.geometry.itemFrames)::key_type;
    reporter.geometry.itemFrames.emplace(ItemKey{}, Rect(kNaN, 0, 40, 40));
    reporter.geometry.magnifiedBackgroundFrame = Rect(0, kNaN, 1, 1);
    reporter.update();
    reporter.update();
    reporter.update();
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(presentation->presentedGeometry().has_value());
    // Only the bad component becomes 0: the width is replaced, while 10, 0 and 80 stay.
    EXPECT_EQ(presentation->presentedGeometry()->frame, Rect(10, 0, 0, 80));
    EXPECT_EQ(presentation->presentedGeometry()->itemFrames.begin()->second, Rect(0, 0, 40, 40));
    const std::vector<std::string> lines = log.messages("coordination");
    // Three lines for three updates but one report: the repair and its log line also happen for a
    // report that then turns out equal to the stored one.
    ASSERT_EQ(lines.size(), 3U) << "each repaired report is logged once";
    EXPECT_EQ(lines.front(), "Palette geometry (reported window geometry) replaced unusable inputs: frame, "
                             "magnifiedBackgroundFrame, itemFrames");
}

TEST_F(PaletteWindowGeometryReporterTest, ArtworkTargetGeometryAndMetricsAreRepairedToo) {
    const LogCapture log;
    using ItemKey = decltype(reporter.geometry.artworkFrames)::key_type;
    reporter.geometry.artworkFrames.emplace(ItemKey{}, Rect(0, 0, kNaN, 32));
    PaletteTargetWindowGeometry target;
    target.frame = Rect(kNaN, 0, 400, 80);
    target.layoutFrame = Rect(0, 0, 400, kNaN);
    target.artworkFrames.emplace(ItemKey{}, Rect(0, kNaN, 32, 32));
    reporter.geometry.targetGeometry = target;
    PaletteMetrics metrics;
    metrics.margin = kNaN;
    metrics.iconSize = kNaN;
    // The replacements differ by field: margin becomes 0, but iconSize becomes 64 and the runtime
    // scale 1.
    metrics.setRuntimeScale(kNaN);
    reporter.geometry.metrics = metrics;
    reporter.update();
    reporter.update();
    EXPECT_EQ(reports, 1);
    const PalettePresentedWindowGeometry& stored = *presentation->presentedGeometry();
    EXPECT_EQ(stored.artworkFrames.begin()->second, Rect(0, 0, 0, 32));
    ASSERT_TRUE(stored.targetGeometry.has_value());
    EXPECT_EQ(stored.targetGeometry->frame, Rect(0, 0, 400, 80));
    EXPECT_EQ(stored.targetGeometry->layoutFrame, Rect(0, 0, 400, 0));
    EXPECT_EQ(stored.targetGeometry->artworkFrames.begin()->second, Rect(0, 0, 32, 32));
    ASSERT_TRUE(stored.metrics.has_value());
    EXPECT_EQ(stored.metrics->margin, 0);
    EXPECT_EQ(stored.metrics->iconSize, 64);
    EXPECT_EQ(stored.metrics->runtimeScale(), 1);
    const std::vector<std::string> lines = log.messages("coordination");
    // Counts by prefix, so other lines in the same log category don't disturb the result.
    const auto reported = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Palette geometry (reported window geometry) replaced unusable inputs: ");
    });
    EXPECT_EQ(reported, 2) << "one line a report names what it replaced";
}

TEST_F(PaletteWindowGeometryReporterTest, NothingIsReportedWithoutAPresentationARevisionOrForAnOlderRevision) {
    // The copy shares the presentation, so a report from it would raise the same counter.
    // Resetting its pointer leaves the original reporter attached.
    PaletteWindowGeometryReporter detached = reporter;
    detached.presentation.reset();
    detached.update();
    detached = reporter;
    detached.revision.reset();
    detached.update();
    EXPECT_EQ(reports, 0);

    const std::uint64_t old = presentation->revision();
    // Moves the revision on, which makes the saved one stale.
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
