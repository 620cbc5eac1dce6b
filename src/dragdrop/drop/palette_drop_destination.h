#pragma once

// PaletteDropDestination: where every drag over one palette window enters the system, from our own
// drag sources and from other applications alike. It stands over the palette's item strip as a
// destination of the platform's drag sessions, takes file URLs and our palette-item and
// application-position types, and hands each callback, in a fixed order, to the palette's drop
// delegate: entered begins the drop session, entered and updated answer the hover's operation,
// exited ends the session and lets the gap collapse, and perform carries the drop out and cleans up
// whatever it leaves (no gap, hidden cell or target survives a refused drop).
//
// - It takes no clicks, hovers or scrolls: it is not a view, those reach the item views below.
// - Without a placement (the palette not drawn yet) or without a delegate (the central model gone)
//   it refuses every drag. It stands in its window once the window has its number, which comes
//   after the window's content (this destination's owner) was made.
// - A drag that leaves shows the not-allowed cursor for an application-position drag (which cannot
//   land elsewhere) and restores the cursor for every other drag.
// - A destination that goes while a drag is over it (its window closed, as when its display went
//   away) hears no exit from the platform: it leaves as that drag would, so that its palette's drop
//   state, which outlives the window, keeps no session or gap for the palette's next window.
// Main thread only; the drag sessions outlive it.

#include <functional>
#include <optional>

#include "dragdrop/drop/palette_drop_delegate.h"
#include "foundation/geometry.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

class PaletteDropDestination final : public platform::DraggingDestination {
public:
    struct Placement {
        // AppKit space.
        Rect frame;
        // Where the content's origin lies in `frame`, from its top left.
        Point contentOrigin;
        PaletteMetrics metrics;
    };

    // The delegate without its placement; none when the palette can take no drops.
    using DelegateSource = std::function<std::optional<PaletteDropDelegate>()>;

    PaletteDropDestination(platform::DragSessions* sessions, DelegateSource delegate,
                           std::function<platform::WindowNumber()> window = {});
    PaletteDropDestination(const PaletteDropDestination&) = delete;
    PaletteDropDestination& operator=(const PaletteDropDestination&) = delete;
    ~PaletteDropDestination() override;

    void setPlacement(std::optional<Placement> placement);
    // Stands in the window once it has its number, as setPlacement does, for an owner whose
    // placement did not change.
    void standInNumberedWindow();
    const std::optional<Placement>& placement() const { return placement_; }

    platform::DragOperationMask draggingEntered(const platform::DraggingInfo& info) override;
    std::optional<platform::DragOperationMask> draggingUpdated(const platform::DraggingInfo& info) override;
    void draggingExited(const platform::DraggingInfo& info) override;
    bool prepareForDragOperation(const platform::DraggingInfo& info) override;
    bool performDragOperation(const platform::DraggingInfo& info) override;

private:
    void registerInWindow();
    void leave();
    std::optional<PaletteDropDelegate> delegate() const;
    PaletteDragInput input(const platform::DraggingInfo& info) const;

    DelegateSource delegateSource_;
    platform::DragSessions* sessions_ = nullptr;
    std::function<platform::WindowNumber()> window_;
    platform::WindowNumber registeredWindow_ = 0;
    // Between an entered drag and its exit or drop.
    bool isDragInside_ = false;
    std::optional<Placement> placement_;
    platform::DragDestinationRegistration registration_;
};

} // namespace zelmar
