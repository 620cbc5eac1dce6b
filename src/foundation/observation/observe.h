#pragma once

// observe(executor, apply, onChange): a self-re-arming observation. `apply` runs tracked right
// away. When a property it read changes, a job is posted to `executor` (never run inline, so the
// new value is stored by the time it runs); the job runs `apply` again under a new tracking and calls
// `onChange`. Main thread only; `executor` must be the main executor and outlive the handle.
//
// Coalescing: the tracking fires once per arming, so all assignments made before the job runs lead
// to one `onChange`, which reads the state current by then. No change is lost: every change after
// arming either fires the tracking or lands before the job re-reads.
//
// Order: with Rearm::beforeReaction (the default) the job re-arms first, so changes that `onChange`
// itself makes are observed and lead to another job. With Rearm::afterReaction it reacts first and
// re-arms afterwards, so changes made during `onChange` are not seen.
//
// Destroying the handle stops the observer at once, also from inside `onChange`; a job already
// posted then does nothing.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <functional>

namespace zelmar {

enum class Rearm { beforeReaction, afterReaction };

ObservationHandle observe(Executor& executor, std::function<void()> apply, std::function<void()> onChange,
                          Rearm order = Rearm::beforeReaction);

// The same, for a reaction that works over everything of a kind (every palette): its runs are
// those of a CoalescedPass on `clock`, so a long reaction rests before the next and the changes that
// come meanwhile share one. Without a clock it reacts as `observe` does.
ObservationHandle observePaced(Executor& executor, Clock* clock, std::function<void()> apply,
                               std::function<void()> onChange, Rearm order = Rearm::beforeReaction);

} // namespace zelmar
