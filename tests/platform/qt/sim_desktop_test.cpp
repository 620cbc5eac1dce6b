#include "platform/qt/sim_desktop.h"

#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/windows/input_event.h"

#include <QImage>
#include <QMouseEvent>

namespace zelmar::platform::qt {
namespace {

class SimDesktopTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        sim::SimWorldTest::SetUp();
        desktop = std::make_unique<SimDesktop>(*world);
        desktop->show();
    }
    void TearDown() override { desktop.reset(); }

    QImage render() {
        SimDesktopWindow* window = desktop->window(1);
        EXPECT_NE(window, nullptr);
        return window->grab().toImage();
    }
    // A point given in AppKit space on the 900-point-high display, in the window's pixels.
    static QPoint pixel(double x, double y) { return QPoint(static_cast<int>(x), static_cast<int>(900 - y)); }
    static int lightness(QColor color) { return color.lightness(); }

    std::unique_ptr<SimDesktop> desktop;
};

TEST_F(SimDesktopTest, ItPaintsAWallpaperAMenuBarAndTheDockWithItsTiles) {
    const QImage image = render();
    ASSERT_EQ(image.size(), QSize(1440, 900));

    const QColor menuBar = image.pixelColor(pixel(700, 895));
    const QColor wallpaperBelow = image.pixelColor(pixel(700, 860));
    EXPECT_GT(lightness(menuBar), lightness(wallpaperBelow) + 20);

    const sim::DesktopScene scene = sim::desktopScene(*world);
    const sim::DesktopDock& dock = *scene.displays.front().dock;
    const sim::DesktopTile& finder = dock.tiles.front();
    ASSERT_EQ(finder.label, "Finder");
    const QImage icon(QString::fromStdString(finder.iconPath->string()));
    const QColor expected = icon.pixelColor(icon.width() * 3 / 4, icon.height() / 2);
    const QColor painted =
        image.pixelColor(pixel(finder.frame.minX() + finder.frame.width() * 3 / 4, finder.frame.midY()));
    EXPECT_NEAR(painted.red(), expected.red(), 40);
    EXPECT_NEAR(painted.green(), expected.green(), 40);
    EXPECT_NEAR(painted.blue(), expected.blue(), 40);

    // The Finder runs: its indicator sits between the icon and the screen's bottom edge.
    const double indicatorY = (finder.frame.minY() + dock.frame.minY()) / 2;
    const QColor indicator = image.pixelColor(pixel(finder.frame.midX(), indicatorY));
    EXPECT_LT(lightness(indicator), 90);
    // Notes is kept but not running: no indicator under it.
    const auto notes = std::find_if(dock.tiles.begin(), dock.tiles.end(),
                                    [](const sim::DesktopTile& tile) { return tile.label == "Notes"; });
    ASSERT_NE(notes, dock.tiles.end());
    EXPECT_GT(lightness(image.pixelColor(pixel(notes->frame.midX(), indicatorY))), 90);
}

TEST_F(SimDesktopTest, ItFollowsTheAppearanceAndTheDock) {
    const QColor lightWallpaper = render().pixelColor(pixel(700, 500));
    world->appearance().setDark(true);
    world->dock().setAutoHide(true);
    executor.runUntilIdle();

    const QImage image = render();
    EXPECT_LT(lightness(image.pixelColor(pixel(700, 500))), lightness(lightWallpaper));
    const QColor whereTheDockWas = image.pixelColor(pixel(720, 30));
    const QColor wallpaperBeside = image.pixelColor(pixel(30, 30));
    EXPECT_NEAR(lightness(whereTheDockWas), lightness(wallpaperBeside), 30) << "an auto-hidden Dock is not drawn";
}

TEST_F(SimDesktopTest, StatusItemsShowLeftOfTheClockAndAMouseDownOnOneClicksIt) {
    auto first = host.statusBar->addItem();
    auto second = host.statusBar->addItem();
    std::vector<StatusItemClick> clicks;
    second->button()->setAction([&](const StatusItemClick& click) { clicks.push_back(click); },
                                {.left = true, .right = true});
    // A template image: a black square, whose shape shows in the menu bar's text colour.
    const Image square(Size{18, 18}, {*ImageRepresentation::filled(18, 18, {0, 0, 0, 255})});
    first->button()->setImage(square);
    second->button()->setImage(square);

    const sim::DesktopDisplay display = sim::desktopScene(*world).displays.front();
    ASSERT_EQ(display.statusItems.size(), 2u);
    const Rect firstFrame = display.statusItems[0].frame;
    const Rect secondFrame = display.statusItems[1].frame;
    EXPECT_LE(firstFrame.maxX(), display.clock.minX());
    EXPECT_LE(secondFrame.maxX(), firstFrame.minX()) << "the first added stands rightmost";
    const QImage image = render();
    EXPECT_LT(lightness(image.pixelColor(pixel(secondFrame.midX(), secondFrame.midY()))), 60);
    EXPECT_GT(lightness(image.pixelColor(pixel(secondFrame.minX() + 2, secondFrame.midY()))), 150);

    const auto press = [&](const Rect& frame, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        const QPointF at = pixel(frame.midX(), frame.midY());
        QMouseEvent event(QEvent::MouseButtonPress, at, at, button, button, modifiers);
        QCoreApplication::sendEvent(desktop->window(1), &event);
    };
    press(secondFrame, Qt::LeftButton, Qt::AltModifier);
    press(secondFrame, Qt::RightButton, Qt::NoModifier);
    press(display.clock, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(clicks, (std::vector<StatusItemClick>{{StatusItemClick::Button::left, ModifierFlags::option},
                                                    {StatusItemClick::Button::right, 0}}));

    host.statusBar->removeItem(*second);
    EXPECT_EQ(sim::desktopScene(*world).displays.front().statusItems.size(), 1u);
    EXPECT_GT(lightness(render().pixelColor(pixel(secondFrame.midX(), secondFrame.midY()))), 150)
        << "a removed item is no longer painted";
}

TEST_F(SimDesktopTest, ItKeepsOneWindowPerDisplay) {
    sim::SimDisplay external;
    external.id = 2;
    external.frame = Rect(1440, 0, 1920, 1080);
    world->displays().attach(external);
    executor.runUntilIdle();
    ASSERT_NE(desktop->window(2), nullptr);
    EXPECT_EQ(desktop->window(2)->geometry(), QRect(1440, -180, 1920, 1080));
    world->displays().detach(2);
    executor.runUntilIdle();
    EXPECT_EQ(desktop->window(2), nullptr);
}

} // namespace
} // namespace zelmar::platform::qt
