/*
 * Translates the drag and drop events Qt sends to a window into the drag engine's terms, and the
 * engine's answer back into a Qt drop action. An enter or move asks the engine for an operation, a
 * leave tells it the drag is gone, and a drop asks it to finish. The items read at the enter stay
 * in items_ across these events, until the leave or drop clears them.
 */
#include "platform/qt/ui/qt_drop_receiver.h"

#include "platform/qt/qt_modifier_flags.h"
#include "platform/qt/qt_pasteboard.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/ui/qt_system_drag.h"

#include <QApplication>
#include <QDropEvent>

namespace zelmar::platform::qt {

namespace {

// Compares the whole value, so a mask that equals none of the four operations, such as none,
// becomes IgnoreAction.
Qt::DropAction dropActionForOperation(DragOperationMask operation) {
    switch (operation) {
    case DragOperation::copy:
        return Qt::CopyAction;
    case DragOperation::link:
        return Qt::LinkAction;
    case DragOperation::move:
    case DragOperation::generic:
        return Qt::MoveAction;
    default:
        return Qt::IgnoreAction;
    }
}

} // namespace

ExternalDrag QtDropReceiver::externalDrag(const QDropEvent& drop, const QWidget& receiver) {
    // An enter reads again even when items_ is still set, so a drag that ended without a leave
    // can't hand its items to the next one.
    if (drop.type() == QEvent::DragEnter || !items_) {
        const QMimeData* data = drop.mimeData();
        items_ = data ? itemsFromMimeData(*data) : std::vector<PasteboardItem>();
    }
    ExternalDrag drag;
    drag.location = appKitPointFromQt(receiver.mapToGlobal(drop.position()));
    drag.items = *items_;
    drag.sourceOperationMask = maskForDropActions(drop.possibleActions());
    drag.modifierFlags = modifierFlagsFromQt(drop.modifiers());
    drag.hasInProcessSource = drop.source() != nullptr;
    return drag;
}

QtDropReceiver::QtDropReceiver(DragEngine& engine, QWidget& window) : engine_(engine), window_(&window) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

QtDropReceiver::~QtDropReceiver() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

bool QtDropReceiver::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
        auto& move = static_cast<QDragMoveEvent&>(*event);
        const DragOperationMask operation = engine_.externalDragUpdated(externalDrag(move, *widget));
        move.setDropAction(dropActionForOperation(operation));
        // The enter is taken whatever lies under the pointer, and a refusal holds for this point
        // only (not the whole window), so that the moves keep coming: what a window refuses at
        // its edge it may take a little further in.
        if (operation != DragOperation::none || event->type() == QEvent::DragEnter) {
            move.accept();
        } else {
            move.ignore(QRect(move.position().toPoint(), QSize(1, 1)));
        }
        return true;
    }
    case QEvent::DragLeave:
        items_.reset();
        engine_.externalDragExited();
        return true;
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        const DragOperationMask operation = engine_.externalDrop(externalDrag(drop, *widget));
        // Qt sends no leave after a drop, so the items have to be let go here as well.
        items_.reset();
        if (operation == DragOperation::none) {
            drop.ignore();
        } else {
            drop.setDropAction(dropActionForOperation(operation));
            drop.accept();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zelmar::platform::qt
