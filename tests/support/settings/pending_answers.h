#pragma once

// Answers that a test gives later: each `wait()` is a task that suspends until the test resumes it
// with `answer(index, value)` (in the order the waits began), so the test decides when and in which
// order the operations behind a model finish.

#include "foundation/async/continuation.h"
#include "foundation/async/task.h"

#include <optional>
#include <vector>

namespace zelmar::test_support {

template <typename T> class PendingAnswers {
public:
    Task<T> wait() {
        const auto hand = [this](Continuation<T> continuation) { waiting_.push_back(std::move(continuation)); };
        co_return co_await withCheckedContinuation<T>(hand);
    }
    std::size_t count() const { return waiting_.size(); }
    void answer(std::size_t index, T value) {
        waiting_.at(index).resume(std::move(value));
        answered_.resize(waiting_.size());
        answered_[index] = true;
    }
    // Answers every wait the test left open with `value`: a wait never answered would be a dropped
    // continuation, which debug builds stop at.
    void answerRest(const T& value) {
        for (std::size_t index = 0; index < waiting_.size(); ++index) {
            if (index >= answered_.size() || !answered_[index]) {
                answer(index, value);
            }
        }
    }

private:
    std::vector<Continuation<T>> waiting_;
    std::vector<bool> answered_;
};

} // namespace zelmar::test_support
