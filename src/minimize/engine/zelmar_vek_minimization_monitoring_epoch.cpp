#include "minimize/engine/zelmar_vek_minimization_monitoring_epoch.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

bool ZelmarVekMinimizationMonitoringEpoch::begin(const std::string& reason) {
    if (isEnabled_) {
        return false;
    }
    isEnabled_ = true;
    ++epoch_;
    Loggers::windows.notice("Minimization monitor starting, epoch=%{public}llu, %{public}s",
                            static_cast<unsigned long long>(epoch_), reason);
    return true;
}

bool ZelmarVekMinimizationMonitoringEpoch::end(const std::string& reason, std::size_t windows, std::size_t operations) {
    if (!isEnabled_) {
        return false;
    }
    Loggers::windows.notice(
        "Minimization monitor stopping, epoch=%{public}llu, reason=%{public}s, windows=%{public}ld, "
        "operations=%{public}ld",
        static_cast<unsigned long long>(epoch_), reason, static_cast<long>(windows), static_cast<long>(operations));
    isEnabled_ = false;
    interceptsEvents_ = false;
    ++epoch_;
    return true;
}

bool ZelmarVekMinimizationMonitoringEpoch::setInterceptsEvents(bool intercepts) {
    const bool turnedOff = interceptsEvents_ && !intercepts;
    interceptsEvents_ = intercepts;
    return turnedOff;
}

} // namespace zelmar
