/*
 * Starts a native drag that carries just an application's bundle identifier, provided some
 * registered drop view can take it, and tidies up when that drag ends.
 * `beginPaletteApplicationDrag` checks the views, builds the dragging item and gives the session a
 * new source object, which later answers the operation mask and the end callback. The registry and
 * cursor controller may each be null; otherwise they are used again at the end of the drag, so
 * they must live until then.
 */
#include "dragdrop/sources/application_bundle_identifier_drag_source.h"

#include <algorithm>

#include "dragdrop/session/zelmar_pasteboard.h"
#include "dragdrop/sources/remove_badge_controller.h"

namespace zelmar {

void ApplicationBundleIdentifierDropViews::add(std::weak_ptr<const ApplicationBundleIdentifierDropView> view) {
    // Views are held weakly, and dead entries are removed only here, which keeps the list from
    // growing as views come and go.
    std::erase_if(views_, [](const auto& each) { return each.expired(); });
    views_.push_back(std::move(view));
}

bool ApplicationBundleIdentifierDropViews::hasReadyDropView() const {
    return std::ranges::any_of(views_, [](const auto& each) {
        // The lock keeps the view alive through the three checks; an expired entry counts as not
        // ready.
        const std::shared_ptr<const ApplicationBundleIdentifierDropView> view = each.lock();
        return view && view->acceptsPaletteAppDrops() && view->isEnabled() && view->isShownInVisibleWindow();
    });
}

bool ApplicationBundleIdentifierDragSource::beginPaletteApplicationDrag(
    const ApplicationBundleIdentifierDropViews& views, const std::optional<std::string>& bundleIdentifier,
    const PaletteDragImage& image, const platform::InputEvent& event, platform::DragSessions& sessions,
    DragSessionRegistry* registry, InternalDragCursorController* cursor) {
    // Returning here leaves the cursor untouched and starts no session.
    if (!views.hasReadyDropView() || !bundleIdentifier || bundleIdentifier->empty()) {
        return false;
    }
    const std::vector<platform::DraggingImageComponent> components =
        RemoveBadgeController::imageComponents(image.image, image.name, std::nullopt, image.draggingFrame.size);
    // The provider owns a copy of the components, so it does not rely on `image`, a reference that
    // may be gone when the provider is called.
    platform::DraggingItem item{makeBundleIdentifierPasteboardItem(*bundleIdentifier), image.draggingFrame,
                                [components] { return components; }};
    if (cursor) {
        cursor->restoreCursor();
    }
    // A null session is reported as false, but the cursor has been restored by then.
    return sessions.beginDraggingSession({std::move(item)}, event,
                                         std::make_shared<ApplicationBundleIdentifierDragSource>(registry, cursor)) !=
           nullptr;
}

platform::DragOperationMask
ApplicationBundleIdentifierDragSource::sourceOperationMask(platform::DraggingSession&,
                                                           platform::DraggingContext context) {
    // Other applications are offered no operation, so the identifier can be dropped only within
    // our own.
    return context == platform::DraggingContext::outsideApplication ? platform::DragOperation::none
                                                                    : platform::DragOperation::copy;
}

void ApplicationBundleIdentifierDragSource::endedAt(platform::DraggingSession&, Point, platform::DragOperationMask) {
    if (registry_) {
        // Clearing the flag runs the hover callback if the list was still targeted. The end is
        // announced last, so its listeners find the flag cleared and the cursor restored. `end` is
        // not called, since this source never recorded the drag with `begin`.
        registry_->setIsTargetingApplicationList(false);
    }
    if (cursor_) {
        cursor_->restoreCursor();
    }
    if (registry_) {
        registry_->postNativeDragSessionDidEnd();
    }
}

} // namespace zelmar
