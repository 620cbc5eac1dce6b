#pragma once

// DragSurface and SystemDrag: what the drag engine needs of a host to run a drag.
//
// - The surface is the floating window that shows the drag image, and the pointer grab: from
//   `begin` until `end` it shows the image at a frame (AppKit space) and hands every pointer and
//   key event, wherever the pointer is, to the engine. `slideBack` animates the image to a frame
//   and calls `done` once, later, when it is there; `end` hides the image and releases the grab,
//   and does nothing when the surface is not in use.
// - The system drag hands a drag over to the desktop when it leaves the application, so that other
//   applications can take what it carries. `run` blocks until the desktop's drag has ended and
//   answers the operation the other application carried out (none when nobody took it) and where
//   the pointer was then.
// Main thread only.

#include "platform/system/pasteboard.h"
#include "platform/ui/drag_sessions.h"
#include "platform/windows/input_event.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <functional>
#include <span>
#include <vector>

namespace zelmar::platform {

// One image of the drag picture, at a frame in the picture's own space (origin at its bottom
// left, y up), in drawing order.
struct DragImageLayer {
    Image contents;
    Rect frame;
};

class DragSurface {
public:
    using EventHandler = std::function<void(const InputEvent&)>;

    virtual ~DragSurface() = default;

    virtual void begin(std::vector<DragImageLayer> layers, Rect frame, EventHandler onEvent) = 0;
    virtual void setImage(std::vector<DragImageLayer> layers, Rect frame) = 0;
    virtual void move(Rect frame) = 0;
    virtual void slideBack(Rect frame, std::function<void()> done) = 0;
    virtual void end() = 0;
};

struct SystemDragResult {
    DragOperationMask operation = DragOperation::none;
    // AppKit space.
    Point location;
};

class SystemDrag {
public:
    virtual ~SystemDrag() = default;

    virtual SystemDragResult run(std::span<const PasteboardItem> items, DragOperationMask allowed,
                                 const std::vector<DragImageLayer>& layers, Point location) = 0;
};

} // namespace zelmar::platform
