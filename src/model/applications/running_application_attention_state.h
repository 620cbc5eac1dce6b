#pragma once

// RunningApplicationAttentionState: whether an application asks for the user's attention (the
// bouncing Dock icon). `requestID` names the latest request: a new one is given each time
// `isRequested` turns on, and it stays after the request ends. The empty state (no request ever)
// stands for every application without a stored state. Equal when both fields are equal.

#include "foundation/uuid.h"

#include <optional>

namespace zelmar {

struct RunningApplicationAttentionState {
    std::optional<Uuid> requestID;
    bool isRequested = false;

    bool operator==(const RunningApplicationAttentionState&) const = default;
};

} // namespace zelmar
