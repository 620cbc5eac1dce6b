// The presenter on a real X server (Xvfb, beside a compositing manager): what it puts is what the
// server holds, a frame repaints only its region, a resized window gets a segment of its new size
// into which the first frame draws the whole window, and a frame waits for the server to have read
// the last one unless an event or a reply has shown it did. Skipped off X and where the server has
// no MIT-SHM.

#include "platform/qt/windows/shm_window_presenter.h"

#include "platform/qt/windows/uncleared_pixels.h"

#include "support/qt/qt_application.h"
#include "support/qt/x_server_pixels.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A second client of the same server that touches a property of one window of ours: the event
// that makes reaches our connection stamped with the last of our requests the server had handled
// when it sent it. It notes when Qt's main thread takes that event.
class OtherClient final : public QAbstractNativeEventFilter {
public:
    explicit OtherClient(std::uint32_t window) : connection_(xcb_connect(nullptr, nullptr)), window_(window) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(kName), kName), nullptr),
            &std::free);
        stamp_ = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~OtherClient() override { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool isConnected() const { return xcb_connection_has_error(connection_) == 0 && stamp_ != XCB_ATOM_NONE; }

    // Returns once the server has handled the change, so its event is stamped by then.
    void touch() {
        const std::uint32_t value = 1;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, stamp_, XCB_ATOM_CARDINAL, 32, 1, &value);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    bool touchTaken() const { return touchTaken_; }

    // The pixel the server holds at (x, y) of the window, as 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) {
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_,
                                              static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
                                nullptr),
            &std::free);
        std::uint32_t value = 0;
        if (reply && xcb_get_image_data_length(reply.get()) == 4) {
            std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
        }
        return value;
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            touchTaken_ = touchTaken_ || (notify->window == window_ && notify->atom == stamp_);
        }
        return false;
    }

private:
    static constexpr const char* kName = "ZELMAR_TEST_STAMP";
    xcb_connection_t* connection_;
    std::uint32_t window_;
    xcb_atom_t stamp_ = XCB_ATOM_NONE;
    bool touchTaken_ = false;
};

TEST(X11RequestProgressTest, ASequenceComparesWithARequestAcrossTheWrapOfXcbsNumbering) {
    struct Case {
        std::uint32_t sequence;
        std::uint32_t request;
        bool atOrAfter;
    };
    const Case cases[] = {
        {7, 7, true},
        {8, 7, true},
        {6, 7, false},
        {0x00000002, 0xfffffffe, true},
        {0xfffffffe, 0x00000002, false},
        {0x00010001, 0x0000ffff, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAtOrAfter(c.sequence, c.request), c.atOrAfter) << c.sequence << " against " << c.request;
    }
}

class ShmWindowPresenterXvfbTest : public ::testing::Test {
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

TEST_F(ShmWindowPresenterXvfbTest, AFrameReplacesItsRegionOnTheServerAndLeavesTheRestAsTheLastFrameHadIt) {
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

TEST_F(ShmWindowPresenterXvfbTest, AResizedWindowIsPresentedWholeFromASegmentOfItsNewSize) {
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    window->resize(90, 50);
    ASSERT_TRUE(runUntil([&] { return shown().size() == QSize(90, 50); }));
    ASSERT_NO_FATAL_FAILURE(present(QRect(0, 0, 4, 4), Qt::green));

    EXPECT_EQ(drawn.back(), QRect(0, 0, 90, 50));
    EXPECT_EQ(presenter->counters().segments, 2u);
    const QImage image = shown();
    EXPECT_EQ(image.pixel(89, 49), QColor(Qt::green).rgba());
}

TEST_F(ShmWindowPresenterXvfbTest, AFrameAfterTheServerReadTheLastOneDoesNotWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    // The server has handled every request sent before the picture it gives.
    ASSERT_FALSE(shown().isNull());
    ASSERT_NO_FATAL_FAILURE(present(QRect(1, 1, 2, 2), Qt::blue));
    EXPECT_EQ(presenter->counters().blockedWaits, 0u);
}

TEST_F(ShmWindowPresenterXvfbTest, AFrameAfterAnEventStampedBeforeTheLastPutAsksTheServerAndWaits) {
    OtherClient other(pixels->window);
    ASSERT_TRUE(other.isConnected());
    // Stamped before the put below is sent, taken by the main thread only after it.
    other.touch();
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    ASSERT_TRUE(runUntil([&] { return other.touchTaken(); }));
    ASSERT_NO_FATAL_FAILURE(present(QRect(1, 1, 2, 2), Qt::blue));
    EXPECT_EQ(presenter->counters().blockedWaits, 1u);
}

TEST_F(ShmWindowPresenterXvfbTest, AFrameAfterAnEventStampedWithTheLastPutDoesNotWait) {
    OtherClient other(pixels->window);
    ASSERT_TRUE(other.isConnected());
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    // Once the other client sees the put's pixels the server has handled it, so the event it makes
    // next is stamped with the put (nothing of ours follows it) and no reply of ours tells as much.
    const std::uint32_t red = QColor(Qt::red).rgba();
    bool putShown = false;
    for (int attempt = 0; attempt < 1000 && !putShown; ++attempt) {
        putShown = other.pixel(3, 3) == red;
    }
    ASSERT_TRUE(putShown);
    other.touch();
    ASSERT_TRUE(runUntil([&] { return other.touchTaken(); }));
    ASSERT_NO_FATAL_FAILURE(present(QRect(1, 1, 2, 2), Qt::blue));
    EXPECT_EQ(presenter->counters().blockedWaits, 0u);
}

// A frame after one whose first drawing settled the pixels left uncleared for it leaves its own
// uncleared: what its drawing does not write whole is cleared all the same. One whose drawing
// then does not settle them is painted again over a clear, so nothing of the last frame shows.
TEST_F(ShmWindowPresenterXvfbTest, AFrameLeftUnclearedForItsFirstDrawingShowsNothingOfTheLastWhereItRepaints) {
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

TEST_F(ShmWindowPresenterXvfbTest, AFrameDrawsOnlyTheOnScreenPartAndAMoveBringsTheRestInDrawn) {
    const QRect desktop = window->screen()->virtualGeometry();
    // Only its first 20 pixels on screen, as a palette far longer than its display.
    window->move(desktop.right() + 1 - 20, 40);
    ASSERT_TRUE(runUntil([&] { return window->mapToGlobal(QPoint()).x() == desktop.right() + 1 - 20; }));
    ASSERT_NO_FATAL_FAILURE(present(window->rect(), Qt::red));
    ASSERT_EQ(drawn, std::vector<QRect>{QRect(0, 0, 20, 30)});
    EXPECT_EQ(presenter->undrawnOnScreen(), QRegion());

    window->move(desktop.left() + 40, 40);
    ASSERT_TRUE(runUntil([&] { return window->mapToGlobal(QPoint()).x() == desktop.left() + 40; }));
    EXPECT_EQ(presenter->undrawnOnScreen(), QRegion(QRect(20, 0, 40, 30)));
    // A frame of a small change draws what the move brought on screen with it.
    ASSERT_NO_FATAL_FAILURE(present(QRect(0, 0, 4, 4), Qt::red));
    EXPECT_EQ(drawn.back(), QRect(0, 0, 60, 30));
    EXPECT_EQ(presenter->undrawnOnScreen(), QRegion());
    EXPECT_EQ(shown().pixel(50, 15), QColor(Qt::red).rgba());
}

} // namespace
} // namespace zelmar::platform::qt
