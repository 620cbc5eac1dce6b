#include "items/resolution/resolution_operation_tasks.h"

namespace zelmar {

void ResolutionOperationTasks::forget(const Uuid& operationID) {
    // Dropping our own handle is safe: the running task keeps its shared state itself.
    if (auto found = tasks_.find(operationID); found != tasks_.end() && found->second.isCurrentTask()) {
        tasks_.erase(found);
    }
}

void ResolutionOperationTasks::cancelAll() {
    for (auto& [id, task] : tasks_) {
        task.cancel();
    }
}

} // namespace zelmar
