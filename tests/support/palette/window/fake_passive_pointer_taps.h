/*
 * A test's emit finds a tap by its mask, queues the event, signals the tap's run-loop source and
 * blocks until the callback has returned on the thread that runs the loop. The owner's mutex
 * guards the list of taps and their queues, counts and sources, and its condition variable wakes
 * the waits to check again. A tap must come from createTap and then pass addToRunLoop before it
 * can take events, since the waits pass over a tap without a source. The owner must outlive its
 * taps, which hold a reference to it.
 */
#pragma once

// FakePassivePointerTaps: passive taps that a test feeds by hand. Events are queued for a tap and
// performed by its run-loop source on the pointer thread; `emit` waits until the tap thread has
// handled them, so a test never sleeps. Failures of creation, source, enabling and re-enabling can
// be switched on.

#include "palette/window/pointer/passive_pointer_taps.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zelmar::testing {

class FakePassivePointerTaps final : public PassivePointerTaps {
public:
    struct Failures {
        bool create = false;
        bool source = false;
        bool enable = false;
        bool reenable = false;
    };

    class Tap final : public PassivePointerTap {
    public:
        Tap(FakePassivePointerTaps& owner, std::uint64_t mask, Callback callback)
            : owner_(owner), mask_(mask), callback_(std::move(callback)) {}
        // The owner's list holds plain pointers, so the tap takes itself off; a pointer got
        // earlier from taps() or waitForTap dangles from here on.
        ~Tap() override {
            std::lock_guard guard(owner_.mutex_);
            std::erase(owner_.taps_, this);
        }
        Tap(const Tap&) = delete;
        Tap& operator=(const Tap&) = delete;

        bool addToRunLoop(RunLoop& loop) override {
            if (owner_.failures().source) {
                return false;
            }
            auto source = RunLoopSource::create([this] { performQueued(); });
            loop.addSource(source);
            {
                // Published only after the source is in the loop, so whoever finds the tap through
                // the waits signals a source that is already attached.
                std::lock_guard guard(owner_.mutex_);
                loop_ = loop.shared_from_this();
                source_ = std::move(source);
            }
            owner_.noteChange();
            return true;
        }
        void setEnabled(bool enabled) override {
            const Failures failures = owner_.failures();
            // The first call consults enable and later ones reenable, even if the first passed
            // false or was refused. With only reenable set, the first setEnabled(true) succeeds
            // and a second one leaves the tap disabled.
            enabled_ = enabled && !(enabledOnce_ ? failures.reenable : failures.enable);
            enabledOnce_ = true;
        }
        bool isEnabled() const override { return enabled_; }
        void invalidate() override {
            enabled_ = false;
            std::shared_ptr<RunLoopSource> source;
            {
                // The source is copied out under the mutex and invalidated after its release, so
                // that call does not hold the lock performQueued needs.
                std::lock_guard guard(owner_.mutex_);
                source = source_;
            }
            if (source) {
                source->invalidate();
            }
            {
                std::lock_guard guard(owner_.mutex_);
                // Stops performQueued before its next event and releases waitUntilHandled, as
                // events still queued will not be handled.
                invalidated_ = true;
            }
            owner_.changed_.notify_all();
        }

        std::uint64_t mask() const { return mask_; }
        bool isInvalidated() const {
            std::lock_guard guard(owner_.mutex_);
            return invalidated_;
        }

        // Any thread: queues an event for the tap thread.
        void post(std::uint32_t type, const BackgroundPointerEvent& event) {
            {
                std::lock_guard guard(owner_.mutex_);
                queue_.emplace_back(type, event);
                ++posted_;
            }
            // Needs a tap that addToRunLoop has accepted, because source and loop are set there;
            // emit gets this from waitForTap.
            std::shared_ptr<RunLoopSource> source;
            std::shared_ptr<RunLoop> loop;
            {
                std::lock_guard guard(owner_.mutex_);
                source = source_;
                loop = loop_;
            }
            source->signal();
            loop->wakeUp();
        }
        bool waitUntilHandled() {
            std::unique_lock lock(owner_.mutex_);
            // Compares counts because an event leaves the queue before its callback runs: with two
            // posted and the second still in its callback, the queue is empty but handled_ is 1
            // and posted_ is 2. The result is true after an invalidation too, and false after 20
            // seconds.
            return owner_.changed_.wait_for(lock, std::chrono::seconds(20),
                                            [this] { return handled_ == posted_ || invalidated_; });
        }

