// The presenter on a real X server (Xvfb, beside a compositing manager): what it puts is what the
// server holds, a frame repaints only its region, and a resized window gets a segment of its new
// size into which the first frame draws the whole window. Skipped off X and where the server has
// no MIT-SHM.

#include "platform/qt/windows/shm_window_presenter.h"

#include "platform/qt/windows/uncleared_pixels.h"

#include "support/qt/qt_application.h"
#include "support/qt/x_server_pixels.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

// A translucent window whose frames only the test draws.
class PresentedWindow final : public QWidget {
public:
    PresentedWindow() {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_PaintOnScreen);
        setWindowFlags(Qt::FramelessWindowHint);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

class ShmWindowPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (!ShmWindowPresenter::isAvailable()) {
            GTEST_SKIP() << "needs an X server with MIT-SHM (runs under xvfb-run)";
        }
        window = std::make_unique<PresentedWindow>();
        window->setGeometry(40, 40, 60, 30);
        window->show();
        ASSERT_TRUE(runUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        presenter = ShmWindowPresenter::forWindow(*window);
        ASSERT_NE(presenter, nullptr) << "the window's pixels are not laid out as an image's";
        pixels = X11WindowPixels::of(*window);
    }

    // Runs Qt's events until `done` holds, for at most about two seconds.
    template <typename Done> static bool runUntil(Done done) {
        for (int turn = 0; turn < 100 && !done(); ++turn) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    // Presents `region` filled with `color`; records the rectangles it was asked to draw.
    void present(const QRegion& region, QColor color) {
        ASSERT_TRUE(presenter->present(region, [&](QPainter& painter, const QRect& rect) {
            drawn.push_back(rect);
            painter.fillRect(rect, color);
        }));
    }

    // Presents `region`, its first drawing writing `written` whole in `color` and settling the
    // pixels left uncleared for it, as a plate does.
    void presentSettling(const QRegion& region, const QRect& written, QColor color) {
        ASSERT_TRUE(presenter->present(region, [&](QPainter& painter, const QRect& rect) {
            drawn.push_back(rect);
            if (UnclearedPixels* left = UnclearedPixels::in(*static_cast<QImage*>(painter.device()))) {
                left->settle({&written, 1});
            }
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(written, color);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }));
    }

    // `pixel` as the server holds it: without its top byte in a window without alpha.
    QRgb asShown(QRgb pixel) const { return pixel & (pixels->hasAlpha() ? 0xffffffffu : 0x00ffffffu); }

    QImage shown() const { return test_support::xServerPixels(pixels->window, window->size(), pixels->imageFormat()); }

    void TearDown() override {
        presenter.reset();
        window.reset();
    }

    std::unique_ptr<PresentedWindow> window;
    std::unique_ptr<ShmWindowPresenter> presenter;
    std::optional<X11WindowPixels> pixels;
    std::vector<QRect> drawn;
};

TEST_F(ShmWindowPresenterTest, AFrameReplacesItsRegionOnTheServerAndLeavesTheRestAsTheLastFrameHadIt) {
    const QColor red(200, 0, 0, 255);
    const QColor blue(0, 0, 128, 128);
    ASSERT_NO_FATAL_FAILURE(present(QRect(10, 5, 5, 5), red));
    // The first frame into a segment draws the whole window, whatever it was asked for.
    ASSERT_EQ(drawn, std::vector<QRect>{window->rect()});
    ASSERT_NO_FATAL_FAILURE(present(QRegion(QRect(20, 10, 10, 10)) + QRect(35, 12, 5, 5), blue));
    // One rectangle: the region's bounds.
    EXPECT_EQ(drawn.back(), QRect(20, 10, 20, 10));

    const QImage image = shown();
    ASSERT_EQ(image.size(), window->size());
    EXPECT_EQ(image.pixel(5, 5), qPremultiply(red.rgba()));
    EXPECT_EQ(image.pixel(25, 15), qPremultiply(blue.rgba()));
    EXPECT_EQ(image.pixel(39, 19), qPremultiply(blue.rgba()));
    EXPECT_EQ(image.pixel(45, 25), qPremultiply(red.rgba()));
    const ShmWindowPresenter::Counters& counters = presenter->counters();
    EXPECT_EQ(counters.frames, 2u);
    EXPECT_EQ(counters.puts, 2u);
    EXPECT_EQ(counters.segments, 1u);
}

TEST_F(ShmWindowPresenterTest, AResizedWindowIsPresentedWholeFromASegmentOfItsNewSize) {
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    window->resize(90, 50);
    ASSERT_TRUE(runUntil([&] { return shown().size() == QSize(90, 50); }));
    ASSERT_NO_FATAL_FAILURE(present(QRect(0, 0, 4, 4), Qt::green));

    EXPECT_EQ(drawn.back(), QRect(0, 0, 90, 50));
    EXPECT_EQ(presenter->counters().segments, 2u);
    const QImage image = shown();
    EXPECT_EQ(image.pixel(89, 49), QColor(Qt::green).rgba());
}

TEST_F(ShmWindowPresenterTest, AFrameAfterTheServerReadTheLastOneDoesNotWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    // The server has handled every request sent before the picture it gives.
    ASSERT_FALSE(shown().isNull());
    ASSERT_NO_FATAL_FAILURE(present(QRect(1, 1, 2, 2), Qt::blue));
    EXPECT_EQ(presenter->counters().blockedWaits, 0u);
}

// A frame after one whose first drawing settled the pixels left uncleared for it leaves its own
// uncleared: what its drawing does not write whole is cleared all the same. One whose drawing
// then does not settle them is painted again over a clear, so nothing of the last frame shows.
TEST_F(ShmWindowPresenterTest, AFrameLeftUnclearedForItsFirstDrawingShowsNothingOfTheLastWhereItRepaints) {
    const QColor red(200, 0, 0, 255);
    const QColor green(0, 160, 0, 255);
    const QColor blue(0, 0, 128, 128);
    ASSERT_NO_FATAL_FAILURE(presentSettling(window->rect(), window->rect(), red));
    ASSERT_NO_FATAL_FAILURE(presentSettling(QRect(10, 5, 30, 20), QRect(15, 10, 10, 10), green));
    EXPECT_EQ(presenter->counters().leftUncleared, 1u);
    const QImage second = shown();
    EXPECT_EQ(asShown(second.pixel(20, 15)), asShown(green.rgba()));
    EXPECT_EQ(asShown(second.pixel(12, 7)), 0u) << "left uncleared, not cleared when settled";
    EXPECT_EQ(asShown(second.pixel(45, 15)), asShown(red.rgba()));

    ASSERT_NO_FATAL_FAILURE(present(QRect(10, 5, 30, 20), blue));
    const ShmWindowPresenter::Counters& counters = presenter->counters();
    EXPECT_EQ(counters.leftUncleared, 2u);
    EXPECT_EQ(counters.repaints, 1u);
    EXPECT_EQ(counters.frames, 3u);
    const QImage third = shown();
    for (const QPoint at : {QPoint(20, 15), QPoint(12, 7)}) {
        EXPECT_EQ(asShown(third.pixel(at)), asShown(qPremultiply(blue.rgba()))) << "at " << at.x() << ", " << at.y();
    }

    // Cleared before it, as ever: the last frame's drawing did not settle.
    ASSERT_NO_FATAL_FAILURE(present(QRect(0, 0, 4, 4), blue));
    EXPECT_EQ(presenter->counters().leftUncleared, 2u);
}

} // namespace
} // namespace zelmar::platform::qt
