#pragma once

// ZelmarVekMinimizationAnimationSession: one run of one flight. It starts once, follows a
// destination that moves while it runs, can be cancelled, and ends exactly once: `onFinish` is
// called and the awaiting `animate` returns, both at most once.
//
// - Completions of the renderer are told apart by a segment number that grows with every start,
//   update and retarget: a completion of an earlier segment is stale and ignored.
// - After the end an update moves the final image to the new destination without finishing again.
// Main thread only; renderer completions arrive there.

#include "foundation/async/continuation.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// What a flight's effect does; the genie and scale renderers implement it, in viewport coordinates.
class ZelmarVekMinimizationAnimationRenderer {
public:
    virtual ~ZelmarVekMinimizationAnimationRenderer() = default;

    // A new destination; starts nothing.
    virtual void update(Rect destinationFrame, Rect viewportBounds) = 0;
    // Flies from where the image is to the destination; `completion` runs once, when it ends.
    virtual void start(double duration, std::function<void()> completion) = 0;
    // Bends the running flight toward the destination set last; the pending completion is dropped.
    virtual void retarget(double duration, std::function<void()> completion) = 0;
    // Stops at once; the pending completion is dropped.
    virtual void cancel() = 0;
};

class ZelmarVekMinimizationAnimationSession
    : public std::enable_shared_from_this<ZelmarVekMinimizationAnimationSession> {
public:
    enum class State { ready, running, finished, cancelled };

    static std::shared_ptr<ZelmarVekMinimizationAnimationSession>
    create(std::shared_ptr<ZelmarVekMinimizationAnimationRenderer> renderer, std::function<double()> now,
           std::function<void()> onFinish);

    // Runs the flight and returns when the session ends; at once unless it is ready.
    Task<void> animate(double duration);
    void update(Rect destinationFrame, Rect viewportBounds);
    void cancel();

    State state() const { return state_; }

private:
    ZelmarVekMinimizationAnimationSession(std::shared_ptr<ZelmarVekMinimizationAnimationRenderer> renderer,
                                          std::function<double()> now, std::function<void()> onFinish)
        : renderer_(std::move(renderer)), now_(std::move(now)), onFinish_(std::move(onFinish)) {}

    static Task<void> animateIn(std::shared_ptr<ZelmarVekMinimizationAnimationSession> self, double duration);
    std::function<void()> completion();
    void finish();

    std::shared_ptr<ZelmarVekMinimizationAnimationRenderer> renderer_;
    State state_ = State::ready;
    std::optional<Continuation<void>> continuation_;
    std::function<double()> now_;
    std::function<void()> onFinish_;
    double deadline_ = 0;
    std::uint64_t segment_ = 0;
};

} // namespace zelmar
