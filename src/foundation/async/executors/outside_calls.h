#pragma once

// Outside calls: calls that may never return because they wait on something outside the program
// (a read of a file on a file system that hangs, such as a FUSE or network folder). Linux cannot
// cancel such a read, so the caller does not make it on its own thread: it hands it to a thread of
// the process's shared workers and waits for it at most until a deadline. A call that has not
// returned by then is left to run on its thread, which nothing waits for (neither a queue's stop
// nor the end of the program), and the caller goes on with no answer; what the call returns later
// is dropped.
//
// - `callWithin` answers the call's result, or none once `within` passed first. The call must hold
//   what it uses by value: it may outlive the caller and everything the caller's owner holds.
// - A call given up on is not forgotten where what it made outlives it (a kernel watch, a file):
//   `late` gets what such a call answers once it returned after all (none when it threw), on the
//   call's thread, exactly when the caller had no answer; and while it runs, the call can ask
//   `outsideCallGivenUp()` before a step that only its caller should see done (a rename into place).
// - While a `QuittingScope` lives (the program's queues hold one while they stop), a wait ends
//   `kQuittingWait` after the scope began at the latest, so that no quit waits on a call that hangs;
//   waits that began before it are cut short at once.
// A child forked from the process, which has none of its threads, makes its calls in place.
// Safe from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace zelmar {

namespace detail {

// Runs `call` on a worker and waits for it as `callWithin` says; true once it returned. Otherwise
// `late` runs on the worker once the call returned.
bool runOutsideCall(std::function<void()> call, std::chrono::milliseconds within, std::function<void()> late = {});

} // namespace detail

// How long a call may still take while the program quits.
inline constexpr std::chrono::milliseconds kQuittingWait{100};

template <class Call, class Late>
auto callWithin(Call call, std::chrono::milliseconds within, Late late) -> std::optional<decltype(call())> {
    using Result = decltype(call());
    // Shared with the call: a call that is given up on writes here after the caller has gone.
    auto result = std::make_shared<std::optional<Result>>();
    std::function<void()> lateAnswer;
    if constexpr (!std::is_same_v<Late, std::nullptr_t>) {
        lateAnswer = [result, late = std::move(late)]() mutable { late(std::move(*result)); };
    }
    const bool returned = detail::runOutsideCall(
        [result, call = std::move(call)]() mutable {
            Result value = call();
            *result = std::move(value);
        },
        within, std::move(lateAnswer));
    if (!returned) {
        return std::nullopt;
    }
    return std::move(*result);
}

template <class Call> auto callWithin(Call call, std::chrono::milliseconds within) -> std::optional<decltype(call())> {
    return callWithin(std::move(call), within, nullptr);
}

// How many calls this process has handed to another thread so far, for tests and diagnostics.
std::uint64_t outsideCallsHandedOver();

// Within an outside call, whether its caller gave up waiting for it; false on any other thread.
bool outsideCallGivenUp();

// While it lives, the calling thread makes its outside calls itself, as a call already made
// outside does: for reads the caller knows cannot hang (of files on a disk), which then hand
// nothing over and wake no other thread. Scopes nest.
class InPlaceOutsideCalls {
public:
    InPlaceOutsideCalls();
    ~InPlaceOutsideCalls();
    InPlaceOutsideCalls(const InPlaceOutsideCalls&) = delete;
    InPlaceOutsideCalls& operator=(const InPlaceOutsideCalls&) = delete;

private:
    bool before_;
};

class QuittingScope {
public:
    QuittingScope();
    ~QuittingScope();
    QuittingScope(const QuittingScope&) = delete;
    QuittingScope& operator=(const QuittingScope&) = delete;
};

} // namespace zelmar
