/*
 * Answers where a palette window's background, margin band, items and minimization targets are,
 * from the presented geometry where it applies and from the model's layout otherwise. Three
 * coordinate spaces meet here: screen (y up), panel-relative (y up) and flipped panel-relative (y
 * down), so a caller must know which one a method takes or returns. Base interaction frames are
 * memoized under a key of their inputs; the other answers are worked out on each call from the
 * live panel, model and status.
 */
#include "palette/window/controller/geometry/palette_window_geometry_services.h"

#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"
#include "layout/geometry/presentation/strip_cell_frames.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace zelmar {

namespace {

// Keeps the cells' order, which the comparisons with presented item lists depend on.
std::vector<PalettePresentationItemID> idsOf(const PaletteModel::Cells& cells) {
    std::vector<PalettePresentationItemID> ids;
    ids.reserve(cells.size());
    for (const auto& cell : cells) {
        ids.push_back(cell.id);
    }
    return ids;
}

std::optional<std::size_t> indexOf(const std::vector<PalettePresentationItemID>& ids,
                                   const PalettePresentationItemID& item) {
    const auto found = std::find(ids.begin(), ids.end(), item);
    if (found == ids.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - ids.begin());
}

// Compares representations, not values: a NaN matches an identical NaN, so it cannot defeat the
// memo for good, while 0.0 and -0.0 differ and merely cost a recomputation.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameBits(const Rect& a, const Rect& b) {
    return sameBits(a.origin.x, b.origin.x) && sameBits(a.origin.y, b.origin.y) &&
           sameBits(a.size.width, b.size.width) && sameBits(a.size.height, b.size.height);
}

} // namespace

PaletteWindowGeometryServices::PaletteWindowGeometryServices(std::shared_ptr<PaletteModel> model,
                                                             const PalettePanel& panel,
                                                             const PaletteWindowStatus& status, DisplaySnapshot screen,
                                                             Environment environment)
    : model_(std::move(model)), panel_(panel), status_(status), screen_(std::move(screen)),
      environment_(std::move(environment)) {}

// While an auto-hide transition runs, the panel's own frame may be partway, so its target stands
// in for it.
Rect PaletteWindowGeometryServices::presentedFrameOrTransitionTarget() const {
    const auto& transition = environment_.autoHideTransition();
    return transition ? transition->targetFrame : panel_.presentedFrame();
}

// Prefers the metrics on screen, then the model's rendered ones, then computed ones. The reference
// points into the geometry, the model or `storage`, so it must not be kept past a change to any of
// them.
const PaletteMetrics& PaletteWindowGeometryServices::presentedMetrics(std::optional<PaletteMetrics>& storage) const {
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    if (geometry && geometry->metrics) {
        return *geometry->metrics;
    }
    // The model's layout metrics are its rendered ones whenever it has them.
    if (const auto& rendered = model_->geometry().renderedMetrics()) {
        return *rendered;
    }
    storage = model_->layoutMetrics();
    return *storage;
}

// The order counts too: the same items rearranged make the geometry out of date.
bool PaletteWindowGeometryServices::usesCurrentItems(const PalettePresentedWindowGeometry& geometry) const {
    return geometry.items == idsOf(model_->displayedPresentationItems());
}

// With a panel top at 500, a rectangle from y 420 to 470 gets the flipped y 30. The size is
// unchanged.
Rect PaletteWindowGeometryServices::flippedFromScreen(const Rect& rect) const {
    const Rect panel = panel_.window().frame();
    return {rect.minX() - panel.minX(), panel.maxY() - rect.maxY(), rect.size.width, rect.size.height};
}

// The inverse of `flippedFromScreen`: flipped y 30 with height 50 goes back to 500 - 80 = 420.
Rect PaletteWindowGeometryServices::screenFromFlipped(const Rect& rect) const {
    const Rect panel = panel_.window().frame();
    return {panel.minX() + rect.minX(), panel.maxY() - rect.maxY(), rect.size.width, rect.size.height};
}

// Failing any one of the three conditions makes the palette concealed.
bool PaletteWindowGeometryServices::isConcealed() const {
    return !(status_.isRevealed() && status_.isPresentable() && panel_.window().isVisible());
}

