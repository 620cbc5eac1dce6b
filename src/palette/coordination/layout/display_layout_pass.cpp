/*
 * Lays out the palettes of one display in a single pass and returns the window placements with
 * their animations. Top and bottom palettes are solved first, because their resolved extents give
 * the corner exclusions the side palettes are solved with; the two results are then merged and
 * resolved together. apply() hands each resolution to its model, records it in the history and
 * chooses the animation. The history in the context's memory is the link between passes: each
 * decision that compares with the last layout must read it before record() replaces the entry.
 */
#include "palette/coordination/layout/display_layout_pass.h"

#include "palette/coordination/layout/corner_exclusions.h"
#include "palette/coordination/layout/layout_change_flags.h"
#include "palette/coordination/placement/resolved_placement.h"

#include "layout/geometry/placement/edge_geometry.h"

#include "foundation/observation/observation_tracking.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zelmar {

namespace {

// Offsets that differ by no more than this count as the same, so rounding alone does not make a
// palette look displaced.
constexpr double kOffsetTolerance = 0.001;
// A scale of 0.9995 still counts as full size, one of 0.95 as limited.
constexpr double kLimitedScale = 0.999;
constexpr PaletteEdge kEdgeOrder[] = {PaletteEdge::top, PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right};

// The set keeps the ids sorted, which the set difference below relies on.
std::set<Uuid> configuredItemIDs(const PaletteConfiguration& configuration) {
    std::set<Uuid> ids;
    for (const PaletteItem& item : configuration.items) {
        ids.insert(item.id);
    }
    return ids;
}

// The ids found in just one of the two sets: {A, B} and {B, C} give {A, C}. Both added and removed
// items are in it.
std::set<Uuid> symmetricDifference(const std::set<Uuid>& a, const std::set<Uuid>& b) {
    std::set<Uuid> result;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

// Serves one run only: its maps are filled as the pass goes on and are not cleared. It holds the
// display and the context by reference, so both must outlive it.
class DisplayPass {
public:
    DisplayPass(const DisplayDirectory::AttachedDisplay& display, DisplayLayoutContext& context)
        : display_(display), screen_(display.snapshot), context_(context), key_(resolutionKey(display.snapshot)) {}

    DisplayLayoutOutcome run() {
        const ZelmarModel::PaletteModels models = context_.model.paletteModelsOnDisplay(display_.id());
        if (models.empty()) {
            return {};
        }
        std::vector<EdgeLayoutMember> horizontal;
        std::vector<EdgeLayoutMember> sides;
        for (const std::shared_ptr<PaletteModel>& model : models) {
            // Has to come before the solving, which reads the metrics and placements that
            // prepare() enters for each palette.
            prepare(*model);
            EdgeLayoutMember member = memberOf(model);
            allMembers_.push_back(member);
            (isHorizontal(member.edge) ? horizontal : sides).push_back(std::move(member));
        }
        const EdgeExclusionsByEdge none;
        // The horizontal edges are solved against an empty map, since corner exclusions come from
        // their own result and apply to the side edges.
        merged_ = solveEdgeLayouts(horizontal, solveInputs(none));
        const std::vector<ResolvedPalette> horizontalResolution =
            context_.memory.horizontalCache.resolveLayout(merged_.inputs, screen_);
        std::map<Uuid, ResolvedPalette> resolvedByID;
        for (const ResolvedPalette& resolved : horizontalResolution) {
            resolvedByID.insert_or_assign(resolved.id, resolved);
        }
        // Measured with the full metrics rather than the layout metrics, as the side palettes have
        // not been solved yet.
        const SideEdgeReach reach = sideEdgeReach(allMembers_, metricsByID_);
        for (const PaletteEdge edge : kEdgeOrder) {
            exclusionsByEdge_.insert_or_assign(
                edge, cornerExclusions(edge, allMembers_, merged_.layoutMetricsByID, resolvedByID, screen_, reach));
        }
        // The merge must come before the second resolution, which needs the inputs of both groups.
        // The horizontal resolution is handed on to it as already worked out.
        merged_.merge(solveEdgeLayouts(sides, solveInputs(exclusionsByEdge_)));
        const std::vector<ResolvedPalette> resolution =
            context_.memory.displayCache.resolve(merged_.inputs, screen_, horizontalResolution);
        // Has to be asked before the loop below, because apply() overwrites the history it
        // compares with. One palette that needs the animation is enough to set it for the whole
        // display.
        probe_ = std::any_of(models.begin(), models.end(), [this](const std::shared_ptr<PaletteModel>& model) {
            return requiresItemTransitionAnimation(*model, context_.memory.history);
        });
        DisplayLayoutOutcome outcome;
        for (const ResolvedPalette& resolved : resolution) {
            // Entered for each resolved palette, even where apply() returns early and adds no
            // window.
            outcome.instances.insert({resolved.id, display_.id()});
            apply(resolved, outcome);
        }
        return outcome;
    }

private:
    void prepare(PaletteModel& model) {
        const PaletteConfiguration& configuration = model.configuration();
        // Entered before the placement is resolved, because the callback below looks the length up
        // by id and at() would throw on a missing entry.
        metricsByID_.insert_or_assign(configuration.id, model.computeMetrics());
        const PlacementResolutionInputs inputs{configuration, model.displayRecordID(), [this, id = configuration.id] {
                                                   return metricsByID_.at(id).contentLength();
                                               }};
        placementsByID_.insert_or_assign(configuration.id, resolvedPlacement(inputs, key_, screen_, synchronizer()));
        if (!configuration.ignorePaletteConflict) {
            // Only palettes that take part in conflicts are listed, so an ignoring palette never
            // appears in another one's group.
            participantsByEdge_[configuration.edge].insert(configuration.id);
        }
    }

    SynchronizeResolvedPlacement synchronizer() const {
        return [&model = context_.model](const PalettePlacement& placement, const PaletteRelativePlacement& relative,
                                         const PaletteInstanceID& instance, const ResolutionKey& key) {
            // What storing reads is no input of the layout.
            withoutObservationTracking([&] { model.synchronizeResolvedPlacement(placement, relative, instance, key); });
        };
    }

    // The metrics callback holds a shared pointer, so the model stays alive as long as a copy of
    // the member does.
    EdgeLayoutMember memberOf(const std::shared_ptr<PaletteModel>& model) const {
        const PaletteConfiguration& configuration = model->configuration();
        return {configuration.id,
                model->displayRecordID(),
                configuration.edge,
                configuration.anchor,
                configuration.ignorePaletteConflict,
                model->hasIconSizingSession(),
                [model] { return model->computeMetrics(); }};
    }

    EdgeLayoutSolveInputs solveInputs(const EdgeExclusionsByEdge& exclusions) const {
        return {metricsByID_,
                placementsByID_,
                key_,
                screen_,
                exclusions,
                context_.memory.history,
                context_.activeIconSizeSliderInstanceIDs};
    }

    const EdgeCornerExclusions& exclusionsFor(bool ignoresConflicts, PaletteEdge edge) const {
        // A palette that ignores conflicts may reach into the corners, even on an edge where they
        // are claimed.
        if (ignoresConflicts) {
            return EdgeCornerExclusions::none();
        }
        const auto found = exclusionsByEdge_.find(edge);
        return found == exclusionsByEdge_.end() ? EdgeCornerExclusions::none() : found->second;
    }

    // With A and B sharing the left edge and C ignoring conflicts there, A and B both get the
    // group {A, B}, while C gets {C}.
    ConflictGroup conflictParticipants(const Uuid& id, bool ignoresConflicts, PaletteEdge edge) {
        if (!ignoresConflicts) {
            if (const auto found = participantsByEdge_.find(edge); found != participantsByEdge_.end()) {
                // Held once for the edge's whole group.
                auto [group, made] = groupsByEdge_.try_emplace(edge);
                // True only for the first palette asked about on this edge; the others reuse the
                // group built then.
                if (made) {
                    group->second = ConflictGroup(found->second);
                }
                return group->second;
            }
        }
        return ConflictGroup({id});
    }

    void apply(const ResolvedPalette& resolved, DisplayLayoutOutcome& outcome) {
        const std::shared_ptr<PaletteModel> model = context_.model.paletteModel(resolved.id, display_.id());
        const auto full = metricsByID_.find(resolved.id);
        const auto layout = merged_.layoutMetricsByID.find(resolved.id);
        // Leaves before the history is touched, so a palette that cannot be applied keeps its old
        // record.
        if (!model || full == metricsByID_.end() || layout == merged_.layoutMetricsByID.end()) {
            return;
        }
        const PaletteInstanceID instance = instanceOf(*model);
        // Both id sets are read up front, since record() may store a placement and so give the
        // model another configuration.
        const std::set<Uuid> configuredIDs = configuredItemIDs(model->configuration());
        const PresentationItemIDs presentationIDs = presentationItemIDSet(model->displayedPresentationItems());
        // Taken out, not copied: the record below replaces it.
        const auto previousEntry = context_.memory.history.find(instance);
        // From here until record() or the reinsertion below, the history holds an emptied entry
        // for this instance. A return added in between would lose what the last pass recorded.
        const std::optional<LayoutHistory> previous =
            previousEntry == context_.memory.history.end()
                ? std::nullopt
                : std::optional<LayoutHistory>(std::move(previousEntry->second));
        // Without a drag the optional is empty and equals no instance.
        const bool isDragged = context_.draggingInstanceID == instance;

        // A dragged palette takes the new metrics and scale but not the resolved position, which
        // is up to the drag until it ends.
        if (isDragged) {
            model->geometry().updateRenderedMetrics(layout->second, resolved.runtimeScale, 0);
        } else {
            model->geometry().applyResolvedPalette(resolved, layout->second);
        }
        if (const auto placed = merged_.placementsByID.find(resolved.id); placed != merged_.placementsByID.end()) {
            record(resolved, *model, instance, full->second, layout->second, placed->second, isDragged, configuredIDs,
                   presentationIDs);
        } else if (previous) {
            // There is nothing new to record without a placement, so the entry moved out above is
            // put back.
            context_.memory.history.insert_or_assign(instance, *previous);
        }
        PaletteWindowPlacement window;
        window.instance = instance;
        window.model = model;
        // Solved once the model has taken the resolution and record() has run, so the frame rests
        // on the state this pass leaves behind. Dragged windows get a solution as well, marked by
        // the flag below.
        window.solution =
            PaletteFrameSolution::solve(resolved.edge, model->layoutMetrics(), screen_, resolved.resolvedOffset);
        window.isDragged = isDragged;
        // `previous` is the entry from before record(), which makes the comparison one with the
        // last pass and not with this one.
        chooseAnimation(window, resolved, *model, previous, full->second, configuredIDs, presentationIDs);
        outcome.windows.push_back(std::move(window));
    }

    void record(const ResolvedPalette& resolved, PaletteModel& model, const PaletteInstanceID& instance,
                const PaletteMetrics& full, const PaletteMetrics& layout, PalettePlacement placement, bool isDragged,
                const std::set<Uuid>& configuredIDs, const PresentationItemIDs& presentationIDs) {
        // Storing a re-anchored placement hands the model a new configuration: read it before.
        const PaletteGrowthAnchor growth = model.configuration().anchor;
        const bool ignoresConflicts = model.configuration().ignorePaletteConflict;
        const auto stored = model.configuration().placements.find(key_);
        const bool hasStoredPlacement = stored != model.configuration().placements.end();
        // The default only fills the gap; hasStoredPlacement tells it apart from a placement that
        // was really stored.
        const PalettePlacement storedPlacement = hasStoredPlacement ? stored->second : PalettePlacement{};
        const PaletteMetrics adjusted = adjustedMetrics(layout, resolved);
        const double span = edgeLength(screen_, resolved.edge);
        const PaletteAnchor growthResolved = resolvedForGrowth(growth, placement.anchor, resolved.edge);
        // Two cases call for it: a free placement that has no reference yet, and a reference whose
        // anchor is not the one the growth setting resolves to on this edge.
        const bool needsReanchoring = (placement.anchor == PaletteAnchor::free && !placement.reference) ||
                                      (placement.reference && placement.reference->anchor != growthResolved);
        // During a drag or an icon size change the placement is left alone, as the gesture is
        // still altering the length or position it would be computed from.
        if (!isDragged && !model.hasIconSizingSession() &&
            !context_.activeIconSizeSliderInstanceIDs.contains(instance) &&
            (needsReanchoring || merged_.reanchoredIDs.contains(resolved.id))) {
            // The reference is computed from the length without spacer stretch, as when a move
            // drag is saved, so the stored placement does not depend on the room there was at this
            // moment.
            PaletteMetrics unexpanded = adjusted;
            unexpanded.flexibleSpacerExtraLength = 0;
            const double length = unexpanded.contentLength();
            placement = placement.reanchored(growth, resolved.edge, length);
            // Written only when it differs from the stored one, or the same value would be stored
            // again on later passes.
            if (!hasStoredPlacement || !(storedPlacement == placement)) {
                synchronizer()(placement, PaletteRelativePlacement::fromPlacement(placement, length, span), instance,
                               key_);
            }
        }
        const EdgeCornerExclusions& exclusions = exclusionsFor(ignoresConflicts, resolved.edge);
        // Where the placement alone would put the palette, using the re-anchored one if it was
        // changed above. The difference from the resolved offset shows below whether something
        // pushed the palette away.
        const double anchored =
            resolveAnchoredOffset(placement.anchor, placement.reference, placement.offset, span, exclusions, adjusted);

        LayoutHistory entry;
        entry.resolutionKey = key_;
        entry.edge = resolved.edge;
        entry.conflictParticipantIDs = conflictParticipants(resolved.id, ignoresConflicts, resolved.edge);
        entry.cornerClearances = {EdgeCornerExclusions::clearance(exclusions.minClaims, layout.margin, exclusions.min),
                                  EdgeCornerExclusions::clearance(exclusions.maxClaims, layout.margin, exclusions.max)};
        entry.spanLength = span;
        entry.configuredItemIDs = configuredIDs;
        entry.itemTransitionAnimationStep = model.itemTransitions().itemTransitionAnimationStep();
        entry.presentationItemIDs = presentationIDs;
        entry.presentationAnimationStep = model.itemTransitions().presentationAnimationStep();
        entry.dragGapAnimationStep = model.dragGap().dragGapAnimationStep();
        entry.fullMetrics = full;
        entry.layoutMetrics = layout;
        // The placement after any re-anchoring, so the next pass compares with what was stored and
        // not with what was read.
        entry.sourcePlacement = placement;
        entry.runtimeScale = resolved.runtimeScale;
        entry.renderedLength = adjusted.contentLength();
        PaletteMetrics unexpanded = adjusted;
        unexpanded.flexibleSpacerExtraLength = 0;
        entry.unexpandedLength = unexpanded.contentLength();
        entry.resolvedOffset = resolved.resolvedOffset;
        // Being among the maintained ids is not enough. The palette must also be shorter than its
        // full length, such as 450 of 500, or, if anchored, stand off its anchored offset by more
        // than the tolerance: 120 against 120.0005 does not count, 120 against 124 does.
        entry.maintainsIconResizeGeometry = merged_.maintainingIDs.contains(resolved.id) &&
                                            (full.contentLength() > entry.renderedLength ||
                                             (placement.anchor != PaletteAnchor::free &&
                                              std::fabs(resolved.resolvedOffset - anchored) > kOffsetTolerance));
        // Either sign is enough: a scale below the threshold, or the solver having named the
        // palette as limited.
        entry.isIconResizeLimited = resolved.runtimeScale < kLimitedScale || merged_.limitedIDs.contains(resolved.id);
        context_.memory.history.insert_or_assign(instance, std::move(entry));
    }

    // Picks the window's animation and decides separately whether it is to be used: `animation`
    // can be set while `animates` stays false.
    void chooseAnimation(PaletteWindowPlacement& window, const ResolvedPalette& resolved, const PaletteModel& model,
                         const std::optional<LayoutHistory>& previous, const PaletteMetrics& full,
                         const std::set<Uuid>& configuredIDs, const PresentationItemIDs& presentationIDs) const {
        const ItemTransitions& transitions = model.itemTransitions();
        bool itemsAnimate = false;
        // These starting values hold for a palette without a record: it counts as steady, and
        // presentationChanged has no effect because the test below also asks for `previous`.
        bool steady = true;
        bool presentationChanged = true;
        bool dragGapChanged = false;
        if (previous) {
            const bool itemStepChanged =
                previous->itemTransitionAnimationStep != transitions.itemTransitionAnimationStep();
            const bool itemsChanged = configuredIDs != previous->configuredItemIDs;
            const std::set<Uuid> changed = symmetricDifference(configuredIDs, previous->configuredItemIDs);
            const std::optional<ItemTransitionChange>& change = model.itemTransitionChange();
            // Changed items animate only if the model's own change record names exactly the same
            // ids, both as changed and as animated. Going from {A, B} to {B, C} changes {A, C}; a
            // record naming just {A} does not fit, and the items then count as changed without an
            // animation.
            itemsAnimate = itemStepChanged || (itemsChanged && change && change->changedItemIDs == changed &&
                                               change->animatedItemIDs == changed);
            steady = !itemsChanged && !itemStepChanged;
            // Both must differ: a new step with the same items, or other items without a new step,
            // is no presentation change.
            presentationChanged = previous->presentationAnimationStep != transitions.presentationAnimationStep() &&
                                  previous->presentationItemIDs != presentationIDs;
            dragGapChanged = previous->dragGapAnimationStep != model.dragGap().dragGapAnimationStep();
        }
        bool isExplicit = true;
        // The order decides which animation wins: when items and the drag gap change in the same
        // pass, the item animation is used.
        if (transitions.presentation() || itemsAnimate || (previous && presentationChanged)) {
            window.animation = itemChangeAnimation();
        } else if (dragGapChanged) {
            window.animation = dragGapAnimation();
        } else {
            isExplicit = false;
            // A palette with no reason of its own still moves with the item animation if another
            // palette on the display needs it, so neighbours shift together.
            if (probe_) {
                window.animation = itemChangeAnimation();
            }
        }
        const bool suppressed = merged_.maintainingIDs.contains(resolved.id) || model.hasIconSizingSession() ||
                                context_.activeIconSizeSliderInstanceIDs.contains(window.instance);
        // Compares the full metrics of the two passes. A change in sizing is applied at once, even
        // if items changed with it.
        const bool sizingChanged = previous && sizingDiffers(*previous, full);
        // A drag of any palette turns the animation off for all windows of the pass, not just for
        // the dragged one. A palette whose items changed without a matching record is neither
        // steady nor explicit, so it jumps to its place even if the probe gave it an animation.
        window.animates = context_.animated && !context_.draggingInstanceID && !suppressed && !sizingChanged &&
                          (steady || isExplicit);
    }

    const DisplayDirectory::AttachedDisplay& display_;
    const DisplaySnapshot& screen_;
    DisplayLayoutContext& context_;
    const ResolutionKey key_;
    // The full metrics by palette id, before the solver has shortened or scaled anything; those it
    // solved with are in merged_.
    std::map<Uuid, PaletteMetrics> metricsByID_;
    std::map<Uuid, PalettePlacement> placementsByID_;
    std::map<PaletteEdge, std::set<Uuid>> participantsByEdge_;
    std::map<PaletteEdge, ConflictGroup> groupsByEdge_;
    std::vector<EdgeLayoutMember> allMembers_;
    // Empty until the horizontal edges are resolved; exclusionsFor() treats a missing edge as
    // unclaimed.
    EdgeExclusionsByEdge exclusionsByEdge_;
    EdgeLayoutResult merged_;
    bool probe_ = false;
};

} // namespace

ui::Animation itemChangeAnimation() {
    return ui::Animation::easeInOut(0.35);
}

ui::Animation dragGapAnimation() {
    return ui::Animation::spring(0.25, 0.85, 0);
}

// Each call makes a new pass, so nothing but the context's memory carries over from one refresh to
// the next.
DisplayLayoutOutcome refreshDisplay(const DisplayDirectory::AttachedDisplay& display, DisplayLayoutContext& context) {
    return DisplayPass(display, context).run();
}

} // namespace zelmar
