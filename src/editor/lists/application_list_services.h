#pragma once

// What the application list editor reaches beyond itself: the workspace (where an application
// is installed, the icon of a file and the generic application icon), the file manager's display names, the bundles
// (the identifier of a chosen application), the security scope chosen and dropped files are read in, the open panel, a
// maker of the editor's own bounded icon source, what its drops reach, and the main executor its deferred focus runs
// on. Any of them may be missing: then that part of the editor does without (no chooser, identifiers as names and no
// icons, selected rows that do not give the list the keyboard). Main thread only.

#include "platform/apps/workspace.h"
#include "platform/files/bundles.h"
#include "platform/files/file_metadata.h"
#include "platform/files/security_scoped_resource_access.h"
#include "platform/ui/drag_sessions.h"
#include "platform/ui/file_panels.h"

#include "foundation/async/executors/executor.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zelmar::editor {

// Application icons cached within a byte budget of their own, apart from the palettes' cache.
class ApplicationRowIcons {
public:
    virtual ~ApplicationRowIcons() = default;
    virtual Image iconForPath(const std::string& path, double size) = 0;
    // Forgets every icon, so that the next rows are drawn from the files as they are now.
    virtual void invalidateAllIcons() = 0;
    // Observed: rises whenever rows drawn before may show another icon (an invalidation, an icon
    // read since).
    virtual std::uint64_t generation() const = 0;
    // While the editor is on screen its icons are forgotten whenever the icon appearance theme
    // changes (and once when it comes on screen), the application becomes active, or a volume is
    // mounted, unmounted or renamed, so installed, moved or removed applications show as they are.
    virtual void setOnScreen(bool onScreen) = 0;
};

// What the drops on application lists reach beyond the list: the drag sessions, the palettes' drag
// (its targeting flag and its cursor), the table of lists the palettes' drag sources ask, and the
// number of our window a list stands in. Any may be missing; without the drag sessions the list
// takes no drops.
struct ApplicationDropServices {
    std::shared_ptr<platform::DragSessions> sessions;
    std::function<void(bool targeting)> setTargetingApplicationList;
    // Takes away the not-allowed cursor a palette drag shows, if it shows it.
    std::function<void()> restoreDragCursor;
    // Enters a shown list among those a palette tile may be dragged into; it stays there while the
    // handle is held.
    std::function<std::shared_ptr<void>(std::function<bool()> takesPaletteApplicationsNow)> standAsPaletteTarget;
    // The number of the window of ours a widget is in (the parent window's for a sheet); 0 when none.
    std::function<platform::WindowNumber(const QWidget&)> windowNumber;
};

struct ApplicationListServices {
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::FileMetadata> fileMetadata;
    std::shared_ptr<platform::Bundles> bundles;
    // Claims nothing when it has no operations.
    SecurityScopedResourceAccess access;
    std::shared_ptr<platform::FilePanels> filePanels;
    std::function<std::unique_ptr<ApplicationRowIcons>()> makeIcons;
    ApplicationDropServices drops;
    Executor* mainExecutor = nullptr;
};

} // namespace zelmar::editor