// Built on the base frames, so magnified frames do not affect it.
Rect PaletteWindowGeometryServices::backgroundScreenFrame() const {
    const Rect panel = panel_.window().frame();
    return baseInteractionFrames().background.offsetBy(panel.minX(), panel.minY());
}

// The solution is represented by its generation alone, so replacing `solution_` without a new
// `solutionGeneration_` would leave old frames in use. Any further input to the frames has to join
// this comparison.
bool PaletteWindowGeometryServices::BaseFramesKey::sameAs(const BaseFramesKey& other) const {
    return edge == other.edge && sameBits(margin, other.margin) && sameBits(thickness, other.thickness) &&
           hasPresentedGeometry == other.hasPresentedGeometry && solutionGeneration == other.solutionGeneration &&
           sameBits(presentedFrame, other.presentedFrame) && sameBits(panelFrame, other.panelFrame);
}

// The key is built from live values on every call, so nothing has to invalidate the memo when the
// panel moves or the metrics change.
PaletteInteractionFrames PaletteWindowGeometryServices::baseInteractionFrames() const {
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = presentedMetrics(storage);
    BaseFramesKey key;
    key.edge = model_->configuration().edge;
    key.margin = metrics.margin;
    key.thickness = metrics.thickness();
    key.hasPresentedGeometry = panel_.framePresentation()->presentedGeometry().has_value();
    key.solutionGeneration = solutionGeneration_;
    key.presentedFrame = panel_.presentedFrame();
    key.panelFrame = panel_.window().frame();
    if (baseFrames_ && baseFrames_->key.sameAs(key)) {
        return baseFrames_->frames;
    }
    PaletteInteractionFrameInputs inputs;
    inputs.edge = key.edge;
    inputs.margin = key.margin;
    // The inset is derived from the thickness, which is why the key holds the thickness.
    inputs.editMoveTabEndInset = PaletteEditMoveTabMetrics::forThickness(key.thickness).endInset;
    inputs.hasPresentedGeometry = key.hasPresentedGeometry;
    inputs.solution = solution_;
    inputs.presentedFrame = key.presentedFrame;
    inputs.panelFrame = key.panelFrame;
    baseFrames_ = BaseFramesMemo{key, zelmar::baseInteractionFrames(inputs)};
    return baseFrames_->frames;
}

// Magnification is applied after the memo, because the magnified frames are not part of its key.
PaletteInteractionFrames PaletteWindowGeometryServices::interactionFrames() const {
    return zelmar::interactionFrames(baseInteractionFrames(), panel_.framePresentation()->presentedGeometry(),
                                     panel_.window().frame());
}

Rect PaletteWindowGeometryServices::editFrame() const {
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    if (geometry && geometry->magnifiedEditFrame) {
        return *geometry->magnifiedEditFrame;
    }
    return presentedFrameOrTransitionTarget();
}

// Uses the model's computed icon size rather than that of the presented metrics.
platform::Cursor PaletteWindowGeometryServices::resizeCursor(PaletteEdge edge) const {
    return zelmar::resizeCursor(edge, model_->computeMetrics().iconSize);
}

