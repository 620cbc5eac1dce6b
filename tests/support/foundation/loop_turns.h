#pragma once

// The turns of a loop as a test begins them, for work that asks a turn share (TurnShare): each
// turn has a number and began some time before now, so a test makes a turn whose share is spent
// before anything asks. Its turn-end markers are jobs of a manual executor, run within the loop's
// turn. `SharingExecutor` posts to a manual executor and offers a given share.

#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/turn_end_source.h"
#include "foundation/async/executors/turn_share.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zelmar::test_support {

class LoopTurnEnds final : public TurnEndSource {
public:
    explicit LoopTurnEnds(ManualExecutor& markers) : markers_(markers) {}
    void whenTurnEnds(std::function<void()> ended) override { markers_.post(std::move(ended)); }
    std::optional<Turn> currentTurn() const override { return turn_; }

    // Begins the loop's next turn, `ago` before now.
    void beginTurn(std::chrono::steady_clock::duration ago) {
        turn_ = Turn{turn_ ? turn_->number + 1 : 1, std::chrono::steady_clock::now() - ago};
    }

private:
    ManualExecutor& markers_;
    std::optional<Turn> turn_;
};

class SharingExecutor final : public Executor {
public:
    SharingExecutor(ManualExecutor& turns, TurnShare& share) : turns_(turns), share_(share) {}
    void post(Job job) override { turns_.post(std::move(job)); }
    bool isCurrent() const override { return turns_.isCurrent(); }
    const std::string& name() const override { return turns_.name(); }
    TurnShare* turnShare() override { return &share_; }

private:
    ManualExecutor& turns_;
    TurnShare& share_;
};

} // namespace zelmar::test_support
