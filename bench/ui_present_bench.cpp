// What it costs to put a frame of a translucent window on the X server: through Qt's backing store
// (which clears the region with a painter and, since each frame meets the last one put, waits for
// a round trip first) and through a MIT-SHM segment of our own (ShmWindowPresenter). Each frame
// repaints the same 687x179 rectangle of a 1472x375 window, about what a sweep along a palette
// repaints, with a fill over a third of it. Process CPU time (Qt's event thread included) and real
// time per frame; the real time shows the waits. "LeftToItsDrawing": the fill is written whole
// (as a palette's plate writes itself) and settles the pixels the frame left uncleared for it, so
// that only the rest of the rectangle is cleared. Between frames the server catches up, untimed. Needs an X server with
// MIT-SHM, e.g.
//   xvfb-run -a -s "-screen 0 1600x900x24" scripts/with-compositor env QT_QPA_PLATFORM=xcb
//   build/default/bench/ui_present_bench

#include "platform/qt/windows/shm_window_presenter.h"
#include "platform/qt/windows/uncleared_pixels.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include <memory>
#include <utility>

namespace zelmar::platform::qt {
namespace {

const QRect kRepainted(400, 150, 687, 179);

QRect filled(const QRect& rect) {
    return {rect.left(), rect.bottom() - rect.height() / 3, rect.width(), rect.height() / 3};
}

// Over a clear, laying the fill source-over gives what writing it does.
void drawFrame(QPainter& painter, const QRect& rect) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(filled(rect), QColor(40, 40, 48, 200));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawFrameWhole(QPainter& painter, const QRect& rect) {
    const QRect written = filled(rect);
    if (UnclearedPixels* uncleared = UnclearedPixels::in(*static_cast<QImage*>(painter.device()))) {
        uncleared->settle({&written, 1});
    }
    drawFrame(painter, rect);
}

class FrameWindow final : public QWidget {
public:
    FrameWindow(bool ownSegment, ShmWindowPresenter::Paint draw) : draw_(std::move(draw)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_PaintOnScreen, ownSegment);
        setGeometry(0, 0, 1472, 375);
    }
    QPaintEngine* paintEngine() const override {
        return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
    }
    std::unique_ptr<ShmWindowPresenter> presenter;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (testAttribute(Qt::WA_PaintOnScreen)) {
            if (!presenter) {
                presenter = ShmWindowPresenter::forWindow(*this);
            }
            if (presenter) {
                presenter->present(event->region(), draw_);
            }
            return;
        }
        QPainter painter(this);
        drawFrame(painter, event->region().boundingRect());
    }

private:
    ShmWindowPresenter::Paint draw_;
};

bool shownAndExposed(QWidget& window) {
    window.show();
    for (int turn = 0; turn < 100; ++turn) {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            return true;
        }
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

void presentFrames(benchmark::State& state, bool ownSegment, ShmWindowPresenter::Paint draw = drawFrame) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Without a display Qt's X platform would abort the whole run.
        state.SkipWithError("needs an X server with MIT-SHM");
        return;
    }
    test_support::qtApplication();
    if (QGuiApplication::platformName() != "xcb" || !ShmWindowPresenter::isAvailable()) {
        state.SkipWithError("needs an X server with MIT-SHM");
        return;
    }
    FrameWindow window(ownSegment, std::move(draw));
    if (!shownAndExposed(window)) {
        state.SkipWithError("the window is not exposed");
        return;
    }
    xcb_connection_t* connection = qtX11Connection();
    for (auto _ : state) {
        window.repaint(kRepainted);
        QCoreApplication::processEvents();
        // Frames come a display refresh apart, by when the server has long handled the last one.
        state.PauseTiming();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        state.ResumeTiming();
    }
    if (window.presenter) {
        const ShmWindowPresenter::Counters& counters = window.presenter->counters();
        state.counters["blocked"] = static_cast<double>(counters.blockedWaits);
        state.counters["puts"] = static_cast<double>(counters.puts);
        state.counters["left_uncleared"] = static_cast<double>(counters.leftUncleared);
    }
}

void BM_PresentThroughQtsBackingStore(benchmark::State& state) {
    presentFrames(state, false);
}
BENCHMARK(BM_PresentThroughQtsBackingStore)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3000);

void BM_PresentThroughOwnSegment(benchmark::State& state) {
    presentFrames(state, true);
}
BENCHMARK(BM_PresentThroughOwnSegment)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3000);

void BM_PresentThroughOwnSegmentLeftToItsDrawing(benchmark::State& state) {
    presentFrames(state, true, drawFrameWhole);
}
BENCHMARK(BM_PresentThroughOwnSegmentLeftToItsDrawing)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3000);

} // namespace
} // namespace zelmar::platform::qt

BENCHMARK_MAIN();
