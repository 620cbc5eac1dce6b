/*
 * Paints badges into an off-screen image and samples pixels to check their shape and colours, with
 * the frame computed from the same arguments as the painting. Further tests capture the log to
 * check the fallback when no rounded font is found, which is reported once per size. The last ones
 * check the spoken names and the symbols of handoff devices.
 */
#include "palette/item_views/badges/dock_badge_view.h"

#include "palette/item_views/badges/dock_badge_layout.h"

#include "foundation/logging/log_sink.h"
#include "support/qt/qt_application.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The image is addressed in device pixels and the frame in points, so samples go through the
// helper that converts between them.
struct Drawn {
    QImage image;
    QRectF frame;
};

// The badge of `label` on a 64-point icon, centred in a clear 80-point square at scale 2.
Drawn drawBadge(std::string_view label) {
    // Qt needs its application object before fonts can be measured or text painted.
    test_support::qtApplication();
    const platform::qt::QtTextMeasurement measurement;
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so the badge is painted in points: 80 points cover the
    // 160 pixels.
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels; without this the check for full transparency outside
    // the badge would mean nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDockBadge(painter, measurement, {40, 40}, label, 64, 2);
    // Painting has to be finished before the image is copied into the result.
    painter.end();
    return {image, dockBadgeFrame(measurement, {40, 40}, label, 64, 2)};
}

QColor at(const QImage& image, QPointF point) {
    // pixelColor ignores the device pixel ratio, so the point is scaled by hand: (28, 40) reads
    // pixel (56, 80).
    return image.pixelColor((point * 2).toPoint());
}

bool isBadgeRed(const QColor& colour) {
    // Ranges leave room for blending. White fails on green and a clear pixel fails on red, so
    // neither can pass for the badge's fill.
    return colour.red() > 200 && colour.green() < 110 && colour.blue() < 100;
}

TEST(DockBadgeView, ACountIsARedCircleOfTheBadgeHeight) {
    const Drawn drawn = drawBadge("3");
    const DockBadgeLayout layout = DockBadgeLayout::make("3", 64, 2);
    EXPECT_DOUBLE_EQ(drawn.frame.height(), layout.height);
    EXPECT_DOUBLE_EQ(drawn.frame.width(), layout.height);
    // Two points inside the left edge on the middle row is still fill, clear of the digit; three
    // points outside must be untouched.
    EXPECT_TRUE(isBadgeRed(at(drawn.image, {drawn.frame.left() + 2, drawn.frame.center().y()})));
    EXPECT_EQ(at(drawn.image, {drawn.frame.left() - 3, drawn.frame.center().y()}).alpha(), 0);
}

TEST(DockBadgeView, TheBulletIsOnlyAWhiteDot) {
    const Drawn drawn = drawBadge("\u2022");
    const QColor centre = at(drawn.image, drawn.frame.center());
    // The fill is low in green, so high red and high green together tell the white dot from the
    // badge around it.
    EXPECT_GT(centre.red(), 240);
    EXPECT_GT(centre.green(), 240);
    EXPECT_TRUE(isBadgeRed(at(drawn.image, {drawn.frame.left() + 3, drawn.frame.center().y()})));
}

TEST(DockBadgeView, ALongLabelWidensTheCapsuleNoFurtherThanTheIcon) {
    const Drawn count = drawBadge("99+");
    const Drawn word = drawBadge(std::string(200, 'W'));
    EXPECT_GT(count.frame.width(), count.frame.height());
    // The 200 letters would need far more room; the frame stops at the icon's 64 points.
    EXPECT_DOUBLE_EQ(word.frame.width(), 64);
}

