#pragma once

// Faults: failures injected into the simulated facilities, by operation and argument.
//
//     world.faults().on("Preferences.synchronize", "com.apple.dock").fail(error).times(2);
//     world.faults().on("Preferences.setValue").drop();
//
// - A facility asks `take(operation, argument)` at each call that can fail. The oldest rule that
//   matches and has uses left answers and uses one up; a rule is used once unless `times` or
//   `always` says otherwise. An argument pattern "*" matches any argument.
// - `fail(error)` makes the call fail with the error; `drop()` makes it do nothing while answering
//   success (a write that does not stick).
// Safe from any thread.

#include "foundation/error.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform::sim {

struct FaultAction {
    enum class Kind { fail, drop };
    Kind kind = Kind::fail;
    Error error;
};

class Faults;

class FaultRule {
public:
    FaultRule& fail(Error error);
    FaultRule& drop();
    FaultRule& times(int count);
    FaultRule& always();

private:
    friend class Faults;
    FaultRule(Faults& owner, std::string operation, std::string argument);

    Faults& owner_;
    std::string operation_;
    std::string argument_;
    FaultAction action_;
    // Negative: unlimited.
    int remaining_ = 1;
};

class Faults {
public:
    FaultRule& on(std::string operation, std::string argument = "*");
    std::optional<FaultAction> take(std::string_view operation, std::string_view argument = {});
    // Rules with uses left.
    std::size_t pendingCount() const;
    void clear();

private:
    friend class FaultRule;
    mutable std::mutex mutex_;
    std::deque<FaultRule> rules_;
};

} // namespace zelmar::platform::sim
