#pragma once

// LaunchAnimationDelays: the start delays that stagger launch animations beginning in the same
// running-application list delivery.
//
// - `update` takes every list in the monitor's order. An application that is launching keeps the
//   delay it has; of those that start launching in one list the first animates at once and each
//   other waits a random delay. Applications that no longer launch lose their delay.
// - Delays are keyed by the whole identity, so two records of one process are two entries.
// - `delays` notifies its observers only when it changes.
// Main thread only.

#include "foundation/observation/observed.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

class LaunchAnimationDelays {
public:
    using Delays = std::unordered_map<RunningApplicationIdentity, double>;

    // Empty: a delay drawn uniformly from 0.05 to 0.15 seconds.
    explicit LaunchAnimationDelays(std::function<double()> randomDelay = {});

    void update(const std::vector<RunningApplicationDescriptor>& descriptors);
    // Seconds to wait before the launch animation starts; 0 when none is set. Reads `delays`.
    double delay(const std::optional<RunningApplicationIdentity>& identity) const;
    const Delays& delays() const { return delays_.get(); }

    // Empty restores the system's random delay.
    void setRandomDelay(std::function<double()> randomDelay);

private:
    Observed<Delays> delays_;
    std::function<double()> randomDelay_;
};

} // namespace zelmar
