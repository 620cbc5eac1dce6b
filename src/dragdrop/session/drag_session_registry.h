#pragma once

// DragSessionRegistry: the one record of the drag of a palette item, divider or application
// position started by our own drag sources. Drop destinations learn what an internal drag carries,
// from which palette, and whether somebody already carried its drop out from here, never from the
// pasteboard; and every palette can tell a drag is under way even when it is not over it.
//
// - `begin` and `end` reset `wasHandled`, drop the application-list hover callback and clear
//   `isTargetingApplicationList` without running that callback.
// - `active` notifies on every assignment; `wasHandled` and `isTargetingApplicationList` only on
//   change. The hover callback runs synchronously after `isTargetingApplicationList` changed.
// - A `begin` while a drag is recorded replaces the record.
// - Every drag source announces the end of its native session, after its own clean-up, through
//   `nativeDragSessionDidEnd` ("ZelmarNativeDragSessionDidEnd").
// Made by the composition root and handed to the palettes. Main thread only.
//
// InternalDragCursorController: the operation-not-allowed cursor of internal drags, shared by every
// drag source and drop destination. It pushes at most one cursor of its own and pops only what it
// pushed, so the platform's cursor stack stays balanced.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

inline constexpr std::string_view kNativeDragSessionDidEndNotification = "ZelmarNativeDragSessionDidEnd";

class DragSessionRegistry {
public:
    struct ActiveDrag {
        struct PaletteItem {
            Uuid itemID;
            bool operator==(const PaletteItem&) const = default;
        };
        struct Divider {
            Uuid dividerID;
            bool operator==(const Divider&) const = default;
        };
        struct Application {
            std::string bundleIdentifier;
            PalettePresentationItemID presentationItemID;
            bool operator==(const Application&) const = default;
        };
        using Content = std::variant<PaletteItem, Divider, Application>;

        Content content;
        Uuid sourcePaletteID;
        std::optional<Uuid> sourceDisplayRecordID;
        // The kind a gap opened for this drag takes.
        PaletteLayoutItemKind layoutItemKind = PaletteLayoutItemKind::item();
        std::optional<std::string> displayName;

        bool operator==(const ActiveDrag&) const = default;

        const PaletteItem* paletteItem() const { return std::get_if<PaletteItem>(&content); }
        const Divider* divider() const { return std::get_if<Divider>(&content); }
        const Application* application() const { return std::get_if<Application>(&content); }
        // The dragged cell: the pinned item's or divider's cell, or the application's tile.
        PalettePresentationItemID draggedCellID() const;
    };

    const std::optional<ActiveDrag>& active() const { return active_.get(); }
    bool wasHandled() const { return wasHandled_.get(); }
    void setWasHandled(bool handled) { wasHandled_.set(handled); }
    bool isTargetingApplicationList() const { return isTargetingApplicationList_.get(); }
    void setIsTargetingApplicationList(bool targeting);
    void setOnApplicationListHoverChanged(std::function<void()> callback) {
        onApplicationListHoverChanged_ = std::move(callback);
    }

    void begin(ActiveDrag drag);
    void beginDividerDrag(const Uuid& dividerID, const Uuid& sourcePaletteID,
                          const std::optional<Uuid>& sourceDisplayRecordID);
    void end();

    Signal<>& nativeDragSessionDidEnd() { return nativeDragSessionDidEnd_; }
    void postNativeDragSessionDidEnd() const { nativeDragSessionDidEnd_.emit(); }

private:
    void reset();

    Observed<std::optional<ActiveDrag>> active_;
    Observed<bool> wasHandled_{false};
    Observed<bool> isTargetingApplicationList_{false};
    std::function<void()> onApplicationListHoverChanged_;
    Signal<> nativeDragSessionDidEnd_;
};

class InternalDragCursorController {
public:
    // Without operations the controller only keeps its flag (a host without a pointer).
    InternalDragCursorController(std::function<void()> pushOperationNotAllowedCursor = {},
                                 std::function<void()> restorePreviousCursor = {})
        : push_(std::move(pushOperationNotAllowedCursor)), pop_(std::move(restorePreviousCursor)) {}

    bool isShowingOperationNotAllowed() const { return isShowing_; }
    void setShowsOperationNotAllowed(bool show);
    // Takes the not-allowed cursor away if this controller shows it.
    void restoreCursor() { setShowsOperationNotAllowed(false); }

private:
    std::function<void()> push_;
    std::function<void()> pop_;
    bool isShowing_ = false;
};

} // namespace zelmar
