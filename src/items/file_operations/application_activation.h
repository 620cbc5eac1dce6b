#pragma once

// Launching or activating an application bundle: the running instance of the same bundle is
// brought forward with all its windows, and the bundle is opened when none runs or the instance
// refuses.
//
// - An instance matches when its bundle names the same item as the requested bundle (path first,
//   then file resource identifier, see FileURLLocation). Instances without a process (identifier 0
//   or below), terminated ones and ones without a bundle are never chosen; the first match in list
//   order wins. The requested bundle's identifier is read at most once per scan.
// - A refused activation is logged and not reported; only the error of opening the bundle reaches
//   the caller, after it has been logged.
// - `launchOrActivateApplication` does its work on `main`, where running-application records are
//   read, and the awaiting task continues on its own executor.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/apps/running_applications.h"
#include "platform/files/file_system.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

using ApplicationOpening = std::function<Task<Expected<platform::RunningApplicationRef, Error>>(Url)>;

struct ApplicationActivationSources {
    // The main executor; it outlives every task.
    Executor* main = nullptr;
    std::shared_ptr<platform::FileSystem> files;
    std::shared_ptr<platform::RunningApplications> runningApplications;
    // Activates the application with all its windows; false when it refuses. Empty: every
    // activation counts as refused.
    std::function<bool(const platform::RunningApplicationRef&)> activateWithAllWindows;
    // Opens the bundle, activating it; answers the opened application or the workspace's error.
    ApplicationOpening openApplication;
};

// The first instance in `running` whose bundle is the item at `bundleURL`; null when none is.
platform::RunningApplicationRef runningInstanceOfBundle(const platform::FileSystem& files, const Url& bundleURL,
                                                        const std::vector<platform::RunningApplicationRef>& running);

Task<Expected<platform::RunningApplicationRef, Error>> openApplicationBundle(Url url, ApplicationOpening open);

// Main thread only.
Task<Expected<platform::RunningApplicationRef, Error>>
activateOrOpenApplication(Url url, std::vector<platform::RunningApplicationRef> running,
                          ApplicationActivationSources sources);

Task<Expected<platform::RunningApplicationRef, Error>>
launchOrActivateApplication(Url url, ApplicationActivationSources sources);

} // namespace zelmar
