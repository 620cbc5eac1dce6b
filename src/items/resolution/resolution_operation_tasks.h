#pragma once

// ResolutionOperationTasks: the tasks of running resolution operations, each held until it ends.
// A follow-up of an operation may run as a task of its own under the same identifier, so an
// ending task drops only its own handle. Main thread only.

#include "foundation/async/spawn.h"
#include "foundation/uuid.h"

#include <cstddef>
#include <map>

namespace zelmar {

class ResolutionOperationTasks {
public:
    void hold(const Uuid& operationID, TaskHandle<void> task) { tasks_.insert_or_assign(operationID, std::move(task)); }
    // Called by an operation's task as it ends.
    void forget(const Uuid& operationID);
    void cancelAll();
    std::size_t count() const { return tasks_.size(); }

private:
    std::map<Uuid, TaskHandle<void>> tasks_;
};

} // namespace zelmar
