#pragma once

// The drag sources of a palette's pinned items and dividers. Each starts one drag session of the
// platform, records the drag in the drag session registry (so destinations know what it is and from
// where), opens the dragged cell's slot as a gap in its palette, shows the Remove indicator while
// the pointer is far enough from the palette, and when the session ends removes the item from its
// palette if it was dragged away and no destination took the drop.
//
// - Within the application an item offers generic, plus copy when it carries a bundle identifier
//   (for the application lists of the settings windows); a divider offers generic. Outside the
//   application neither offers anything.
// - Over an application list of a settings window an item never shows removal. A drag that would
//   remove its item does not slide back when it fails.
// - Removal at the end needs: no copy operation (items), the drop not handled by a destination, the
//   removal intent active and the primary button up.
// - Every end clears the drop state of the source palette (no hidden cell, gap, target or session)
//   and announces the end of the native session once.
// The session holds its source until it has ended. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/sources/remove_badge_controller.h"
#include "dragdrop/sources/remove_intent_tracker.h"
#include "dragdrop/state/palette_drop_state.h"
#include "platform/input/pointer_input.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

class PaletteModel;
class ZelmarModel;

// What both sources work with; the borrowed objects outlive the drag.
struct PaletteDragSourceContext {
    std::shared_ptr<PaletteModel> palette;
    std::shared_ptr<ZelmarModel> appModel;
    std::shared_ptr<PaletteDropState> dropState;
    // The source palette window's frame on screen, asked at every move; a window that is gone
    // answers the zero rectangle.
    std::function<Rect()> paletteFrame;
    DragSessionRegistry* registry = nullptr;
    InternalDragCursorController* cursor = nullptr;
    platform::DragSessions* sessions = nullptr;
    // Whether the primary button is still held at the end.
    platform::PointerInput* pointer = nullptr;
    RemoveBadgeController::BadgeRenderer renderBadge;
};

// What every drag of a palette cell leaves behind once it has ended: no preview of application
// positions, nothing hidden, no gap, target or drop session in the source palette, no transient
// cell delta; then the end of the native session is announced.
void endPaletteCellDrag(const PaletteDragSourceContext& context);

class PaletteCellDragSource : public platform::DraggingSource,
                              public std::enable_shared_from_this<PaletteCellDragSource> {
public:
    explicit PaletteCellDragSource(PaletteDragSourceContext context)
        : context_(std::move(context)), removeBadge_(context_.renderBadge) {}

    const RemoveIntentTracker& removeIntent() const { return removeIntent_; }
    const RemoveBadgeController& removeBadge() const { return removeBadge_; }

protected:
    // Starts the session with the one dragging item; false when the platform refused it.
    bool startSession(platform::DraggingItem item, const platform::InputEvent& event);
    // Removes `itemID` from its palette when the drag meant removal; then clears the presentation.
    void finish(bool mayRemove, const Uuid& itemID);

    PaletteDragSourceContext context_;
    RemoveBadgeController removeBadge_;
    RemoveIntentTracker removeIntent_;
    std::weak_ptr<platform::DraggingSession> session_;
};

class ItemDragSource final : public PaletteCellDragSource {
public:
    ItemDragSource(PaletteDragSourceContext context, PalettePresentationItem item,
                   std::optional<std::string> applicationBundleIdentifier)
        : PaletteCellDragSource(std::move(context)), item_(std::move(item)),
          applicationBundleIdentifier_(std::move(applicationBundleIdentifier)) {}

    // Nothing starts for a cell without a pinned item. `image` stands where the drag starts on
    // screen (AppKit space).
    bool beginDrag(const platform::InputEvent& event, const PaletteDragImage& image);

    platform::DragOperationMask sourceOperationMask(platform::DraggingSession& session,
                                                    platform::DraggingContext context) override;
    void movedTo(platform::DraggingSession& session, Point screenPoint) override;
    void endedAt(platform::DraggingSession& session, Point screenPoint, platform::DragOperationMask operation) override;

private:
    void updateRemoveIndicator(platform::DraggingSession& session, Point screenPoint);

    PalettePresentationItem item_;
    std::optional<std::string> applicationBundleIdentifier_;
};

class DividerDragSource final : public PaletteCellDragSource {
public:
    DividerDragSource(PaletteDragSourceContext context, PaletteItem divider)
        : PaletteCellDragSource(std::move(context)), divider_(std::move(divider)) {}

    // `image`: the divider's line; `frame`: the cell's frame in AppKit space.
    bool beginDrag(const platform::InputEvent& event, const Image& image, const Rect& frame, double scale);

    platform::DragOperationMask sourceOperationMask(platform::DraggingSession& session,
                                                    platform::DraggingContext context) override;
    void movedTo(platform::DraggingSession& session, Point screenPoint) override;
    void endedAt(platform::DraggingSession& session, Point screenPoint, platform::DragOperationMask operation) override;

private:
    PaletteItem divider_;
};

} // namespace zelmar
