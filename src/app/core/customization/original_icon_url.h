#pragma once

// The application's own icon file, for replacing the icon the system draws inside its rounded
// square, as the icon inspector finds it (icons/sources/applications). The search runs on `queue`
// and the answer comes back on the caller's executor; without an inspector it fails with
// SquircleJailbreakError::iconNotFound, and with a cancellation error when its task is cancelled.

#include "icons/sources/applications/application_icon_findings.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <memory>

namespace zelmar::app {

Task<Expected<Url, Error>> originalIconURL(SquircleJailbreakCandidate candidate,
                                           std::shared_ptr<const ApplicationIconInspector> inspector, Executor* queue);

} // namespace zelmar::app
