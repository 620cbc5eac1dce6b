#pragma once

// DragEngine: our own dragging sessions (drag_sessions.h) on a host's drag surface, and the drops
// that other applications' drags make on our destinations.
//
// - A session grabs the pointer through the surface and follows its events: a move tells the
//   source, moves the image with the pointer and updates the destinations; a change of modifier
//   keys asks the source's mask again; Escape cancels; the mouse-up drops.
// - While the pointer is over none of our windows, a session whose items carry file URLs and whose
//   source allows an operation outside the application is handed to the system drag, so that
//   other applications can take the files; its answer ends the session.
// - A drop that carries out no operation, and a cancel, slide the image back first when the
//   session animates; then the surface ends and the source hears `endedAt`.
// - Drags from other applications come in through `externalDragUpdated`, `externalDragExited` and
//   `externalDrop`, from the host's drop handling.
// Main thread only. The surface and the system drag are borrowed and outlive the engine.

#include "platform/ui/drag_destinations.h"
#include "platform/ui/drag_sessions.h"
#include "platform/ui/drag_surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::platform {

// A drag of another application's (or the desktop's drag of our own), as the host reports it.
struct ExternalDrag {
    // AppKit space.
    Point location;
    std::vector<PasteboardItem> items;
    DragOperationMask sourceOperationMask = DragOperation::none;
    std::uint64_t modifierFlags = 0;
    bool hasInProcessSource = false;
};

class DragEngine final : public DragSessions {
public:
    DragEngine(DragSurface& surface, SystemDrag& systemDrag, DragDestinations::WindowLocator ourWindowAt = {});
    ~DragEngine() override;
    DragEngine(const DragEngine&) = delete;
    DragEngine& operator=(const DragEngine&) = delete;

    std::shared_ptr<DraggingSession> beginDraggingSession(std::vector<DraggingItem> items, const InputEvent& event,
                                                          std::shared_ptr<DraggingSource> source) override;
    DragDestinationRegistration registerDestination(DragDestinationOptions options,
                                                    DraggingDestination& destination) override;

    // The operation the destination under the drag would carry out.
    DragOperationMask externalDragUpdated(const ExternalDrag& drag);
    void externalDragExited();
    // The operation carried out; none when refused.
    DragOperationMask externalDrop(const ExternalDrag& drag);

    bool isDragging() const { return active_ != nullptr; }

    class Session;

private:
    void handle(const InputEvent& event);
    void track();
    void drop();
    void cancel();
    void handOff();
    // Slides back when asked and due, then ends the session with `operation`.
    void finish(DragOperationMask operation, bool slidesBack);
    void complete(DragOperationMask operation);
    DraggingInfo info() const;
    DraggingInfo externalInfo(const ExternalDrag& drag);

    DragSurface& surface_;
    SystemDrag& systemDrag_;
    DragDestinations destinations_;
    DragDestinations::Tracker tracker_{destinations_};
    DragDestinations::Tracker externalTracker_{destinations_};
    std::shared_ptr<Session> active_;
    std::int64_t nextSequenceNumber_ = 1;
    std::int64_t externalSequenceNumber_ = 0;
    // The other application's drag as last reported; its items back the info destinations read.
    std::optional<ExternalDrag> lastExternal_;
    // Expires with the engine, for the surface's late callbacks.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar::platform
