#pragma once

// ApplicationPositionDragSource: the drag of a running or saved application's tile to another place
// among its palette's application positions, while the palette is edited. The session records the
// drag in the drag session registry, hides the tile and opens its slot as a gap, and asks the item
// strip at every move what the pointer means (`updateAtScreenPoint`); the palette model previews
// the position there, and the drag image shows it as a badge.
//
// - Within the application it offers copy (for the application lists of the settings windows) and
//   generic; outside the application nothing.
// - Over an application list the drag means nothing to the palette and shows no badge; the list's
//   hover changes re-run the update at the pointer.
// - Only a saved application means removal (the Remove indicator), and only its state at the end
//   counts. A frame without area (the window gone) never means removal.
// - The end, first matching: a copy (taken by an application list) discards the preview; a drop the
//   palette carried out leaves it; a session ended with the primary button still down discards;
//   no position and a saved application meant for removal loses its stored position; no position
//   discards; an insertion at a gap commits the position there; anything else discards. Then the
//   palette's drop state is cleared and the end of the native session is announced once.
// A cell that is neither pinned nor claimed starts nothing. The session holds its source until it
// has ended. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dragdrop/sources/application_position_drag_badge_controller.h"
#include "dragdrop/sources/application_position_drag_update.h"
#include "dragdrop/sources/palette_item_drag_source.h"

namespace zelmar {

class ApplicationPositionDragSource final : public platform::DraggingSource,
                                            public std::enable_shared_from_this<ApplicationPositionDragSource> {
public:
    enum class Outcome { none, discard, remove, commit };

    struct Inputs {
        PalettePresentationItem item;
        std::string bundleIdentifier;
        std::int64_t initialPosition = 1;
        // A screen point (AppKit space) as the item strip reads it.
        std::function<ApplicationPositionDragUpdate(Point)> updateAtScreenPoint;
        ApplicationPositionDragBadgeController::PositionBadgeRenderer renderPositionBadge;
    };

    ApplicationPositionDragSource(PaletteDragSourceContext context, Inputs inputs);

    // `image` stands where the drag starts on screen (AppKit space). False when nothing started.
    bool beginDrag(const platform::InputEvent& event, const PaletteDragImage& image);

    platform::DragOperationMask sourceOperationMask(platform::DraggingSession& session,
                                                    platform::DraggingContext context) override;
    void movedTo(platform::DraggingSession& session, Point screenPoint) override { update(session, screenPoint); }
    void endedAt(platform::DraggingSession& session, Point screenPoint, platform::DragOperationMask operation) override;

    void update(platform::DraggingSession& session, Point screenPoint);

    const ApplicationPositionDragBadgeController& badgeController() const { return badge_; }
    const RemoveIntentTracker& removeIntent() const { return removeIntent_; }

private:
    // The claim the previews and the stored position are kept under.
    std::string claimKey() const;
    Outcome outcome(platform::DragOperationMask operation, const ApplicationPositionDragUpdate& update,
                    bool removal) const;
    void finish(Outcome outcome, const ApplicationPositionDragUpdate& update);
    Rect paletteFrame() const { return context_.paletteFrame ? context_.paletteFrame() : Rect{}; }

    PaletteDragSourceContext context_;
    Inputs inputs_;
    ApplicationPositionDragBadgeController badge_;
    RemoveIntentTracker removeIntent_;
    std::weak_ptr<platform::DraggingSession> session_;
};

} // namespace zelmar
