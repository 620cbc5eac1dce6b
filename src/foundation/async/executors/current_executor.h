#pragma once

// CurrentExecutor: which executor's job is running on this thread. Every executor sets it around
// each job it runs (a Scope), so `Executor::isCurrent` and "resume on the executor that awaited"
// need no per-executor thread bookkeeping. Scopes nest: an inner one restores the outer on exit.

namespace zelmar {

class Executor;

class CurrentExecutor {
public:
    // The executor whose job runs on this thread, or null outside any job.
    static Executor* get();

    class Scope {
    public:
        explicit Scope(Executor* executor);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Executor* previous_;
    };
};

} // namespace zelmar
