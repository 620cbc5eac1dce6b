#pragma once

// Why an item resolution pass runs: the item store logs it with the pass, and the central model
// names it when it asks for items to be resolved again.

namespace zelmar {

enum class ItemResolutionTrigger {
    requested,
    initial,
    configuration,
    directoryChange,
    volumeChange,
    userAction,
    primaryAction,
    dropTargetMount,
    contextMenuAction,
    authorization
};

} // namespace zelmar
