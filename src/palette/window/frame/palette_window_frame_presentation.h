#pragma once

// PaletteWindowFramePresentation: the meeting point of one palette window, which moves and resizes,
// and the palette content, which animates inside it.
//
// - The window publishes a PaletteWindowViewport, numbered by a revision, for every new target
//   frame; the content's animation completion for a revision is accepted only while that revision
//   is still the newest (`consumeCompletion`).
// - The views report the geometry they laid out for a revision; reports for older revisions and
//   repeats are ignored. Any number of reports and viewport changes within one main-executor turn
//   lead to one `onGeometryChanged`.
// - `viewport`, `magnificationPointer`, `drawingScreenFrame` and `autoHideTransitionScreenFrame` are
//   observed and notify only on real changes.
// - Tooltips: the palette views publish their tooltip content (the last publisher owns it), the
//   pointer picks the hovered item from the presented hit regions, and each delivery hands the one
//   request to show to `onTooltipRequestChanged`, only when it changed.
// Main thread only. The delivery it posts holds it weakly.

#include "palette/window/frame/palette_presented_window_geometry.h"

#include "palette_model/content/palette_tooltip_content.h"

#include "ui/animation/animation.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/observation/observed.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class PalettePanel;

struct PaletteWindowViewport {
    std::uint64_t revision = 0;
    // Screen space: what the window covers while the content moves, and the palette's own frame.
    Rect envelopeFrame;
    Rect targetFrame;
    std::optional<ui::Animation> animation;
    bool suppressesContentAnimation = false;

    bool operator==(const PaletteWindowViewport&) const = default;
};

class PaletteWindowFramePresentation : public std::enable_shared_from_this<PaletteWindowFramePresentation> {
public:
    struct MagnificationPointer {
        // Where the pointer is over the palette; empty when it is not over it.
        std::optional<Point> current;
        // The last point it had, kept so the magnification relaxes from where it left.
        std::optional<Point> anchor;

        bool operator==(const MagnificationPointer&) const = default;
    };

    static std::shared_ptr<PaletteWindowFramePresentation> create(Executor& mainExecutor);

    const std::optional<PaletteWindowViewport>& viewport() const { return viewport_.get(); }
    void setViewport(std::optional<PaletteWindowViewport> viewport) { viewport_.set(std::move(viewport)); }
    const MagnificationPointer& magnificationPointer() const { return magnificationPointer_.get(); }
    void setMagnificationPoint(std::optional<Point> point);
    const std::optional<Rect>& drawingScreenFrame() const { return drawingScreenFrame_.get(); }
    void setDrawingScreenFrame(std::optional<Rect> frame) { drawingScreenFrame_.set(frame); }
    const std::optional<Rect>& autoHideTransitionScreenFrame() const { return autoHideTransitionScreenFrame_.get(); }
    void setAutoHideTransitionScreenFrame(std::optional<Rect> frame) { autoHideTransitionScreenFrame_.set(frame); }

    // The window's side: a new viewport for a new target frame. An animated change waits for the
    // content's completion; an immediate one (no animation) makes the content jump and drops the
    // presented geometry.
    void publishTargetFrame(Rect envelopeFrame, Rect targetFrame, std::optional<ui::Animation> animation);
    // Replaces only the current viewport's envelope, keeping its revision.
    void adjustEnvelope(Rect envelopeFrame);
    bool consumeCompletion(std::uint64_t revision);

    void reportPresentedGeometry(PalettePresentedWindowGeometry geometry, std::uint64_t revision);
    // The same report, for a reporter that builds every frame's report over the one before: a
    // geometry taken is swapped with the one held, which `geometry` then holds.
    void exchangePresentedGeometry(PalettePresentedWindowGeometry& geometry, std::uint64_t revision);
    void scheduleGeometryDelivery();
    void ensureGeometryDeliveryTask();

    const std::optional<PalettePresentedWindowGeometry>& presentedGeometry() const { return presentedGeometry_; }
    bool hasPresentedMagnification() const { return hasPresentedMagnification_; }
    std::uint64_t revision() const { return revision_; }
    std::optional<std::uint64_t> completionRevision() const { return completionRevision_; }
    void clearCompletionRevision() { completionRevision_.reset(); }