    private:
        friend class FakePassivePointerTaps;

        void performQueued() {
            for (;;) {
                std::pair<std::uint32_t, BackgroundPointerEvent> next;
                {
                    std::lock_guard guard(owner_.mutex_);
                    if (queue_.empty() || invalidated_) {
                        break;
                    }
                    next = queue_.front();
                    queue_.pop_front();
                }
                // Runs with the mutex free, since a callback that calls setEnabled takes the same
                // non-recursive mutex through failures().
                callback_(next.first, next.second);
                {
                    std::lock_guard guard(owner_.mutex_);
                    ++handled_;
                }
                owner_.changed_.notify_all();
            }
        }

        FakePassivePointerTaps& owner_;
        std::uint64_t mask_;
        Callback callback_;
        std::shared_ptr<RunLoop> loop_;
        std::shared_ptr<RunLoopSource> source_;
        bool enabled_ = false;
        bool enabledOnce_ = false;
        bool invalidated_ = false;
        std::deque<std::pair<std::uint32_t, BackgroundPointerEvent>> queue_;
        std::size_t posted_ = 0;
        std::size_t handled_ = 0;
    };

    std::unique_ptr<PassivePointerTap> createTap(std::uint64_t mask, Callback callback) override {
        std::lock_guard guard(mutex_);
        // Refused calls count as well.
        ++createCalls_;
        if (failures_.create) {
            return nullptr;
        }
        auto tap = std::make_unique<Tap>(*this, mask, std::move(callback));
        taps_.push_back(tap.get());
        return tap;
    }

    void setFailures(Failures failures) {
        std::lock_guard guard(mutex_);
        failures_ = failures;
    }
    Failures failures() const {
        std::lock_guard guard(mutex_);
        return failures_;
    }
    std::size_t createCalls() const {
        std::lock_guard guard(mutex_);
        return createCalls_;
    }
    // Live taps, oldest first.
    std::vector<Tap*> taps() const {
        std::lock_guard guard(mutex_);
        return taps_;
    }
    // The live tap with exactly this mask, once the tap thread has made it.
    Tap* waitForTap(std::uint64_t mask) {
        std::unique_lock lock(mutex_);
        Tap* found = nullptr;
        changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            // Reads the fields directly, since isInvalidated would lock the mutex already held
            // here. With several matches the newest wins, as the loop runs on to the end.
            for (Tap* tap : taps_) {
                if (tap->mask() == mask && !tap->invalidated_ && tap->source_) {
                    found = tap;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Waits until exactly `count` taps are live (made and not invalidated); false on time-out.
    bool waitForLiveTaps(std::size_t count) {
        std::unique_lock lock(mutex_);
        // A count of 0 holds at once while no tap has a source.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            return static_cast<std::size_t>(std::count_if(taps_.begin(), taps_.end(), [](const Tap* tap) {
                       return !tap->invalidated_ && tap->source_;
                   })) == count;
        });
    }
    // Sends one event through the live tap of `mask` and waits until the tap thread handled it.
    bool emit(std::uint64_t mask, std::uint32_t type, const BackgroundPointerEvent& event) {
        Tap* tap = waitForTap(mask);
        if (!tap) {
            return false;
        }
        tap->post(type, event);
        return tap->waitUntilHandled();
    }

private:
    void noteChange() { changed_.notify_all(); }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Failures failures_;
    std::size_t createCalls_ = 0;
    std::vector<Tap*> taps_;
};

} // namespace zelmar::testing