std::optional<Rect>
PaletteWindowGeometryServices::layoutItemFrame(std::size_t index,
                                               const PalettePresentedWindowGeometry* geometry) const {
    // Without a layout solution there are no cells to place, and `itemFrame` goes on to its
    // fallback.
    if (!solution_) {
        return std::nullopt;
    }
    const PaletteMetrics metrics = geometry && geometry->metrics ? *geometry->metrics : model_->layoutMetrics();
    const PaletteEdge edge = model_->configuration().edge;
    // The cells are laid out in this frame and moved into the panel's space at the end.
    const Rect reference = presentedFrameOrTransitionTarget();
    // Divides the frame with the same capped band and end inset as the base interaction frames, so
    // both agree on the content rectangle.
    const auto division = PaletteFrameSolution::contentAndMarginBand(
        edge, reference.size.width, reference.size.height,
        std::min(PaletteFrameSolution::kLargestClickableBand, metrics.margin), metrics.editMoveTabMetrics().endInset);
    // The content rectangle in the reference window's flipped space.
    const Rect content(division.contentRect.minX(), reference.size.height - division.contentRect.maxY(),
                       division.contentRect.size.width, division.contentRect.size.height);
    // The strip's cells as the views lay them out: transition scales, the drop gap and the item
    // dragged out of the palette (the views report their own geometry once they have laid out).
    const PaletteModel::Cells& cells = model_->displayedPresentationItems();
    // Yields one scale per cell, in cell order. A cell the transition does not mention keeps 1,
    // and values outside 0 to 1 are clamped, so 1.2 becomes 1.
    const auto& transition = model_->itemTransitions().presentation();
    std::vector<double> scales;
    scales.reserve(cells.size());
    for (const auto& cell : cells) {
        double scale = 1;
        if (transition) {
            if (const auto found = transition->itemScales.find(cell.id); found != transition->itemScales.end()) {
                scale = std::clamp(found->second, 0.0, 1.0);
            }
        }
        scales.push_back(scale);
    }
    // The drop layout is asked for only when the caller passes no geometry; otherwise there is
    // neither a gap nor a hidden item.
    const PaletteDropLayout drop =
        !geometry && environment_.dropLayout ? environment_.dropLayout(*model_) : PaletteDropLayout{};
    // A running transition or an open gap switches to the edge's default alignment instead of the
    // one the model holds.
    const bool showsTransientLayout = transition.has_value() || drop.gap.has_value();
    const double alignment =
        showsTransientLayout ? defaultContentLengthAlignment(edge) : model_->geometry().contentLengthAlignment();
    const Rect body = bodyFrame(metrics, content.size.width, content.size.height, alignment);
    const Rect cell = computeStripItemFrame(static_cast<std::int64_t>(index), cells, scales, drop.gap, drop.hiddenItem,
                                            metrics, drop.gapScale);
    // Flipped y grows downward, so with a panel top at 500 and a reference top at 480 the cell
    // moves down by 20.
    const Rect panel = panel_.window().frame();
    // Against the window at its current frame, not the reference frame.
    return cell.offsetBy(body.minX() + content.minX() + (reference.minX() - panel.minX()),
                         body.minY() + content.minY() + (panel.maxY() - reference.maxY()));
}

// Tries the frame the views reported, then the computed layout, then `fallback`. The result is in
// flipped window space, and `fallback` is returned as given, so it should be in that space too.
// With `requireCurrentItems`, a geometry for another item list is ignored.
Rect PaletteWindowGeometryServices::itemFrame(const PalettePresentationItemID& item, bool requireCurrentItems,
                                              const Rect& fallback) const {
    const auto& presented = panel_.framePresentation()->presentedGeometry();
    const PalettePresentedWindowGeometry* geometry =
        presented && (!requireCurrentItems || usesCurrentItems(*presented)) ? &*presented : nullptr;
    if (geometry) {
        if (const auto found = geometry->itemFrames.find(item); found != geometry->itemFrames.end()) {
            return flippedFromScreen(found->second);
        }
    }
    // The layout is the strip's over the displayed cells, where the item must be as well.
    const std::vector<PalettePresentationItemID> items =
        geometry ? geometry->items : idsOf(model_->displayedPresentationItems());
    // The index comes from the displayed cells, since `layoutItemFrame` counts in those, but the
    // item must also be in the geometry's list. With a geometry of A, B, C and displayed cells B,
    // C, item C gets index 1 and A gets the fallback.
    const auto displayedIndex = indexOf(idsOf(model_->displayedPresentationItems()), item);
    if (const auto index = indexOf(items, item) ? displayedIndex : std::nullopt) {
        if (const auto frame = layoutItemFrame(*index, geometry)) {
            return *frame;
        }
    }
    return fallback;
}

// Takes a y-up window point. Either band is enough, so the unmagnified one still counts under
// magnification, whereas `interactionFrames` replaces it.
bool PaletteWindowGeometryServices::clickableMarginContains(Point windowPoint) const {
    if (baseInteractionFrames().marginBand.contains(windowPoint)) {
        return true;
    }
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    const Rect panel = panel_.window().frame();
    return geometry && geometry->magnifiedMarginFrame &&
           geometry->magnifiedMarginFrame->contains(Point(windowPoint.x + panel.minX(), windowPoint.y + panel.minY()));
}

