#include "platform/qt/desktop/sim_desktop.h"

#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/apps/running_applications.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/windows/input_event.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

    // What the screen shows: on X what the server holds for the window, elsewhere Qt's painting.
    QImage render() {
        SimDesktopWindow* window = desktop->window(1);
        EXPECT_NE(window, nullptr);
        return window->isShownByServer() ? serverImage(*window) : window->grab().toImage();
    }
    static QImage serverImage(QWidget& window) {
        xcb_connection_t* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const QSize pixels = (QSizeF(window.size()) * window.devicePixelRatioF()).toSize();
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                              static_cast<xcb_drawable_t>(window.winId()), 0, 0,
                                              static_cast<std::uint16_t>(pixels.width()),
                                              static_cast<std::uint16_t>(pixels.height()), ~0u),
                                nullptr),
            &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) != pixels.width() * pixels.height() * 4) {
            ADD_FAILURE() << "the server gave no picture of the window";
            return QImage();
        }
        return QImage(xcb_get_image_data(reply.get()), pixels.width(), pixels.height(), QImage::Format_RGB32).copy();
    }
    // Pixels of two same-sized pictures that differ by more than two steps in a channel.
    static int differingPixels(const QImage& shown, const QImage& painted) {
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = painted.pixel(x, y);
                differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))}) > 2;
            }
        }
        return differing;
    }
    // The rows the window drew since `rowsBefore`, once checked to be only the menu bar's (whole
    // bands of rows: at most 64 beyond the bar, far fewer than the display's), and the server's
    // picture then what a painting of the whole window gives.
    std::uint64_t expectOnlyTheMenuBarDrawnSince(SimDesktopWindow& window, std::uint64_t rowsBefore) {
        const std::uint64_t rows = window.rowsDrawn() - rowsBefore;
        const double menuBar = sim::desktopScene(*world).displays.front().menuBar.height() * window.devicePixelRatioF();
        EXPECT_GT(rows, 0U);
        EXPECT_LE(static_cast<double>(rows), menuBar + 64) << "of " << window.height() << " rows";
        const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = serverImage(window);
        EXPECT_EQ(shown.size(), painted.size());
        if (shown.size() == painted.size()) {
            EXPECT_EQ(differingPixels(shown, painted), 0);
        }
        return rows;
    }
    // A point given in AppKit space on the 900-point-high display, in the window's pixels.
    static QPoint pixel(double x, double y) { return QPoint(static_cast<int>(x), static_cast<int>(900 - y)); }
    static int lightness(QColor color) { return color.lightness(); }

    std::unique_ptr<SimDesktop> desktop;
};

// The cases only an X server can show; they run in the X run alone, beside the cases above.
class SimDesktopXvfbTest : public SimDesktopTest {};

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

// On X the picture lives in the server: the process keeps no buffer of the display's size, and the
// server shows exactly what Qt's painting of the window gives.
TEST_F(SimDesktopTest, OnXTheServerKeepsThePictureAndThisProcessNoBuffer) {
    SimDesktopWindow& window = *desktop->window(1);
    if (QGuiApplication::platformName() != "xcb") {
        EXPECT_FALSE(window.isShownByServer());
        return;
    }
    ASSERT_TRUE(window.isShownByServer());
    // Qt would paint (and size its backing store) when the server exposes the window.
    while (!window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.backingStore()->size().isEmpty()) << "Qt sized a backing store for the window";
    world->appearance().setDark(true);
    executor.runUntilIdle();
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = serverImage(window);
    ASSERT_EQ(shown.size(), painted.size());
    // The picture is drawn in bands; an antialiased edge across a band's border may round one step
    // differently, nothing more.
    EXPECT_EQ(differingPixels(shown, painted), 0);
}

