#pragma once

// CallLog: every call the simulated facilities receive, in order, for tests to assert on. Each
// entry names the facility and operation, the arguments as text, the result as text, the virtual
// time and whether it came from the main thread. Safe from any thread.

#include "foundation/async/clocks/clock.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

struct Call {
    std::string facility;
    std::string operation;
    std::vector<std::string> arguments;
    std::string result;
    Instant time;
    bool onMainThread = true;

    // "Facility.operation".
    std::string name() const { return facility + "." + operation; }
    bool operator==(const Call&) const = default;
};

class CallLog {
public:
    explicit CallLog(const Clock& clock) : clock_(clock) {}

    void record(std::string_view facility, std::string_view operation, std::vector<std::string> arguments,
                std::string result = {});

    std::vector<Call> all() const;
    // The calls named "Facility.operation", in order.
    std::vector<Call> named(std::string_view name) const;
    std::size_t count(std::string_view name) const { return named(name).size(); }
    void clear();

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

} // namespace zelmar::platform::sim
