#pragma once

// DockMenuConcealment: what a Dock-menu command runs inside so that the user does not see the Dock's
// menu open and close. `perform` runs the operation once and answers its result unchanged; where
// nothing can conceal the Dock (the reservation is gone, or was never given), the operation runs
// unconcealed. A cancelled concealment answers the cancelled Error. Main thread only.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <functional>

namespace zelmar {

class DockMenuConcealment {
public:
    using Operation = std::function<Task<Expected<void, Error>>()>;

    virtual ~DockMenuConcealment() = default;
    virtual Task<Expected<void, Error>> perform(Operation operation) = 0;
};

} // namespace zelmar
