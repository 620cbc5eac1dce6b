#pragma once

// The drag of an application tile, outside edit mode, into an application list of a settings
// window (the lists of application bundle identifiers): the tile's bundle identifier under its own
// pasteboard type. Such a drag starts only while a list that takes palette applications is on
// screen, enabled and shown; to the palettes it is a drag from outside, whose type none of them
// takes.
//
// - The source offers copy within the application and nothing outside it.
// - Its end tells the registry the drag no longer hovers a list, restores the cursor and announces
//   the end of the native session once.
// The session holds its source until it has ended. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "dragdrop/images/palette_drag_image.h"
#include "dragdrop/session/drag_session_registry.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

// What the drag asks of an application list that might receive it.
class ApplicationBundleIdentifierDropView {
public:
    virtual ~ApplicationBundleIdentifierDropView() = default;
    virtual bool acceptsPaletteAppDrops() const = 0;
    virtual bool isEnabled() const = 0;
    // Its window exists and is visible, and neither it nor a view holding it is hidden.
    virtual bool isShownInVisibleWindow() const = 0;
};

// The live application lists, held weakly: a list that goes away leaves the table by itself.
class ApplicationBundleIdentifierDropViews {
public:
    void add(std::weak_ptr<const ApplicationBundleIdentifierDropView> view);
    // One of them can take a palette application now.
    bool hasReadyDropView() const;

private:
    std::vector<std::weak_ptr<const ApplicationBundleIdentifierDropView>> views_;
};

class ApplicationBundleIdentifierDragSource final : public platform::DraggingSource {
public:
    ApplicationBundleIdentifierDragSource(DragSessionRegistry* registry, InternalDragCursorController* cursor)
        : registry_(registry), cursor_(cursor) {}

    // Starts the drag of `bundleIdentifier` with the cell's image (where the cell stands on screen)
    // when a list can take it; false when nothing started.
    static bool beginPaletteApplicationDrag(const ApplicationBundleIdentifierDropViews& views,
                                            const std::optional<std::string>& bundleIdentifier,
                                            const PaletteDragImage& image, const platform::InputEvent& event,
                                            platform::DragSessions& sessions, DragSessionRegistry* registry,
                                            InternalDragCursorController* cursor);

    platform::DragOperationMask sourceOperationMask(platform::DraggingSession& session,
                                                    platform::DraggingContext context) override;
    void endedAt(platform::DraggingSession& session, Point screenPoint, platform::DragOperationMask operation) override;

private:
    DragSessionRegistry* registry_;
    InternalDragCursorController* cursor_;
};

} // namespace zelmar
