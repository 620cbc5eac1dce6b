/*
 * Keeps the running nested loops as a stack of Run records: `run` pushes one and blocks in exec,
 * and `wake` or the deadline timer marks it and exits its loop.
 */
#include "platform/qt/input/qt_nested_loop_driver.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace zelmar::platform::qt {

NestedLoopDriver::Result QtNestedLoopDriver::run(std::optional<Instant> deadline) {
    QEventLoop loop;
    Run run{&loop};
    QTimer timer;
    if (deadline) {
        // Rounded up: 0.3 ms left becomes a 1 ms wait, not a timeout at once.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_.now());
        if (remaining.count() <= 0) {
            return Result::timedOut;
        }
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&run] {
            run.timedOut = true;
            run.loop->exit();
        });
        timer.start(remaining);
    }
    runs_.push_back(&run);
    loop.exec();
    runs_.pop_back();
    // A wake wins over a deadline that passed too.
    return run.woken ? Result::woken : run.timedOut ? Result::timedOut : Result::interrupted;
}

void QtNestedLoopDriver::wake() {
    if (!runs_.empty() && !runs_.back()->woken) {
        runs_.back()->woken = true;
        runs_.back()->loop->exit();
    }
}

} // namespace zelmar::platform::qt
