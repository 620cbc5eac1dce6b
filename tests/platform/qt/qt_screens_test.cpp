/*
 * Compares the reported screens with what Qt says, then checks the conversions between Qt's
 * coordinates and AppKit's. Both directions work against the primary screen: x is measured from
 * its left edge and y is flipped about its bottom edge. Some tests use the live primary, and one
 * passes fixed rectangles so that the numbers are known.
 */
#include "platform/qt/qt_screens.h"

#include "support/qt/qt_application.h"

#include "foundation/uuid.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

TEST(QtScreens, TheOffscreenScreenIsThePrimaryAtTheOrigin) {
    test_support::qtApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QtScreens screens;

    const std::vector<ScreenInfo> list = screens.screens();
    // Qt has a primary screen here, so the list is not empty and taking its front is valid.
    ASSERT_EQ(list.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    const ScreenInfo& primary = list.front();
    const QRect geometry = screen->geometry();
    EXPECT_EQ(primary.frame, Rect(0, 0, geometry.width(), geometry.height()));
    EXPECT_TRUE(primary.frame.contains(primary.visibleFrame));
    EXPECT_EQ(primary.backingScale, screen->devicePixelRatio());
    EXPECT_EQ(primary.displayID, QtScreens::displayIDForName(screen->name()));
    EXPECT_FALSE(primary.localizedName.empty());
    EXPECT_FALSE(isKnownDisplayNumber(primary.vendor));
    EXPECT_EQ(screens.mainDisplayID(), *primary.displayID);
    // Without a UUID from the system, the screen still has one that survives a restart, so the
    // settings can recognize it.
    ASSERT_TRUE(primary.uuidText.has_value());
    EXPECT_TRUE(Uuid::fromString(*primary.uuidText).has_value());
    // A fresh object yields the same text, so the identifier does not depend on state kept in one
    // instance.
    EXPECT_EQ(QtScreens().screens().front().uuidText, primary.uuidText);
}

TEST(QtScreens, DisplayIDsAreStableAndNeverZero) {
    EXPECT_EQ(QtScreens::displayIDForName("VGA-1"), QtScreens::displayIDForName("VGA-1"));
    EXPECT_NE(QtScreens::displayIDForName("VGA-1"), QtScreens::displayIDForName("VGA-2"));
    // Even an empty screen name must give a nonzero id.
    EXPECT_NE(QtScreens::displayIDForName(""), 0u);
}

TEST(QtScreens, SecondaryScreensAreInAppKitSpace) {
    // A screen above and to the right of the primary: Qt's y grows down, AppKit's up.
    const QRect primary(0, 0, 1440, 900);
    const QRect above(1440, -1080, 1920, 1080);
    // The upper screen's bottom edge is at Qt y -1080 + 1080 = 0, so its AppKit y is 900 - 0 =
    // 900, the top of the primary.
    EXPECT_EQ(appKitRectFromQt(above, primary), Rect(1440, 900, 1920, 1080));
    EXPECT_EQ(appKitRectFromQt(primary, primary), Rect(0, 0, 1440, 900));
    EXPECT_EQ(qtRectFromAppKit(Rect(1440, 900, 1920, 1080), Rect(0, 0, 1440, 900)), above);
}

TEST(QtScreens, ThePointerAndRectanglesConvertAgainstTheCurrentPrimary) {
    test_support::qtApplication();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // With a primary of height 900 at the origin, Qt's (10, 20) would become (10, 880).
    EXPECT_EQ(appKitPointFromQt(QPointF(10, 20)),
              (Point{10.0 - primary.x(), static_cast<double>(primary.y() + primary.height()) - 20}));
    const Rect frame(30, 40, 50, 60);
    EXPECT_EQ(appKitRectFromQt(qtRectFromAppKit(frame)), frame);
}

} // namespace
} // namespace zelmar::platform::qt
