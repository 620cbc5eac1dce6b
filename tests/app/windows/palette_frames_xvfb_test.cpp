// The palette window's frames as the X server holds them, after a sweep of the pointer along the
// palette has repainted it in parts: they have the pixels of the window painted from scratch, both
// when the window presents its frames through its own MIT-SHM segment and when it leaves them to
// Qt's backing store (ZELMAR_PRESENT_THROUGH_QT=1, or a server without MIT-SHM). Skipped on the offscreen platform;
// ctest runs each case in a process of its own under xvfb-run (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/x_server_pixels.h"

#include "palette/window/views/palette_hosting_widget.h"
#include "platform/qt/windows/x11_window_pixels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zelmar::app {
namespace {

class PaletteFramesXvfbTest : public PaletteProgramXvfbTest {
protected:
    views::PaletteHostingWidget* hostingWidget() {
        auto* panel = dynamic_cast<platform::qt::Panel*>(&window->panel().window());
        return panel ? dynamic_cast<views::PaletteHostingWidget*>(&panel->widget()) : nullptr;
    }

    // Sweeps the pointer from the first icon to the last, each magnified under it in turn: the
    // frames between repaint only the cells that change.
    void sweep() {
        ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(0));
        ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(2));
        ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(3));
    }

    // Expects the X server to hold the window's pixels as a paint of the whole window from scratch
    // draws them.
    void expectShowsWindowPaintedFromScratch(views::PaletteHostingWidget& hosting) {
        const auto pixels = platform::qt::X11WindowPixels::of(hosting);
        ASSERT_TRUE(pixels) << "the window's pixels are not laid out as an image's";
        const qreal ratio = hosting.devicePixelRatioF();
        QImage scratch((QSizeF(hosting.size()) * ratio).toSize(), pixels->imageFormat());
        scratch.setDevicePixelRatio(ratio);
        scratch.fill(Qt::transparent);
        hosting.render(&scratch, QPoint(), QRegion(), QWidget::DrawChildren);

        const QImage shown = test_support::xServerPixels(pixels->window, scratch.size(), pixels->imageFormat());
        ASSERT_EQ(shown.size(), scratch.size());
        int unlike = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                // A window without alpha holds undefined top bytes.
                const QRgb mask = pixels->hasAlpha() ? 0xffffffffu : 0x00ffffffu;
                unlike += (a[x] & mask) != (b[x] & mask) ? 1 : 0;
            }
        }
        EXPECT_EQ(unlike, 0) << "of " << shown.width() * shown.height() << " pixels";
        if (unlike != 0) {
            shown.save("presented_palette_window.png");
            scratch.save("palette_window_from_scratch.png");
        }
    }

    // Shows the palette, sweeps it, and expects the frames to have gone through Qt's backing store
    // with the pixels of a paint from scratch.
    void expectSweptThroughQtsStore() {
        ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
        views::PaletteHostingWidget* hosting = hostingWidget();
        ASSERT_NE(hosting, nullptr);
        ASSERT_NO_FATAL_FAILURE(sweep());

        EXPECT_EQ(hosting->presenter(), nullptr);
        EXPECT_FALSE(hosting->testAttribute(Qt::WA_PaintOnScreen));
        expectShowsWindowPaintedFromScratch(*hosting);
    }
};

TEST_F(PaletteFramesXvfbTest, ASweptFrameOnScreenHasThePixelsOfTheWindowPaintedFromScratch) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
    views::PaletteHostingWidget* hosting = hostingWidget();
    ASSERT_NE(hosting, nullptr);
    ASSERT_NE(hosting->presenter(), nullptr) << "the palette window leaves its frames to Qt";
    const platform::qt::ShmWindowPresenter::Counters before = hosting->presenter()->counters();
    ASSERT_NO_FATAL_FAILURE(sweep());

    const platform::qt::ShmWindowPresenter::Counters& after = hosting->presenter()->counters();
    EXPECT_GT(after.frames, before.frames + 10);
    EXPECT_EQ(after.puts, after.frames);
    // The plate, drawn first, settles what each frame leaves uncleared for it: never painted twice.
    EXPECT_GT(after.leftUncleared, before.leftUncleared + 10);
    EXPECT_EQ(after.repaints, before.repaints);
    expectShowsWindowPaintedFromScratch(*hosting);
}

