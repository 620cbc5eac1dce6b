#pragma once

// What the application list editor reaches beyond itself: the workspace (where an application
// is installed, and the icon of a file), the file manager's display names, the bundles (the
// identifier of a chosen application), the open panel, and a maker of the editor's own bounded
// icon source. Any of them may be missing: then that part of the editor does without (no
// chooser, identifiers as names, the generic application icon). Main thread only.

#include "platform/apps/workspace.h"
#include "platform/files/bundles.h"
#include "platform/files/file_metadata.h"
#include "platform/ui/file_panels.h"

#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zelmar::editor {

// Application icons cached within a byte budget of their own, apart from the palettes' cache.
class ApplicationRowIcons {
public:
    virtual ~ApplicationRowIcons() = default;
    virtual Image iconForPath(const std::string& path, double size) = 0;
    // Forgets every icon, so that the next rows are drawn from the files as they are now.
    virtual void invalidateAllIcons() = 0;
};

struct ApplicationListServices {
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::FileMetadata> fileMetadata;
    std::shared_ptr<platform::Bundles> bundles;
    std::shared_ptr<platform::FilePanels> filePanels;
    std::function<std::unique_ptr<ApplicationRowIcons>()> makeIcons;
};

} // namespace zelmar::editor
