#pragma once

// QtDragSurface: the drag engine's surface on Qt. The drag image is a floating window of its own
// (frameless, above other windows, never active, transparent to the pointer) painted from the
// picture's layers; the grab is an application-wide event filter, with the pointer and keyboard
// grabbed by that window where the platform allows it, so the drag hears the pointer outside our
// other windows too.
//
// - Pointer events become the platform's events: moves (dragged while a button is held), mouse-up,
//   with AppKit locations and the modifier flags held; Escape is a key-down and a change of the
//   modifier keys a flags-changed event. The grabbed events reach no other widget.
// - A slide-back animates the window's geometry (ease-out) and calls its `done` when it is there.
// - Given a window stack, the image window is a Panel at the dragging level that ignores the mouse,
//   so the window registry lists it and "window at point" looks through it.
// Main thread only; construct it after the application object.

#include "platform/qt/windows/panel.h"
#include "platform/ui/drag_surface.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace zelmar::platform::qt {

// The window that shows the drag picture.
class DragImageWindow final : public QWidget {
public:
    DragImageWindow();

    void setLayers(std::vector<DragImageLayer> layers) {
        layers_ = std::move(layers);
        update();
    }
    const std::vector<DragImageLayer>& layers() const { return layers_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DragImageLayer> layers_;
};

class QtDragSurface final : public DragSurface {
public:
    // `slideMilliseconds`: how long a slide-back takes.
    explicit QtDragSurface(int slideMilliseconds = 250);
    explicit QtDragSurface(QtWindowStack& stack, int slideMilliseconds = 250);
    ~QtDragSurface() override;
    QtDragSurface(const QtDragSurface&) = delete;
    QtDragSurface& operator=(const QtDragSurface&) = delete;

    void begin(std::vector<DragImageLayer> layers, Rect frame, EventHandler onEvent) override;
    void setImage(std::vector<DragImageLayer> layers, Rect frame) override;
    void move(Rect frame) override;
    void slideBack(Rect frame, std::function<void()> done) override;
    void end() override;

    DragImageWindow& window() { return *window_; }
    // The panel the image window stands in; null without a window stack.
    Panel* panel() const { return panel_.get(); }
    bool isGrabbing() const;

    class Grab;

    // The platform's dragging window level.
    static constexpr std::int32_t kDraggingLevel = 500;

private:
    void stopSliding();
    void place(Rect frame);

    int slideMilliseconds_;
    std::unique_ptr<DragImageWindow> ownedWindow_;
    std::unique_ptr<Panel> panel_;
    DragImageWindow* window_ = nullptr;
    std::unique_ptr<Grab> grab_;
    QPointer<QVariantAnimation> slide_;
};

} // namespace zelmar::platform::qt
