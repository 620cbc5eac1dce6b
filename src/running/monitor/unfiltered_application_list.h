#pragma once

// UnfilteredApplicationList: every workspace application object that has not terminated, listed or
// not, with the state that decides whether it is listed. Main thread only.
//
// - `update` publishes a new list only when the states differ, so observers of `states` hear of
//   real changes only.
// - The objects change only together with their states: reading `objects` registers interest in
//   the states, so observers of either hear of both.

#include "foundation/observation/observed.h"
#include "platform/apps/running_applications.h"
#include "running/monitor/monitor_records.h"

#include <vector>

namespace zelmar {

class UnfilteredApplicationList {
public:
    void update(const std::vector<platform::RunningApplicationRef>& applications);
    void clear();

    const std::vector<UnfilteredApplicationState>& states() const { return states_.get(); }
    const std::vector<platform::RunningApplicationRef>& objects() const;

private:
    Observed<std::vector<UnfilteredApplicationState>> states_;
    std::vector<platform::RunningApplicationRef> objects_;
};

} // namespace zelmar
