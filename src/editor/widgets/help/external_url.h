#pragma once

// Opening external links (help pages) from the editor and the settings: the opener is the
// workspace's asynchronous open by default; a failure is logged on "app" and answered false, and
// nothing is shown to the user. Main thread only.

#include "platform/apps/workspace.h"

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <functional>

namespace zelmar::editor {

using URLOpener = std::function<Task<Expected<void, Error>>(Url)>;

// The workspace's open with its default options; the workspace must outlive the opener.
URLOpener openURLInWorkspace(platform::Workspace& workspace);

// True when the opener opened the URL; false after the logged failure.
Task<bool> openExternalURL(Url url, URLOpener opener);

} // namespace zelmar::editor