TEST_F(PaletteFramesXvfbTest, AStillPaletteWindowGivesBackItsFrameBufferAndShowsTheSamePixels) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
    views::PaletteHostingWidget* hosting = hostingWidget();
    ASSERT_NE(hosting, nullptr);
    const platform::qt::ShmWindowPresenter* presenter = hosting->presenter();
    ASSERT_NE(presenter, nullptr) << "the palette window leaves its frames to Qt";
    // Once start-up's work is over, and again after a sweep once the palette has shrunk back and
    // stands still, the window's pixels are the server's alone.
    ASSERT_TRUE(runUntil([&] { return !presenter->holdsSegment(); })) << "the window keeps its buffer at rest";
    expectShowsWindowPaintedFromScratch(*hosting);

    const std::uint64_t segments = presenter->counters().segments;
    ASSERT_NO_FATAL_FAILURE(sweep());
    EXPECT_GT(presenter->counters().segments, segments);
    // Under the resting pointer the magnified palette stands still, and the next move draws again.
    runProgramUntil(
        clock, [] { return false; }, 20ms, 200);
    EXPECT_TRUE(presenter->holdsSegment()) << "the buffer was given back while the palette is magnified";
    expectShowsWindowPaintedFromScratch(*hosting);

    movePointerTo(Point(window->panel().window().frame().midX(), window->panel().window().frame().maxY() + 200));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, false) && !presenter->holdsSegment(); }))
        << "the window keeps its buffer once the pointer has left and the palette is still";
    expectShowsWindowPaintedFromScratch(*hosting);
}

TEST_F(PaletteFramesXvfbTest, AFrameDrawsOnlyWhatIsOnScreenAndAMoveBringsTheRestInDrawn) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(4));
    views::PaletteHostingWidget* hosting = hostingWidget();
    ASSERT_NE(hosting, nullptr);
    ASSERT_NE(hosting->presenter(), nullptr) << "the palette window leaves its frames to Qt";
    const QPoint placed = hosting->pos();
    const QRect screens = hosting->screen()->virtualGeometry();
    // Half of it past the screens' left end, then drawn whole from a new buffer.
    hosting->move(screens.left() - hosting->width() / 2, placed.y());
    ASSERT_TRUE(runUntil([&] { return hosting->mapToGlobal(QPoint()).x() == screens.left() - hosting->width() / 2; }));
    hosting->releaseFrameBuffer();
    const std::uint64_t frames = hosting->presenter()->counters().frames;
    hosting->update();
    ASSERT_TRUE(runUntil([&] { return hosting->presenter()->counters().frames > frames; }));

    hosting->move(placed);
    ASSERT_TRUE(runUntil([&] { return hosting->mapToGlobal(QPoint()) == placed; }));
    // Under a compositing manager X tells of no exposure: the move itself asks for what came on
    // screen, and the next turn draws it (the program would draw it at its next change, if ever).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hosting->presenter()->undrawnOnScreen().isEmpty()) << "what the move brought on screen is not drawn";
    expectShowsWindowPaintedFromScratch(*hosting);
}

class PaletteFramesThroughQtXvfbTest : public PaletteFramesXvfbTest {
protected:
    void SetUp() override {
        qputenv("ZELMAR_PRESENT_THROUGH_QT", "1");
        PaletteFramesXvfbTest::SetUp();
    }
    void TearDown() override {
        PaletteFramesXvfbTest::TearDown();
        qunsetenv("ZELMAR_PRESENT_THROUGH_QT");
    }
};

TEST_F(PaletteFramesThroughQtXvfbTest, ASweptFrameThroughQtsBackingStoreHasThePixelsOfTheWindowPaintedFromScratch) {
    expectSweptThroughQtsStore();
}

// Run on a server without MIT-SHM (Xvfb -extension MIT-SHM); skipped where the server has it.
class PaletteFramesWithoutShmXvfbTest : public PaletteFramesXvfbTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() == "xcb" && platform::qt::ShmWindowPresenter::isAvailable()) {
            GTEST_SKIP() << "the X server has MIT-SHM";
        }
        PaletteFramesXvfbTest::SetUp();
    }
};

TEST_F(PaletteFramesWithoutShmXvfbTest, ASweptFrameOnAServerWithoutMitShmGoesThroughQtsBackingStore) {
    expectSweptThroughQtsStore();
}

} // namespace
} // namespace zelmar::app
