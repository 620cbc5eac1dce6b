/*
 * Supplies small pieces that several composition steps share, built as functions that hold the
 * host's services by shared pointer and so stay usable after the call that made them.
 */
#include "app/core/composition/composition_support.h"

#include "items/resolution/file_system_link_reads.h"

namespace zelmar::app {

ApplicationCustomizationIdentityService::Environment identityEnvironment(const platform::Host& host, MainExecutor& main,
                                                                         Executor& inspection) {
    ApplicationCustomizationIdentityService::Environment environment;
    environment.main = &main;
    environment.inspection = &inspection;
    environment.resolveApplicationBundleURL = [](const std::optional<Url>& bundleURL,
                                                 const std::optional<Url>& executableURL) -> std::optional<Url> {
        // The bundle wins when both are given; the executable's URL stands in when there is no
        // bundle, and with neither the result is empty.
        return bundleURL ? bundleURL : executableURL;
    };
    environment.resolvingSymlinks = [fileSystem = host.fileSystem](const std::string& path) {
        return fileSystem->resolvingSymlinks(path);
    };
    environment.linkReads = std::make_shared<FileSystemLinkReads>(host.fileSystem);
    return environment;
}

// Brings this program's windows in front of the other applications' ones.
std::function<void()> activateOwnWindows(const platform::Host& host) {
    return [application = host.application] {
        // A host may have no application object; the returned function can still be called and
        // then does nothing.
        if (application) {
            application->activate(true);
        }
    };
}

} // namespace zelmar::app
