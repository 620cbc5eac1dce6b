#pragma once

// LockedPort<Port>: one call through a port held weakly: the live target, held strongly for the
// length of the call, or the port's absent answers once the target is gone. Made for each call
// (`LockedPort(weak.lock(), absent)->ask()`), so that callers never branch on the target.

#include <memory>
#include <utility>

namespace zelmar {

template <class Port> class LockedPort {
public:
    LockedPort(std::shared_ptr<Port> live, Port& absent) : live_(std::move(live)), target_(live_ ? *live_ : absent) {}

    Port* operator->() const { return &target_; }

private:
    std::shared_ptr<Port> live_;
    Port& target_;
};

} // namespace zelmar
