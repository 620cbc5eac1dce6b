/*
 * Brings a running copy of an application forward, or opens its bundle when there is none or
 * activation fails. Control runs from launchOrActivateApplication, which switches to the main
 * executor and takes the list, through activateOrOpenApplication, which scans it, to
 * openApplicationBundle as the fallback. The outcome is either a non-null application or an error.
 */
#include "items/file_operations/application_activation.h"

#include "foundation/logging/loggers.h"
#include "platform/files/file_url_location.h"

namespace zelmar {

namespace {

bool isCandidate(const platform::RunningApplication& application) {
    return application.processIdentifier >= 1 && !application.isTerminated;
}

} // namespace

platform::RunningApplicationRef runningInstanceOfBundle(const platform::FileSystem& files, const Url& bundleURL,
                                                        const std::vector<platform::RunningApplicationRef>& running) {
    // Built once outside the loop, so every comparison shares the same requested location.
    FileURLLocation requested(bundleURL, files);
    for (const auto& application : running) {
        // The order matters: the null check must come before the dereferences.
        if (!application || !isCandidate(*application) || !application->bundlePath) {
            continue;
        }
        FileURLLocation candidate(Url::fileURL(application->bundlePath->string(), DirectoryHint::isDirectory), files);
        if (referToSameItem(requested, candidate)) {
            return application;
        }
    }
    return nullptr;
}

Task<Expected<platform::RunningApplicationRef, Error>> openApplicationBundle(Url url, ApplicationOpening open) {
    auto opened = co_await open(url);
    if (opened && !*opened) {
        // The workspace answered neither an application nor an error: nothing was opened that the
        // caller could follow, so it must not read as success.
        opened =
            unexpected(Error::cocoa(CocoaError::fileReadUnknown, "The application could not be opened.", url.path()));
    }
    // Runs after the null answer has become an error, so that case is logged too.
    if (!opened) {
        Loggers::items.error("Could not open application at %{public}s: %{public}@", url.path(), opened.error());
    }
    co_return opened;
}

Task<Expected<platform::RunningApplicationRef, Error>>
activateOrOpenApplication(Url url, std::vector<platform::RunningApplicationRef> running,
                          ApplicationActivationSources sources) {
    if (auto instance = runningInstanceOfBundle(*sources.files, url, running)) {
        // An empty callback is tested first because calling an empty std::function throws; it then
        // takes the same path as a refusal.
        if (sources.activateWithAllWindows && sources.activateWithAllWindows(instance)) {
            co_return instance;
        }
        Loggers::items.error("Could not activate application at %{public}s with PID %{public}d. Opening its bundle "
                             "instead.",
                             url.path(), instance->processIdentifier);
    }
    // The URL is moved only here, after the scan and the log message have read it.
    co_return co_await openApplicationBundle(std::move(url), std::move(sources.openApplication));
}

Task<Expected<platform::RunningApplicationRef, Error>>
launchOrActivateApplication(Url url, ApplicationActivationSources sources) {
    co_await resumeOn(*sources.main);
    // Running-application records are main-thread objects here, so the list is taken after the hop.
    auto running = sources.runningApplications->runningApplications();
    // Sources can be moved now that the executor and the list have been read from it; the callee
    // then owns the file system and callbacks while it is suspended.
    co_return co_await activateOrOpenApplication(std::move(url), std::move(running), std::move(sources));
}

} // namespace zelmar
