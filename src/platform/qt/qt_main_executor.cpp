/*
 * Runs jobs on the Qt main thread by wrapping each one in an event posted to a private receiver
 * object. Qt delivers the event on the receiver's thread, where the receiver marks the executor as
 * current and runs the job. The receiver pointer, guarded by the mutex, doubles as the open flag:
 * once it is null, posts are dropped.
 */
#include "platform/qt/qt_main_executor.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/async/executors/main_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <cassert>
#include <utility>

namespace zelmar::platform::qt {
namespace {

QEvent::Type jobEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class JobEvent final : public QEvent {
public:
    explicit JobEvent(Job job) : QEvent(jobEventType()), job_(std::move(job)) {}
    // The job is moved out before it runs, leaving the event empty.
    void run(const Executor& executor) { runJob(std::exchange(job_, nullptr), executor); }

private:
    Job job_;
};

class JobReceiver final : public QObject {
public:
    explicit JobReceiver(Executor& executor) : executor_(executor) {}

    bool event(QEvent* event) override {
        if (event->type() != jobEventType()) {
            return QObject::event(event);
        }
        // isCurrent reads what this scope sets, so it must be in place before the job starts.
        CurrentExecutor::Scope scope(&executor_);
        static_cast<JobEvent*>(event)->run(executor_);
        return true;
    }

private:
    Executor& executor_;
};

} // namespace

QtMainExecutor::QtMainExecutor(TurnEndSource& turns) : turnShare_(turns), receiver_(new JobReceiver(*this)) {
    assert(QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread());
    setMainThread();
}

QtMainExecutor::~QtMainExecutor() {
    ZELMAR_ASSERT_MAIN();
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Only the pointer is taken under the lock: a job destroyed with the receiver may call
        // post, which locks the same mutex and would deadlock.
        receiver = std::exchange(receiver_, nullptr);
    }
    // Deleting the receiver discards its pending events, destroying their jobs; whatever those
    // post meanwhile is dropped.
    delete receiver;
}

void QtMainExecutor::post(Job job) {
    std::unique_lock lock(mutex_);
    if (receiver_ == nullptr) {
        lock.unlock();
        return;
    }
    QCoreApplication::postEvent(receiver_, new JobEvent(std::move(job)));
}

bool QtMainExecutor::isCurrent() const {
    return CurrentExecutor::get() == this;
}

std::function<void()> QtMainLoop::watch(int descriptor, std::function<void()> ready) {
    ZELMAR_ASSERT_MAIN();
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [ready = std::move(ready)] { ready(); });
    // Calling the returned function ends the watch. Nothing else deletes the notifier, so it is to
    // be called exactly once.
    return [notifier] { delete notifier; };
}

} // namespace zelmar::platform::qt