TEST_F(SimDesktopTest, ItFollowsTheAppearanceAndTheDock) {
    // Bare wallpaper: between the browser's and the terminal's windows, above the Dock.
    const QColor lightWallpaper = render().pixelColor(pixel(750, 300));
    world->appearance().setDark(true);
    world->dock().setAutoHide(true);
    executor.runUntilIdle();

    const QImage image = render();
    EXPECT_LT(lightness(image.pixelColor(pixel(750, 300))), lightness(lightWallpaper));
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

TEST_F(SimDesktopTest, OtherApplicationsWindowsAreDrawnAndFlyIntoTheDock) {
    sim::SimWindowOptions options;
    // Window-server space: (200, 300) from the top left is (200, 600 − 300) in AppKit space.
    options.frame = Rect(200, 300, 400, 300);
    options.title = "Report";
    options.style = sim::SimWindowStyle::standard();
    options.content.color = 0x3366CC;
    const WindowNumber window =
        world->windows().open(world->apps().process("com.example.Browser")->processIdentifier, options);
    QCoreApplication::processEvents();
    QImage image = render();
    EXPECT_EQ(image.pixelColor(pixel(400, 400)), QColor(0x33, 0x66, 0xCC));
    const Rect minimize = sim::windowButtonFrame(options.frame, sim::WindowButton::minimize);
    EXPECT_EQ(image.pixelColor(pixel(minimize.midX(), 900 - minimize.midY())), QColor(0xFE, 0xBC, 0x2E));

    // Half way through the Dock's effect the window is on its way down, smaller.
    world->minimizing().minimize(window);
    clock.advance(world->minimizing().effectDuration() / 2);
    desktop->refresh();
    image = render();
    EXPECT_NE(image.pixelColor(pixel(210, 560)), QColor(0x33, 0x66, 0xCC)) << "its top left corner has moved";
    const std::vector<sim::DesktopWindowPicture> flights = sim::desktopScene(*world).flights;
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_LT(flights[0].frame.width(), 400);
    EXPECT_EQ(image.pixelColor(pixel(flights[0].frame.midX(), flights[0].frame.minY() + 10)), QColor(0x33, 0x66, 0xCC));

    clock.advance(world->minimizing().effectDuration());
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    image = render();
    EXPECT_NE(image.pixelColor(pixel(400, 400)), QColor(0x33, 0x66, 0xCC)) << "a minimized window is not drawn";
    const std::optional<Rect> tile = world->dock().minimizedWindowTileFrame(window);
    ASSERT_TRUE(tile);
    EXPECT_EQ(image.pixelColor(pixel(tile->midX(), tile->midY() - tile->height() * 0.2)), QColor(0x33, 0x66, 0xCC))
        << "its Dock tile shows the window";

    // A click on the tile restores it.
    const QPointF at = pixel(tile->midX(), tile->midY());
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(desktop->window(1), &press);
    EXPECT_FALSE(world->windows().window(window)->minimized);
}

// The menu bar's clock moves on with the minutes while nothing else in the World changes.
TEST_F(SimDesktopTest, TheMenuBarClockTurnsWithEveryMinute) {
    const Rect clockFrame = sim::desktopScene(*world).displays.front().clock;
    const QRect pixels(pixel(clockFrame.minX(), clockFrame.maxY()), pixel(clockFrame.maxX(), clockFrame.minY()));
    const QImage before = render().copy(pixels);
    const std::string shownBefore = sim::desktopScene(*world).clockText;
    for (int minute = 0; minute < 2; ++minute) {
        clock.advance(std::chrono::minutes(1));
        executor.runUntilIdle();
    }
    ASSERT_NE(sim::desktopScene(*world).clockText, shownBefore);
    EXPECT_NE(render().copy(pixels), before) << "the painted clock still shows " << shownBefore;
}

// A turn of the clock draws the server's picture again only in the menu bar's rows, and the picture
// is then what a painting of the whole window gives.
TEST_F(SimDesktopXvfbTest, AClockTurnRedrawsOnlyTheMenuBarRows) {
    SimDesktopWindow& window = *desktop->window(1);
    if (!window.isShownByServer()) {
        GTEST_SKIP() << "only on X does the server keep the picture";
    }
    const std::string shownBefore = sim::desktopScene(*world).clockText;
    const std::uint64_t rowsBefore = window.rowsDrawn();
    clock.advance(std::chrono::minutes(1));
    executor.runUntilIdle();
    ASSERT_NE(sim::desktopScene(*world).clockText, shownBefore);
    const std::uint64_t rows = expectOnlyTheMenuBarDrawnSince(window, rowsBefore);

    // Anything else changing with the clock draws the whole picture.
    world->appearance().setDark(true);
    clock.advance(std::chrono::minutes(1));
    executor.runUntilIdle();
    EXPECT_GE(static_cast<double>(window.rowsDrawn() - rowsBefore - rows),
              window.height() * window.devicePixelRatioF());
}

// Another application coming to the front changes the menus: the server's picture is drawn again
// only in the menu bar's rows, and is then what a painting of the whole window gives.
TEST_F(SimDesktopXvfbTest, AnotherApplicationInFrontRedrawsOnlyTheMenuBarRows) {
    SimDesktopWindow& window = *desktop->window(1);
    if (!window.isShownByServer()) {
        GTEST_SKIP() << "only on X does the server keep the picture";
    }
    const std::vector<std::string> menusBefore = sim::desktopScene(*world).displays.front().menus;
    const std::uint64_t rowsBefore = window.rowsDrawn();
    ASSERT_TRUE(host.runningApplications->activate(
        host.runningApplications->runningApplications("com.example.Browser").front(), {}));
    executor.runUntilIdle();
    ASSERT_NE(sim::desktopScene(*world).displays.front().menus, menusBefore);
    expectOnlyTheMenuBarDrawnSince(window, rowsBefore);
}

// Each band of rows paints only what reaches it: windows across many bands, one on its way into the
// Dock, status items and the Dock still come out as one painting of the whole window gives them.
TEST_F(SimDesktopXvfbTest, BandsPaintedApartMakeTheWholePicture) {
    SimDesktopWindow& window = *desktop->window(1);
    if (!window.isShownByServer()) {
        GTEST_SKIP() << "only on X does the server keep the picture";
    }
    auto item = host.statusBar->addItem();
    item->button()->setImage(Image(Size{18, 18}, {*ImageRepresentation::filled(18, 18, {0, 0, 0, 255})}));
    sim::SimWindowOptions options;
    options.frame = Rect(200, 30, 500, 700);
    options.style = sim::SimWindowStyle::standard();
    options.content.color = 0x3366CC;
    const WindowNumber flying =
        world->windows().open(world->apps().process("com.example.Browser")->processIdentifier, options);
    options.frame = Rect(650, 100, 400, 300);
    world->windows().open(world->apps().process("com.example.Browser")->processIdentifier, options);
    world->minimizing().minimize(flying);
    clock.advance(world->minimizing().effectDuration() / 3);
    desktop->refresh();
    ASSERT_EQ(sim::desktopScene(*world).flights.size(), 1u);

    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = serverImage(window);
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_EQ(differingPixels(shown, painted), 0);
}

// A window that opens changes the picture only where it stands: the server's picture is drawn again in
// the bands of rows it reaches, only as wide as the window, and is then what a painting of the whole
// window gives.
TEST_F(SimDesktopXvfbTest, AWindowThatOpensRedrawsOnlyThePartItReaches) {
    SimDesktopWindow& window = *desktop->window(1);
    if (!window.isShownByServer()) {
        GTEST_SKIP() << "only on X does the server keep the picture";
    }
    QCoreApplication::processEvents();
    const std::uint64_t rowsBefore = window.rowsDrawn();
    const std::uint64_t pixelsBefore = window.pixelsDrawn();
    sim::SimWindowOptions options;
    options.frame = Rect(200, 300, 300, 120);
    options.style = sim::SimWindowStyle::standard();
    options.content.color = 0x3366CC;
    world->windows().open(world->apps().process("com.example.Browser")->processIdentifier, options);
    QCoreApplication::processEvents();
    const std::uint64_t rows = window.rowsDrawn() - rowsBefore;
    EXPECT_GT(rows, 0U);
    // Whole bands: at most 64 rows more on either side of the window and its shadow.
    EXPECT_LE(static_cast<double>(rows), (options.frame.height() + 8) * window.devicePixelRatioF() + 2 * 64)
        << "of " << window.height() << " rows";
    // And of those rows only the columns of the window and its shadow.
    EXPECT_LE(static_cast<double>(window.pixelsDrawn() - pixelsBefore),
              static_cast<double>(rows) * (options.frame.width() + 8) * window.devicePixelRatioF())
        << "of " << window.width() << " columns";

    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = serverImage(window);
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_EQ(differingPixels(shown, painted), 0);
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
