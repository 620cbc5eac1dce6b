#pragma once

// ApplicationObservation: keeps one set of observations of a workspace application object alive.
//
// - `cancel()` takes the stored cancellation out and then runs it, so it runs at most once however
//   often cancel is called, and a cancellation that cancels again re-enters harmlessly.
// - The observation is shared; releasing the last reference cancels it. `make` ties the release to
//   the main executor: a last reference dropped on another thread hands the release to the main
//   thread, so the cancellation (which removes main-thread observers) always runs there.

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ApplicationObservation {
public:
    using Cancellation = std::function<void()>;

    static std::shared_ptr<ApplicationObservation> make(Cancellation cancellation, Executor& mainExecutor);

    ~ApplicationObservation() { cancel(); }
    ApplicationObservation(const ApplicationObservation&) = delete;
    ApplicationObservation& operator=(const ApplicationObservation&) = delete;

    void cancel();
    bool isActive() const { return cancellation_.has_value(); }

private:
    explicit ApplicationObservation(Cancellation cancellation) : cancellation_(std::move(cancellation)) {}

    std::optional<Cancellation> cancellation_;
};

} // namespace zelmar
