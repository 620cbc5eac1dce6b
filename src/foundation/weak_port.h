#pragma once

// WeakPort<Port, Absent>: a consumer's weak hold of the port the program gives it. `get()` answers
// the port while it lives, and otherwise (before one is set, once it is gone) one shared `Absent`
// object, the port's answers without a target, so that a caller never branches per call.
// Keep what `get()` answers only for the call it is asked for.

#include <memory>
#include <utility>

namespace zelmar {

template <class Port, class Absent> class WeakPort {
public:
    void set(std::weak_ptr<Port> port) { port_ = std::move(port); }
    std::shared_ptr<Port> get() const {
        if (std::shared_ptr<Port> port = port_.lock()) {
            return port;
        }
        static const std::shared_ptr<Absent> absent = std::make_shared<Absent>();
        return absent;
    }

private:
    std::weak_ptr<Port> port_;
};

} // namespace zelmar
