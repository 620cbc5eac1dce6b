#pragma once

// QtDropReceiver: takes the desktop's drags (other applications', and our own drag once it went
// to the desktop and came back) over one of our windows to the drag engine's destinations.
//
// - Installed on a window, it takes the drops for every widget in it that does not take drops
//   itself, so views that let clicks through still get drops.
// - What the drag carries reads as pasteboard items (qt_pasteboard.h) once, when it enters: every
//   read asks the source and waits for it, so the moves and the drop go on with what was read then,
//   and a source that stops answering mid-drag never holds the program up. Its actions read as a
//   mask (qt_system_drag.h) on every event. The destination's operation goes back to Qt as the drop action; a drag
//   that no destination takes is refused there.
// Main thread only.

#include "platform/ui/drag_engine.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmar::platform::qt {

class QtDropReceiver final : public QObject {
public:
    // `engine` is borrowed and outlives the receiver; the window may go first.
    QtDropReceiver(DragEngine& engine, QWidget& window);
    ~QtDropReceiver() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ExternalDrag externalDrag(const QDropEvent& drop, const QWidget& receiver);

    DragEngine& engine_;
    QPointer<QWidget> window_;
    // The items of the drag over the window, from its enter to its leave or drop.
    std::optional<std::vector<PasteboardItem>> items_;
};

} // namespace zelmar::platform::qt
