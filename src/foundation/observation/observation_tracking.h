#pragma once

// withObservationTracking(apply, onChange): runs `apply` now and records every Observed property it
// reads. The first later assignment that changes one of them calls `onChange` once, synchronously,
// before the new value is stored; the tracking is then spent (all its registrations are gone) until
// the caller arms a new one. Main thread only.
//
// Results: for an `apply` returning void, the ObservationHandle; otherwise a TrackedResult holding
// a copy of apply's result and the handle (`auto [value, handle] = withObservationTracking(...)`).
// Dropping the handle cancels the tracking. When `apply` reads nothing the handle is empty and
// `onChange` never runs. When `apply` throws, the exception propagates and nothing is armed.
//
// Nested tracking: a read inside a nested withObservationTracking registers with that inner
// tracking, and when the inner `apply` ends its reads are added to the enclosing scope as well, so
// the outer tracking also fires for them. This matches Swift's Observation framework: a view whose
// body runs a tracked helper still refreshes when the helper's inputs change.
//
// withoutObservationTracking(body): runs `body` with no tracking in force, so its reads become
// dependencies of no enclosing tracking: for work that a tracked function does but does not depend
// on (moving windows from inside a tracked layout pass).
//
// Inside `onChange` the changed property still holds its old value. A handler that re-arms by
// calling withObservationTracking directly reads that old value and misses the assignment in
// progress; code that wants to react to the new state uses `observe` (observe.h), which defers the
// reaction to the main executor.

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observation_registrar.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace zelmar {

template <class R> struct [[nodiscard]] TrackedResult {
    R value;
    ObservationHandle handle;
};

template <class Apply, class OnChange>
requires std::invocable<Apply&> && std::constructible_from<std::function<void()>, OnChange>
auto withObservationTracking(Apply&& apply, OnChange&& onChange) {
    ZELMAR_ASSERT_MAIN();
    using Result = std::remove_cvref_t<std::invoke_result_t<Apply&>>;
    detail::TrackingScope scope;
    if constexpr (std::is_void_v<Result>) {
        std::invoke(apply);
        return scope.install(std::function<void()>(std::forward<OnChange>(onChange)));
    } else {
        Result value = std::invoke(apply);
        ObservationHandle handle = scope.install(std::function<void()>(std::forward<OnChange>(onChange)));
        return TrackedResult<Result>{std::move(value), std::move(handle)};
    }
}

template <class Body>
requires std::invocable<Body&>
decltype(auto) withoutObservationTracking(Body&& body) {
    ZELMAR_ASSERT_MAIN();
    struct Restore {
        detail::TrackingScope* saved;
        ~Restore() { detail::currentTrackingScope = saved; }
    } restore{std::exchange(detail::currentTrackingScope, nullptr)};
    return std::invoke(body);
}

} // namespace zelmar