    // Tooltips. The pointer position for hover; empty when the pointer left or the palette conceals.
    std::optional<Point> tooltipPointerInScreen;
    const std::optional<PalettePresentationItemID>& tooltipHoveredItemID() const { return tooltipHoveredItemID_; }
    const std::optional<PaletteTooltipContent>& tooltipContent() const { return tooltipContent_; }
    const std::optional<PaletteTooltipRequest>& deliveredTooltipRequest() const { return deliveredTooltipRequest_; }
    void setTooltipContent(const PaletteTooltipContent& content, const Uuid& owner);
    // Only the content `owner` published goes.
    void clearTooltipContent(const Uuid& owner);
    // Picks the hovered item again after the pointer or the geometry changed.
    void tooltipPointerDidChange();
    // The first region whose cell, or else whose margin, holds `point`. The last answer is kept for
    // its point and geometry: the window's eligibility check and the hover pick ask the same.
    std::optional<PalettePresentationItemID> hoveredTooltipItem(Point point) const;
    void deliverTooltipRequest();
    std::function<void(const std::optional<PaletteTooltipRequest>&)> onTooltipRequestChanged;
    std::function<void(const std::optional<PalettePresentationItemID>&)> onHoveredItemChanged;
    // The window's number for signposts (set by the panel).
    std::int64_t windowNumber = 0;
    // The window's panel, which the content may draw beyond its frame in (set by the panel).
    std::weak_ptr<PalettePanel> panel;

    // The content finished animating to the viewport of `revision`; the window (set by the panel)
    // answers whether it took the report.
    bool contentTransitionDidComplete(std::uint64_t revision) {
        return frameTransitionDidComplete ? frameTransitionDidComplete(revision) : false;
    }
    std::function<bool(std::uint64_t)> frameTransitionDidComplete;

    // The content's item views as the window asks them at a press (set by the content): whether the
    // one under a window point restores moved windows only after its click, and dropping that
    // view's pending press when the window takes a plain click itself.
    std::function<bool(Point windowPoint)> itemViewDefersMoveWindowRestoration;
    std::function<void()> cancelItemPress;
    // Reports at once the geometry the content would draw now, without drawing it (set by the
    // content): a window that does not paint, a palette hidden at its edge, still tells where its
    // cells are.
    std::function<void()> layoutContentNow;

    std::function<void(const PalettePresentedWindowGeometry&)> onGeometryReported;
    std::function<void()> onGeometryChanged;

private:
    explicit PaletteWindowFramePresentation(Executor& mainExecutor) : mainExecutor_(mainExecutor) {}

    void deliverGeometry();

    Executor& mainExecutor_;
    Observed<std::optional<PaletteWindowViewport>> viewport_;
    Observed<MagnificationPointer> magnificationPointer_;
    Observed<std::optional<Rect>> drawingScreenFrame_;
    Observed<std::optional<Rect>> autoHideTransitionScreenFrame_;
    std::optional<PalettePresentedWindowGeometry> presentedGeometry_;
    bool hasPresentedMagnification_ = false;
    std::uint64_t revision_ = 0;
    std::optional<std::uint64_t> completionRevision_;
    std::optional<PalettePresentationItemID> tooltipHoveredItemID_;
    // Advances whenever the presented geometry changes.
    std::uint64_t geometryGeneration_ = 0;
    // The pointer and the geometry the hovered item was last picked from; a pick from the same two
    // would give the same item.
    struct HoverBasis {
        Point pointer;
        std::uint64_t geometryGeneration = 0;
        bool operator==(const HoverBasis&) const = default;
    };
    std::optional<HoverBasis> hoverBasis_;
    struct TooltipHit {
        HoverBasis basis;
        std::optional<PalettePresentationItemID> item;
    };
    mutable std::optional<TooltipHit> lastTooltipHit_;
    std::optional<PaletteTooltipContent> tooltipContent_;
    std::optional<Uuid> tooltipContentOwner_;
    std::optional<PaletteTooltipRequest> deliveredTooltipRequest_;
    bool geometryDeliveryScheduled_ = false;
    bool geometryDeliveryPending_ = false;
};

} // namespace zelmar
