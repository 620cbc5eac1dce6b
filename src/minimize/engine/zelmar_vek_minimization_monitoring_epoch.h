#pragma once

// ZelmarVekMinimizationMonitoringEpoch: the engine's monitoring periods. A period begins when
// monitoring starts and ends when it stops; each begin and each end draws the next epoch number,
// so that work started in one period knows, after any wait, that it belongs to an earlier one.
// Whether the tap intercepts gestures belongs to the period: it is off outside one.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelmar {

class ZelmarVekMinimizationMonitoringEpoch {
public:
    // Begins a period unless one runs; true when it began now.
    bool begin(const std::string& reason);
    // Ends the running period, with the numbers of windows and operations for the log; false when
    // none runs.
    bool end(const std::string& reason, std::size_t windows, std::size_t operations);
    // True when interception was on and is now turned off.
    bool setInterceptsEvents(bool intercepts);

    bool isEnabled() const { return isEnabled_; }
    bool interceptsEvents() const { return interceptsEvents_; }
    std::uint64_t epoch() const { return epoch_; }
    // Monitoring runs in the period numbered `epoch`.
    bool isCurrent(std::uint64_t epoch) const { return isEnabled_ && epoch_ == epoch; }

private:
    bool isEnabled_ = false;
    bool interceptsEvents_ = false;
    std::uint64_t epoch_ = 0;
};

} // namespace zelmar
