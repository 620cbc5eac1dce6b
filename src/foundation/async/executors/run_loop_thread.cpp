#include "foundation/async/executors/run_loop_thread.h"

#include "foundation/async/executors/current_executor.h"

namespace zelmar {

RunLoopThread::RunLoopThread(std::string name, QualityOfService qos)
    : RunLoopThread(std::move(name), &RunLoopThread::runUntilInvalidated, qos) {}

RunLoopThread::RunLoopThread(std::string name, Body body, QualityOfService qos)
    : loop_(RunLoop::create(std::move(name))), qos_(qos) {
    thread_ = std::thread([loop = loop_, body = std::move(body)] {
        detail::nameCurrentThread(loop->name());
        {
            CurrentExecutor::Scope scope(loop.get());
            body(*loop);
        }
        loop->invalidate();
    });
}

RunLoopThread::~RunLoopThread() {
    stop();
}

void RunLoopThread::stop() {
    loop_->invalidate();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void RunLoopThread::runUntilInvalidated(RunLoop& loop) {
    const auto keepAlive = RunLoopSource::create([] {});
    loop.addSource(keepAlive);
    while (!loop.isInvalidated()) {
        loop.run();
    }
}

} // namespace zelmar
