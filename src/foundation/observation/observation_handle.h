#pragma once

// ObservationHandle: the owner's grip on one observation (a one-shot tracking or a re-arming
// observer). Destroying it, assigning over it or calling `cancel` ends the observation at once: no
// change handler and no pending job of it runs afterwards. A handle may be destroyed from inside
// its own change handler. An empty (default-constructed) handle observes nothing.

#include <memory>

namespace zelmar {

namespace detail {

// What a handle owns. Its destructor ends the observation.
class Observation {
public:
    virtual ~Observation() = default;
    // True until the observation has fired (one-shot) or stopped.
    virtual bool isActive() const = 0;
};

} // namespace detail

class [[nodiscard]] ObservationHandle {
public:
    ObservationHandle() = default;
    explicit ObservationHandle(std::unique_ptr<detail::Observation> observation)
        : observation_(std::move(observation)) {}

    void cancel() { observation_.reset(); }
    bool isActive() const { return observation_ != nullptr && observation_->isActive(); }

private:
    std::unique_ptr<detail::Observation> observation_;
};

} // namespace zelmar
