#include "running/launch/launch_animation_delays.h"

#include <cmath>
#include <random>
#include <utility>

namespace zelmar {

namespace {

double systemRandomDelay() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // The upper bound is included.
    std::uniform_real_distribution<double> distribution(0.05, std::nextafter(0.15, 1.0));
    return distribution(generator);
}

} // namespace

LaunchAnimationDelays::LaunchAnimationDelays(std::function<double()> randomDelay) {
    setRandomDelay(std::move(randomDelay));
}

void LaunchAnimationDelays::setRandomDelay(std::function<double()> randomDelay) {
    randomDelay_ = randomDelay ? std::move(randomDelay) : systemRandomDelay;
}

void LaunchAnimationDelays::update(const std::vector<RunningApplicationDescriptor>& descriptors) {
    const Delays& current = delays_.get();
    Delays delays;
    std::vector<const RunningApplicationIdentity*> newcomers;
    for (const auto& descriptor : descriptors) {
        if (!descriptor.isLaunching) {
            continue;
        }
        if (const auto found = current.find(descriptor.id); found != current.end()) {
            delays.insert_or_assign(descriptor.id, found->second);
        } else {
            newcomers.push_back(&descriptor.id);
        }
    }
    // The first application to start launching in a delivery animates at once, the others staggered.
    for (std::size_t index = 0; index < newcomers.size(); ++index) {
        delays.insert_or_assign(*newcomers[index], index == 0 ? 0.0 : randomDelay_());
    }
    delays_.set(std::move(delays));
}

double LaunchAnimationDelays::delay(const std::optional<RunningApplicationIdentity>& identity) const {
    if (!identity) {
        return 0;
    }
    const Delays& delays = delays_.get();
    const auto found = delays.find(*identity);
    return found == delays.end() ? 0 : found->second;
}

} // namespace zelmar
