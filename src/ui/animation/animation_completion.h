#pragma once

// AnimationCompletion: the completion of one animated transaction (`withAnimation(…, completion)`).
// The transaction and every animation started under it share it; when the last of them lets go,
// that is when every such animation has finished, been interrupted by a newer change or been
// removed, the completion is posted to its executor, once. A transaction that started no
// animation posts it as soon as the transaction ends. Never run inline.
// Main thread only; the executor must outlive the completion.

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>

namespace zelmar::ui {

class AnimationCompletion {
public:
    AnimationCompletion(Executor& executor, std::function<void()> completion)
        : executor_(executor), completion_(std::move(completion)) {}
    ~AnimationCompletion() {
        if (completion_) {
            executor_.post(std::move(completion_));
        }
    }
    AnimationCompletion(const AnimationCompletion&) = delete;
    AnimationCompletion& operator=(const AnimationCompletion&) = delete;

private:
    Executor& executor_;
    std::function<void()> completion_;
};

// What an animation holds while it runs: its share in the completion of the transaction that
// started it (null when that transaction had none).
using CompletionShare = std::shared_ptr<AnimationCompletion>;

} // namespace zelmar::ui
