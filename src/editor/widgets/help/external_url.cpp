/*
 * Wraps an asynchronous open so that callers get a plain yes or no and the error ends in the log.
 */
#include "editor/widgets/help/external_url.h"

#include "foundation/logging/loggers.h"

namespace zelmar::editor {

URLOpener openURLInWorkspace(platform::Workspace& workspace) {
    return [&workspace](Url url) { return workspace.open(std::move(url), platform::WorkspaceOpenOptions{}); };
}

Task<bool> openExternalURL(Url url, URLOpener opener) {
    // The opener gets a copy, as the log line below still needs `url` after the wait.
    Expected<void, Error> opened = co_await opener(url);
    if (opened) {
        co_return true;
    }
    Loggers::app.error("Failed to open external URL %{public}s - %{public}@", url.absoluteString(), opened.error());
    co_return false;
}

} // namespace zelmar::editor
