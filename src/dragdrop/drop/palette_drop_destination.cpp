/*
 * Turns the platform's drag callbacks over one palette window into calls on a drop delegate that
 * is fetched anew for each callback and stamped with the current placement, so no delegate is held
 * in between. Entering begins a session in the palette's drop state and leaving ends it; a flag
 * remembers that an exit is still owed, and the destructor makes up for it. The registration is
 * made at construction and renewed when the window's number turns out to have changed.
 */
#include "dragdrop/drop/palette_drop_destination.h"

#include "dragdrop/session/zelmar_pasteboard.h"
#include "palette_model/palette_model.h"

namespace zelmar {

PaletteDropDestination::PaletteDropDestination(platform::DragSessions* sessions, DelegateSource delegate,
                                               std::function<platform::WindowNumber()> window)
    : delegateSource_(std::move(delegate)), sessions_(sessions), window_(std::move(window)) {
    registerInWindow();
}

PaletteDropDestination::~PaletteDropDestination() {
    if (isDragInside_) {
        leave();
    }
}

void PaletteDropDestination::registerInWindow() {
    if (!sessions_) {
        return;
    }
    platform::DragDestinationOptions options;
    options.window = window_ ? window_() : platform::WindowNumber{};
    registeredWindow_ = options.window;
    // An empty frame takes no drag while the palette is not drawn.
    options.frame = [this] { return placement_ ? placement_->frame : Rect{}; };
    options.types = {std::string(platform::PasteboardType::fileURL), std::string(paletteItemPasteboardType),
                     std::string(applicationPositionPasteboardType)};
    // The old registration is released before the new one is made; a plain assignment would keep
    // both standing for this object while registerDestination runs.
    registration_.reset();
    registration_ = sessions_->registerDestination(std::move(options), *this);
}

void PaletteDropDestination::setPlacement(std::optional<Placement> placement) {
    placement_ = std::move(placement);
    standInNumberedWindow();
}

void PaletteDropDestination::standInNumberedWindow() {
    // The window is numbered only after its content was made: once it is, drags over that window
    // find this destination.
    if (window_ && window_() != registeredWindow_) {
        registerInWindow();
    }
}

// The placement is checked before the source is asked, so a returned delegate implies that
// placement_ is set. input() dereferences placement_ unchecked and relies on its callers having
// tested this result first.
std::optional<PaletteDropDelegate> PaletteDropDestination::delegate() const {
    if (!placement_ || !delegateSource_) {
        return std::nullopt;
    }
    std::optional<PaletteDropDelegate> delegate = delegateSource_();
    if (delegate) {
        delegate->contentOrigin = placement_->contentOrigin;
        delegate->metrics = placement_->metrics;
    }
    return delegate;
}

PaletteDragInput PaletteDropDestination::input(const platform::DraggingInfo& info) const {
    PaletteDragInput input;
    // Only file URLs are read back; internal drags are known through the registry.
    input.fileURLs = info.readFileURLs(true);
    const Rect& frame = placement_->frame;
    // Flips the y axis: with a frame whose minX is 100 and maxY is 80, a drag at (130, 70) becomes
    // (30, 10), ten points below the top edge.
    input.location = {info.location.x - frame.minX(), frame.maxY() - info.location.y};
    input.modifierFlags = info.modifierFlags;
    input.sourceOperationMask = info.sourceOperationMask;
    return input;
}

platform::DragOperationMask PaletteDropDestination::draggingEntered(const platform::DraggingInfo& info) {
    const std::optional<PaletteDropDelegate> drop = delegate();
    if (!drop) {
        return platform::DragOperation::none;
    }
    const PaletteDragInput offered = input(info);
    // Set only once a delegate was found, so the destructor has nothing to undo for a refused
    // drag.
    isDragInside_ = true;
    drop->dropState->beginSession(offered.fileURLs);
    return drop->update(offered);
}

std::optional<platform::DragOperationMask> PaletteDropDestination::draggingUpdated(const platform::DraggingInfo& info) {
    const std::optional<PaletteDropDelegate> drop = delegate();
    return drop ? drop->update(input(info)) : platform::DragOperation::none;
}

void PaletteDropDestination::draggingExited(const platform::DraggingInfo&) {
    leave();
}

void PaletteDropDestination::leave() {
    // Cleared before the delegate is asked for, so the destructor does not leave a second time
    // even when there was no delegate to clean up with.
    isDragInside_ = false;
    const std::optional<PaletteDropDelegate> drop = delegate();
    if (!drop) {
        return;
    }
    if (InternalDragCursorController* cursor = drop->services.cursor) {
        const auto& active = drop->activeDrag();
        if (active && active->application()) {
            cursor->setShowsOperationNotAllowed(true);
        } else {
            cursor->restoreCursor();
        }
    }
    drop->dropState->endSession();
    drop->dropState->setTargetedItemID(std::nullopt);
    drop->palette->updateApplicationPositionPreviewIntent(0, true, 0, std::nullopt);
    drop->dropState->closeGap(*drop->palette);
}

bool PaletteDropDestination::prepareForDragOperation(const platform::DraggingInfo&) {
    return delegate().has_value();
}

bool PaletteDropDestination::performDragOperation(const platform::DraggingInfo& info) {
    // The drop takes the place of an exit, so the destructor no longer owes one.
    isDragInside_ = false;
    const std::optional<PaletteDropDelegate> drop = delegate();
    return drop && drop->performDrop(input(info));
}

} // namespace zelmar
