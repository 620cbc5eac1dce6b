// Translucent windows on an X server without a compositing manager (Xvfb alone): each takes the
// shape of what it draws, so that its clear parts show what lies beneath instead of black, and
// gives the shape up while a compositing manager runs. Skipped on the offscreen platform; ctest
// runs it under xvfb-run without a compositor (see tests/CMakeLists.txt).

#include "platform/qt/windows/compositing_watch.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/transparent_window_widget.h"
#include "platform/qt/windows/window_shape.h"
#include "support/qt/qt_application.h"
#include "support/qt/x_window_shape.h"
#include "support/sim/sim_world_fixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::platform::qt {
namespace {

// A translucent window that draws one opaque rectangle.
class RectangleWidget final : public QWidget {
public:
    RectangleWidget() { setAttribute(Qt::WA_TranslucentBackground); }
    QRect drawn{20, 20, 60, 40};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(drawn, Qt::darkBlue); }
};

class WindowShapeXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry);
        watch = CompositingWatch::ofApplication();
        ASSERT_NE(watch, nullptr);
        ASSERT_FALSE(watch->isCompositing()) << "runs without a compositing manager";
    }
    void TearDown() override {
        panel.reset();
        stack.reset();
    }

    Panel& show(std::unique_ptr<QWidget> widget) {
        panel = std::make_unique<Panel>(*stack, std::move(widget));
        panel->setFrame(Rect(200, 300, 100, 80));
        panel->orderFront();
        return *panel;
    }

    template <typename Done> static bool runUntil(Done done) {
        for (int round = 0; round < 500 && !done(); ++round) {
            QEventLoop turn;
            QTimer::singleShot(10, &turn, &QEventLoop::quit);
            turn.exec();
        }
        return done();
    }

    std::optional<QRegion> shape() const {
        return test_support::xBoundingShape(static_cast<std::uint32_t>(panel->widget().internalWinId()));
    }
    // Shaped to hold `inside` and not `outside`.
    bool isShaped(QPoint inside, QPoint outside) const {
        const auto region = shape();
        return region && region->contains(inside) && !region->contains(outside);
    }

    std::unique_ptr<QtWindowStack> stack;
    std::unique_ptr<Panel> panel;
    CompositingWatch* watch = nullptr;
};

TEST_F(WindowShapeXvfbTest, AWindowPaintedThroughQtTakesTheShapeOfWhatItDrawsAndFollowsIt) {
    auto widget = std::make_unique<RectangleWidget>();
    RectangleWidget& drawing = *widget;
    show(std::move(widget));
    ASSERT_TRUE(runUntil([&] { return isShaped({50, 40}, {5, 5}); })) << "shape: " << shape().has_value();
    EXPECT_EQ(*shape(), QRegion(20, 20, 60, 40));

    drawing.drawn = QRect(0, 0, 30, 30);
    drawing.update();
    ASSERT_TRUE(runUntil([&] { return isShaped({5, 5}, {50, 40}); }));
    EXPECT_EQ(*shape(), QRegion(0, 0, 30, 30));

    // Grown, it shows what it draws beyond its first size.
    drawing.drawn = QRect(120, 100, 60, 40);
    panel->setFrame(Rect(200, 300, 200, 160));
    ASSERT_TRUE(runUntil([&] { return isShaped({150, 120}, {5, 5}); }));
    EXPECT_EQ(*shape(), QRegion(120, 100, 60, 40));
}

// The server may hold a window larger than Qt has it yet: a resize Qt has not taken. Its first
// shape still shows only what the window drew, none of the part Qt does not know of.
TEST_F(WindowShapeXvfbTest, TheFirstShapeShowsOnlyWhatTheWindowDrewWhereverTheServerMadeItLarger) {
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(100, 80);
    const auto native = static_cast<std::uint32_t>(window.winId());
    xcb_connection_t* connection = qtX11Connection();
    ASSERT_NE(connection, nullptr);
    const std::uint32_t serverSize[] = {200, 160};
    xcb_configure_window(connection, native, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, serverSize);

    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(20, 20, 60, 40), Qt::darkBlue);
    WindowShape shape(window, [] {});
    // No event runs in between: Qt keeps its size.
    shape.frameDrawn(image, image.rect());
    ASSERT_EQ(window.size(), QSize(100, 80));
    const std::optional<QRegion> shown = test_support::xBoundingShape(native);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, QRegion(20, 20, 60, 40));
}

TEST_F(WindowShapeXvfbTest, AWindowThatShowsNothingShowsNoPixel) {
    show(std::make_unique<TransparentWindowWidget>());
    ASSERT_TRUE(runUntil([&] { return shape().has_value(); }));
    EXPECT_TRUE(shape()->isEmpty());
}

TEST_F(WindowShapeXvfbTest, ACompositorThatStartsLaterRemovesTheShapeAndOneThatStopsRestoresIt) {
    show(std::make_unique<RectangleWidget>());
    ASSERT_TRUE(runUntil([&] { return isShaped({50, 40}, {5, 5}); }));

    test_support::TestCompositor compositor;
    ASSERT_TRUE(compositor.isStarted()) << "xcompmgr is not installed (scripts/install-deps)";
    ASSERT_TRUE(runUntil([&] { return watch->isCompositing() && !shape(); }));

    compositor.stop();
    ASSERT_TRUE(runUntil([&] { return !watch->isCompositing() && isShaped({50, 40}, {5, 5}); }));
}

} // namespace
} // namespace zelmar::platform::qt
