/*
 * Carries target frames from the window to the content, laid-out geometry back, and tooltip picks
 * out to callbacks. Reports and completions count only with the current viewport's revision.
 * Viewport, geometry, tooltip content and hover changes meet in one posted task, deliverGeometry,
 * steered by two flags: pending means geometry must still be announced, scheduled means a task is
 * posted or still announcing it. The hovered item is picked before the tooltip request is
 * computed, because the request depends on it.
 */
#include "palette/window/frame/palette_window_frame_presentation.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <utility>

namespace zelmar {

namespace {

constexpr Signposter kSignposter(Loggers::windows);

std::string describe(const std::optional<PalettePresentationItemID>& item) {
    return item ? item->description() : "nil";
}

} // namespace

std::shared_ptr<PaletteWindowFramePresentation> PaletteWindowFramePresentation::create(Executor& mainExecutor) {
    return std::shared_ptr<PaletteWindowFramePresentation>(new PaletteWindowFramePresentation(mainExecutor));
}

void PaletteWindowFramePresentation::setMagnificationPoint(std::optional<Point> point) {
    const MagnificationPointer& now = magnificationPointer_.get();
    if (!point) {
        if (now.current) {
            magnificationPointer_.set(MagnificationPointer{std::nullopt, now.anchor});
        }
        return;
    }
    if (now.current == point) {
        return;
    }
    magnificationPointer_.set(MagnificationPointer{point, point});
}

void PaletteWindowFramePresentation::publishTargetFrame(Rect envelopeFrame, Rect targetFrame,
                                                        std::optional<ui::Animation> animation) {
    ++revision_;
    const bool animated = animation.has_value();
    if (animated) {
        completionRevision_ = revision_;
    } else {
        // Advancing the generation outdates both hover caches, which compare against it. An
        // animated change keeps the old geometry instead, so hit tests go on working until the
        // content reports for the new revision.
        completionRevision_.reset();
        presentedGeometry_.reset();
        ++geometryGeneration_;
        hasPresentedMagnification_ = false;
    }
    viewport_.set(PaletteWindowViewport{revision_, envelopeFrame, targetFrame, std::move(animation), !animated});
    scheduleGeometryDelivery();
}

void PaletteWindowFramePresentation::adjustEnvelope(Rect envelopeFrame) {
    std::optional<PaletteWindowViewport> current = viewport_.get();
    if (!current || current->envelopeFrame == envelopeFrame) {
        return;
    }
    // The revision stays, so a report or completion already under way for it still counts.
    current->envelopeFrame = envelopeFrame;
    viewport_.set(std::move(current));
    scheduleGeometryDelivery();
}

bool PaletteWindowFramePresentation::consumeCompletion(std::uint64_t revision) {
    const auto& current = viewport_.get();
    // If revision 4 animates and 5 is published before it ends, the completion for 4 is refused.
    // An accepted completion is reset below, so a second call for the same revision returns false.
    if (completionRevision_ != revision || !current || current->revision != revision) {
        return false;
    }
    completionRevision_.reset();
    return true;
}

void PaletteWindowFramePresentation::reportPresentedGeometry(PalettePresentedWindowGeometry geometry,
                                                             std::uint64_t revision) {
    exchangePresentedGeometry(geometry, revision);
}

void PaletteWindowFramePresentation::exchangePresentedGeometry(PalettePresentedWindowGeometry& geometry,
                                                               std::uint64_t revision) {
    const auto& current = viewport_.get();
    if (!current || current->revision != revision || presentedGeometry_ == geometry) {
        return;
    }
    // After a swap the caller holds the previous geometry; after a first report it holds an empty
    // one. A refused report leaves the argument untouched.
    if (presentedGeometry_) {
        std::swap(*presentedGeometry_, geometry);
    } else {
        presentedGeometry_ = std::exchange(geometry, {});
    }
    ++geometryGeneration_;
    hasPresentedMagnification_ = presentedGeometry_->magnifiedBackgroundFrame.has_value();
    // This runs synchronously for each accepted report, while onGeometryChanged waits for the
    // posted task.
    if (onGeometryReported) {
        onGeometryReported(*presentedGeometry_);
    }
    scheduleGeometryDelivery();
}

void PaletteWindowFramePresentation::scheduleGeometryDelivery() {
    geometryDeliveryPending_ = true;
    ensureGeometryDeliveryTask();
}

void PaletteWindowFramePresentation::ensureGeometryDeliveryTask() {
    if (geometryDeliveryScheduled_) {
        return;
    }
    geometryDeliveryScheduled_ = true;
    mainExecutor_.post([weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) {
            self->deliverGeometry();
        }
    });
}

