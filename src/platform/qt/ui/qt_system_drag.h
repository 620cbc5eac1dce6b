#pragma once

// QtSystemDrag: a drag handed to the desktop as a QDrag, so that other applications can take the
// files it carries. The items travel as the desktop's formats (qt_pasteboard.h), the picture as
// the drag's pixmap.
//
// - Copy, link and move map to Qt's actions, and generic to move; the private operation has no
//   counterpart and never leaves the application. With no action left, nothing is handed over.
// - Qt's answer maps back: move counts as move when the source allowed it, else as generic.
// Main thread only; construct it after the application object.

#include "platform/ui/drag_surface.h"

#include <Qt>

#include <memory>

class QObject;

namespace zelmar::platform::qt {

Qt::DropActions dropActionsForMask(DragOperationMask mask);
DragOperationMask operationForDropAction(Qt::DropAction action, DragOperationMask allowed);
// What another application's drag offers, as a mask: Qt's move also stands for generic.
DragOperationMask maskForDropActions(Qt::DropActions actions);

class QtSystemDrag final : public SystemDrag {
public:
    QtSystemDrag();
    ~QtSystemDrag() override;

    SystemDragResult run(std::span<const PasteboardItem> items, DragOperationMask allowed,
                         const std::vector<DragImageLayer>& layers, Point location) override;

private:
    // The QDrag's source object.
    std::unique_ptr<QObject> source_;
};

} // namespace zelmar::platform::qt
