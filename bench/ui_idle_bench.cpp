// Wake-ups of an idle window built on the view toolkit. The frame clock must tick only while
// something animates: after its last animation has ended, a window leaves nothing scheduled, so an
// idle program is never woken. Each benchmark runs the real main executor on Qt's event loop and the
// system clock, plays one animation to its end, then lets the program sit idle for 20 seconds
// (ZELMAR_IDLE_SECONDS to change it) and counts the context switches of all its threads in that
// time ("switches_per_s", from getrusage) and the frames delivered ("idle_frames", which must be
// 0). The baseline is the same program without the window, for what Qt itself costs.

#include "ui/animation/animated_value.h"
#include "ui/views/observed_widget.h"

#include "support/qt/qt_application.h"

#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/clocks/system_clock.h"
#include "foundation/observation/observed.h"

#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

namespace zelmar {
namespace {

int idleSeconds() {
    const int seconds = qEnvironmentVariableIntValue("ZELMAR_IDLE_SECONDS");
    return seconds > 0 ? seconds : 20;
}

long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// A bar whose length follows the model, animated.
class Bar final : public ui::ObservedWidget {
public:
    Bar(Observed<double>& length, ui::Animator& animator) : length_(length), shown_(animator, 0.0) {
        redrawOn(shown_.changed());
    }

protected:
    void refresh(const ui::Transaction& transaction) override { shown_.setTarget(length_.get(), transaction); }
    void paint(QPainter& painter) override {
        painter.fillRect(QRectF(0, 0, shown_.value() * width(), height()), QColor(40, 120, 220));
    }

private:
    Observed<double>& length_;
    ui::AnimatedValue<double> shown_;
};

// Runs the event loop for `seconds` and reports the context switches per second in that time.
void measureIdle(benchmark::State& state, const ui::Animator* animator) {
    const std::uint64_t framesBefore = animator != nullptr ? animator->frameCount() : 0;
    const long before = contextSwitches();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop idle;
    QTimer::singleShot(std::chrono::seconds(idleSeconds()), Qt::PreciseTimer, &idle, &QEventLoop::quit);
    idle.exec();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    state.counters["switches_per_s"] = static_cast<double>(contextSwitches() - before) / elapsed;
    if (animator != nullptr) {
        state.counters["idle_frames"] = static_cast<double>(animator->frameCount() - framesBefore);
        state.counters["ticking"] = animator->isTicking() ? 1 : 0;
    }
}

void IdleWindowAfterAnAnimation(benchmark::State& state) {
    test_support::offscreenQtApplication();
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor main(turnEnds);
    SystemClock clock;
    ui::Animator animator(clock, main);
    Observed<double> length(0.2);
    Bar bar(length, animator);
    bar.resize(300, 40);
    bar.show();
    // The window is shown and has drawn once before the animated change.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QEventLoop animating;
        ui::withAnimation(
            ui::Animation::easeInOut(0.35), [&] { length.set(length.get() > 0.5 ? 0.2 : 0.8); }, main,
            [&] { animating.quit(); });
        animating.exec();
        state.counters["animation_frames"] = static_cast<double>(animator.frameCount());
        measureIdle(state, &animator);
    }
}

void IdleBaselineWithoutWindow(benchmark::State& state) {
    test_support::offscreenQtApplication();
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor main(turnEnds);
    for (auto _ : state) {
        measureIdle(state, nullptr);
    }
}

BENCHMARK(IdleWindowAfterAnAnimation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleBaselineWithoutWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