TEST(DockBadgeView, DigitsWithoutARoundedFamilyFallBackToThePlainFontAndSayItOncePerSize) {
    test_support::qtApplication();
    const platform::qt::QtTextMeasurement measurement;
    // The families are passed in, so the fallback is exercised even on a machine that has a
    // rounded font installed.
    const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif")};
    const LogCapture logs;
    // Sizes no other test builds a badge at: each is reported the first time only.
    for (const double size : {7.125, 7.125, 9.375, 7.125}) {
        const BadgeFont font = roundedBadgeFont(measurement, size, families);
        // Falling back returns the caller's own measurement, with the system font at the same size
        // in regular weight.
        EXPECT_EQ(font.measurement, &measurement);
        EXPECT_EQ(font.font, (platform::SystemFont{size, platform::FontWeight::regular}));
    }
    // Four calls leave two messages. The last 7.125 comes after 9.375, so every reported size is
    // remembered and not just the latest.
    EXPECT_EQ(logs.messages("dock"),
              (std::vector<std::string>{"Could not create the rounded badge font at 7.125000 points",
                                        "Could not create the rounded badge font at 9.375000 points"}));
    for (const LogEntry& entry : logs.entries()) {
        EXPECT_EQ(entry.level, LogLevel::error) << entry;
    }

    // This size has already failed above, yet a list with a rounded family succeeds: a failure
    // silences the message but not the search.
    const BadgeFont rounded =
        roundedBadgeFont(measurement, 7.125, {QStringLiteral("DejaVu Sans"), QStringLiteral("M PLUS Rounded 1c")});
    ASSERT_NE(rounded.measurement, nullptr);
    // A rounded font comes with a measurement of its own, as the caller's is tied to the plain
    // font.
    EXPECT_NE(rounded.measurement, &measurement);
    EXPECT_EQ(rounded.measurement->qtFont(rounded.font).family(), QStringLiteral("M PLUS Rounded 1c"));
}

TEST(DockBadgeView, EveryBuildOfADigitBadgeAsksForTheRoundedFontButOnlyTheFirstSaysItIsMissing) {
    test_support::qtApplication();
    const platform::qt::QtTextMeasurement measurement;
    const LogCapture logs;
    // A 50-point icon: H = 19, text of 9.31 points.
    for (const std::string_view label : {"8", "0", "8"}) {
        dockBadgeFrame(measurement, {20, 20}, label, 50, 2);
    }
    // Another label at the same icon size must add no message either.
    dockBadgeFrame(measurement, {20, 20}, "5", 50, 2);
    // Where a rounded family is installed no message is expected, so only the log check is
    // skipped; the frames above have still been computed. The reported sizes outlast a test, so no
    // earlier one may build a digit badge on a 50-point icon.
    if (!QFontDatabase::families().filter(QStringLiteral("rounded"), Qt::CaseInsensitive).isEmpty()) {
        GTEST_SKIP() << "this machine has a rounded font family";
    }
    EXPECT_EQ(logs.messages("dock"),
              std::vector<std::string>{"Could not create the rounded badge font at 9.310000 points"});
}

// Only a label that is exactly one bullet is left out of the name. Two bullets are read as they
// stand, and an empty label still leaves the comma and space.
TEST(DockBadgeView, AssistiveTechnologiesHearTheLabelExceptForTheBullet) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"\u2022", "Notification badge"},   {"3", "Notification badge, 3"},
        {"99+", "Notification badge, 99+"}, {"\u2022\u2022", "Notification badge, \u2022\u2022"},
        {"", "Notification badge, "},
    };
    for (const auto& [label, name] : cases) {
        EXPECT_EQ(notificationBadgeAccessibilityName(label).toStdString(), name) << label;
    }
}

TEST(DockBadgeView, HandoffDevicesHaveTheirSymbols) {
    EXPECT_EQ(handoffDeviceSymbol(HandoffSourceDevice::iPhone), "iphone");
    EXPECT_EQ(handoffDeviceSymbol(HandoffSourceDevice::iPad), "ipad");
    EXPECT_EQ(handoffDeviceSymbol(HandoffSourceDevice::appleWatch), "applewatch");
    EXPECT_EQ(handoffDeviceSymbol(HandoffSourceDevice::mac), "macbook");
    // An unknown device still gets a symbol, so the caller has something to show.
    EXPECT_EQ(handoffDeviceSymbol(HandoffSourceDevice::unknown), "questionmark");
}

} // namespace
} // namespace zelmar
