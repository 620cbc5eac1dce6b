/*
 * Builds a shared observation whose deleter chooses the thread of destruction, and runs the stored
 * cancellation on request or from the destructor.
 */
#include "running/monitor/sources/application_observation.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar {

std::shared_ptr<ApplicationObservation> ApplicationObservation::make(Cancellation cancellation,
                                                                     Executor& mainExecutor) {
    // The deleter holds the executor by reference, so the executor must outlive the last reference
    // to the observation.
    auto release = [&mainExecutor](ApplicationObservation* observation) {
        if (onMainThread()) {
            delete observation;
            return;
        }
        // A shared holder, since jobs must be copyable; a job the executor drops still frees it.
        auto held = std::make_shared<std::unique_ptr<ApplicationObservation>>(observation);
        mainExecutor.post([held] { held->reset(); });
    };
    return std::shared_ptr<ApplicationObservation>(new ApplicationObservation(std::move(cancellation)), release);
}

void ApplicationObservation::cancel() {
    if (!cancellation_) {
        return;
    }
    Cancellation cancellation = std::move(*cancellation_);
    cancellation_.reset();
    // Calling an empty std::function throws, and an exception leaving the destructor would
    // terminate the program.
    if (cancellation) {
        cancellation();
    }
}

} // namespace zelmar