void PaletteWindowFramePresentation::deliverGeometry() {
    if (geometryDeliveryPending_) {
        // Cleared before the callback, so a report made inside it sets the flag again and gets its
        // own delivery through the check at the end.
        geometryDeliveryPending_ = false;
        if (onGeometryChanged) {
            onGeometryChanged();
        }
        // New geometry can put another item under a pointer that has not moved.
        tooltipPointerDidChange();
    }
    // Cleared before the tooltip callback, so changes made in there can post a new task. Content
    // or hover changes made earlier in this run need none, as the request is computed next.
    geometryDeliveryScheduled_ = false;
    deliverTooltipRequest();
    if (geometryDeliveryPending_) {
        ensureGeometryDeliveryTask();
    }
}

void PaletteWindowFramePresentation::setTooltipContent(const PaletteTooltipContent& content, const Uuid& owner) {
    // Equal content from another owner still passes, because ownership has to move: a later clear
    // by the former owner must not remove it.
    if (tooltipContentOwner_ == owner && tooltipContent_ == content) {
        return;
    }
    tooltipContentOwner_ = owner;
    tooltipContent_ = content;
    ensureGeometryDeliveryTask();
}

void PaletteWindowFramePresentation::clearTooltipContent(const Uuid& owner) {
    if (tooltipContentOwner_ != owner) {
        return;
    }
    tooltipContentOwner_.reset();
    tooltipContent_.reset();
    ensureGeometryDeliveryTask();
}

void PaletteWindowFramePresentation::tooltipPointerDidChange() {
    std::optional<PalettePresentationItemID> hovered;
    if (tooltipPointerInScreen) {
        // Without geometry the hovered item is kept rather than dropped, until the next report
        // allows a new pick.
        if (!presentedGeometry_) {
            return;
        }
        const HoverBasis basis{*tooltipPointerInScreen, geometryGeneration_};
        if (hoverBasis_ == basis) {
            return;
        }
        hoverBasis_ = basis;
        hovered = hoveredTooltipItem(*tooltipPointerInScreen);
    } else {
        // Forgetting the basis lets a pointer that returns to the very same point pick its item
        // again instead of stopping at the comparison above.
        hoverBasis_.reset();
    }
    if (hovered == tooltipHoveredItemID_) {
        return;
    }
    tooltipHoveredItemID_ = hovered;
    ensureGeometryDeliveryTask();
    if (onHoveredItemChanged) {
        onHoveredItemChanged(hovered);
    }
    // The item's description is built only for a sink that keeps the line.
    if (kSignposter.isEnabled()) {
        kSignposter.emitEvent("Tooltip selection", "window=%ld item=%{public}s", windowNumber, describe(hovered));
    }
}

std::optional<PalettePresentationItemID> PaletteWindowFramePresentation::hoveredTooltipItem(Point point) const {
    if (!presentedGeometry_) {
        return std::nullopt;
    }
    const HoverBasis basis{point, geometryGeneration_};
    // A remembered miss counts as an answer too. This relies on every change of presentedGeometry_
    // advancing the generation.
    if (lastTooltipHit_ && lastTooltipHit_->basis == basis) {
        return lastTooltipHit_->item;
    }
    std::optional<PalettePresentationItemID> hit;
    for (const PaletteTooltipHitRegion& region : presentedGeometry_->tooltipHitRegions) {
        // Report order settles overlaps: an earlier region's margin wins over a later region's
        // cell.
        if (region.cellFrame.contains(point) || (region.marginFrame && region.marginFrame->contains(point))) {
            hit = region.itemID;
            break;
        }
    }
    lastTooltipHit_ = TooltipHit{basis, hit};
    return hit;
}

void PaletteWindowFramePresentation::deliverTooltipRequest() {
    // Computed from the state at delivery, so a hover going from one item to another and back
    // within a turn delivers nothing new.
    const std::optional<PaletteTooltipRequest> request =
        tooltipContent_ ? tooltipContent_->visibleRequest(tooltipHoveredItemID_) : std::nullopt;
    if (request == deliveredTooltipRequest_) {
        return;
    }
    deliveredTooltipRequest_ = request;
    if (onTooltipRequestChanged) {
        onTooltipRequestChanged(request);
    }
}

} // namespace zelmar
