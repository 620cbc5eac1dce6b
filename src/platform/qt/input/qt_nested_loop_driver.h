#pragma once

// QtNestedLoopDriver: tracking loops on Qt's event loop. Each run is a nested QEventLoop that ends
// when woken, at its deadline (the injected clock's instant, timed on Qt's timers), or when the
// application is asked to quit (QCoreApplication::exit ends every loop). After a quit request
// every further run ends at once as interrupted.
// Main thread only; construct it after the application object.

#include "platform/input/event_loop.h"

#include <vector>

class QEventLoop;

namespace zelmar::platform::qt {

class QtNestedLoopDriver final : public NestedLoopDriver {
public:
    explicit QtNestedLoopDriver(Clock& clock) : clock_(clock) {}

    Result run(std::optional<Instant> deadline) override;
    void wake() override;
    // How deep the nested runs are now.
    std::size_t depth() const { return runs_.size(); }

private:
    struct Run {
        QEventLoop* loop = nullptr;
        bool woken = false;
        bool timedOut = false;
    };

    Clock& clock_;
    std::vector<Run*> runs_;
};

} // namespace zelmar::platform::qt
