#pragma once

// CallLog: every call the simulated facilities receive, in order, for tests to assert on. Each
// entry names the facility and operation, the arguments as text, the result as text, the virtual
// time and whether it came from the main thread. Tests keep every call; a running program keeps
// only its latest calls (`keepLatest`), as its log would otherwise grow for as long as it runs.
// Safe from any thread.

#include "foundation/async/clocks/clock.h"

#include <cstddef>
#include <deque>
#include <limits>
#include <map>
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
    // How many calls named so were made since the last `clear`, also those no longer kept.
    std::size_t count(std::string_view name) const;
    void clear();
    // From now on, only the latest `count` calls are kept; the older ones go at once.
    void keepLatest(std::size_t count);

private:
    void dropOldestLocked();

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::deque<Call> calls_;
    std::map<std::string, std::size_t, std::less<>> counts_;
    std::size_t kept_ = std::numeric_limits<std::size_t>::max();
};

} // namespace zelmar::platform::sim