// Takes a flipped window point and is true only inside the edit frame but off the background, the
// margin band and the presented items. Without a solution it is false, so the edit rings built on
// it catch nothing.
bool PaletteWindowGeometryServices::pointIsOutsidePresentedContent(Point windowPoint) const {
    if (!solution_) {
        return false;
    }
    const Rect panel = panel_.window().frame();
    // For a panel from y 200 to 500, a flipped y of 40 is 460 on screen and 260 in the y-up panel
    // space used for `local`.
    const Point screenPoint(panel.minX() + windowPoint.x, panel.maxY() - windowPoint.y);
    if (!editFrame().contains(screenPoint)) {
        return false;
    }
    const PaletteInteractionFrames frames = interactionFrames();
    const Point local(screenPoint.x - panel.minX(), screenPoint.y - panel.minY());
    if (frames.background.contains(local) || frames.marginBand.contains(local)) {
        return false;
    }
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    if (!geometry) {
        return true;
    }
    // Items are tested one by one so that a part reaching beyond the background still counts as
    // content.
    return std::none_of(geometry->itemFrames.begin(), geometry->itemFrames.end(),
                        [&](const auto& entry) { return entry.second.contains(screenPoint); });
}

// Returns a screen rectangle with the proportions of `contentSize`, fitted into the item's
// artwork. `preferTargetGeometry` accepts only the layout the palette is heading for and gives
// nothing if that is not ready; otherwise the current artwork is used, or an icon frame computed
// from the item's cell.
std::optional<Rect> PaletteWindowGeometryServices::minimizationDestinationFrame(const PalettePresentationItemID& item,
                                                                                bool preferTargetGeometry,
                                                                                Size contentSize) const {
    const auto displayed = idsOf(model_->displayedPresentationItems());
    // Fitting into a unit square serves as a check of `contentSize` before any further work.
    if (status_.isBeingDestroyed() || !solution_ || !fittedRect(Rect(0, 0, 1, 1), contentSize) ||
        !indexOf(displayed, item)) {
        return std::nullopt;
    }
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    std::optional<Rect> artwork;
    Rect frame;
    if (preferTargetGeometry) {
        const auto& transition = model_->itemTransitions().presentation();
        // A transition that has not started gives no answer yet.
        if (!geometry || (transition && !transition->hasStarted)) {
            return std::nullopt;
        }
        const auto items = transition ? idsOf(transition->targetItems) : displayed;
        const auto& target = geometry->targetGeometry;
        // The target must match both the expected items and the solution's window frame; otherwise
        // it describes a different layout and its artwork would be in the wrong place.
        if (!target || target->itemIDs != items || target->frame != solution_->windowFrame) {
            return std::nullopt;
        }
        const auto found = target->artworkFrames.find(item);
        if (found == target->artworkFrames.end() || !isUsableFrame(found->second)) {
            return std::nullopt;
        }
        artwork = found->second;
        frame = target->frame;
    } else {
        PaletteMetrics metrics = model_->layoutMetrics();
        frame = presentedFrameOrTransitionTarget();
        // Metrics, frame and artwork are taken from the geometry only if its items are current, so
        // values from two item lists are not mixed.
        if (geometry && usesCurrentItems(*geometry)) {
            if (geometry->metrics) {
                metrics = *geometry->metrics;
            }
            frame = geometry->frame;
            if (const auto found = geometry->artworkFrames.find(item); found != geometry->artworkFrames.end()) {
                artwork = found->second;
            }
        }
        if (!artwork) {
            // The null fallback marks an item without a frame, which the check below turns into no
            // result.
            const Rect cell = itemFrame(item, true, Rect::null());
            if (!isUsableFrame(cell)) {
                return std::nullopt;
            }
            const Rect icon = iconFrame(metrics, cell.size.width, cell.size.height);
            // `iconFrame` counts y from the cell's bottom; the cell is flipped.
            const Rect iconInWindow(cell.minX() + icon.minX(), cell.maxY() - icon.maxY(), icon.size.width,
                                    icon.size.height);
            artwork = screenFromFlipped(iconInWindow);
        }
    }
    std::optional<Rect> destination = fittedRect(*artwork, contentSize);
    if (destination && isConcealed()) {
        // `frame` is the window frame that the artwork belongs to, so the destination moves off
        // the display by as much as that frame would. A bottom palette 80 high resting at the
        // display's lower edge moves its destination down by 80.
        const Size offset = concealedOffset(model_->configuration().edge, frame, screen_.frame);
        destination = destination->offsetBy(offset.width, offset.height);
    }
    return destination;
}

} // namespace zelmar
