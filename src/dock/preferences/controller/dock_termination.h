#pragma once

// DockTermination: where the Dock settings controller's quit stands: the preparation has begun,
// the restoration ran (terminating: no change is made any more), the quit was answered
// (finished), and the completion through which a quit that waits for a Dock restart is answered.
//
// - `wait` keeps the first completion and starts the bound: the quit is answered at the latest
//   `kWaitBound` after it began to wait, with a log line, whatever the restart does.
// - `finish` answers the waiting quit once; later calls only keep it finished.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"

#include <functional>

namespace zelmar {

class DockTermination {
public:
    static constexpr Duration kWaitBound = std::chrono::seconds(10);

    explicit DockTermination(DockReloadScheduler scheduler) : scheduler_(std::move(scheduler)) {}
    ~DockTermination();

    DockTermination(const DockTermination&) = delete;
    DockTermination& operator=(const DockTermination&) = delete;

    bool preparationStarted() const { return preparationStarted_; }
    void notePreparationStarted() { preparationStarted_ = true; }
    bool isTerminating() const { return isTerminating_; }
    void noteTerminating() { isTerminating_ = true; }
    bool isFinished() const { return finished_; }
    // A quit may still be waiting: set by the preparation, cleared by the final pass.
    bool allowsWait() const { return allowsWait_; }
    void setAllowsWait(bool allows) { allowsWait_ = allows; }

    void wait(std::function<void()> completion);
    void finish();
    // The final pass: nobody is answered any more.
    void dropCompletion() { completion_ = nullptr; }

private:
    void cancelBound();

    DockReloadScheduler scheduler_;
    bool preparationStarted_ = false;
    bool isTerminating_ = false;
    bool allowsWait_ = false;
    bool finished_ = false;
    std::function<void()> completion_;
    std::function<void()> cancelBound_;
};

} // namespace zelmar
