/*
 * Builds one solver input per palette, then tightens those inputs group by group from the layout
 * history. prepareInputs must run first, because solveGroup edits the entries it made. solveGroup
 * then caps scales, pins offsets or resizes in place. Where it returns early, the group keeps its
 * inputs without pins or caps, and that is how a fresh solve is asked for. A group is judged as a
 * whole: one member without a usable history is enough to drop the history of its neighbours.
 * Everything decided gathers in result_, which run hands out at the end.
 */
#include "palette/coordination/layout/edge_layout_solve.h"

#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/placement/palette_resize.h"

#include <algorithm>
#include <optional>

namespace zelmar {

namespace {

// Names each edge once. Palettes on an edge missing here would keep their prepared inputs and
// never reach solveGroup.
constexpr PaletteEdge kEdgeOrder[] = {PaletteEdge::top, PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right};

// Returns a pointer into the map, or null for an absent key. The pointer stays owned by the map,
// so it must not outlive it.
template <typename Map, typename Key> auto* find(Map& map, const Key& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// One member of a group while the group is worked on.
struct GroupMember {
    // Borrowed pointers into the caller's members, metrics and history, good only during the
    // solve. Once a member is in a group, neither current nor history is null, because
    // validHistory turns away palettes lacking either.
    const EdgeLayoutMember* member = nullptr;
    // Position in members_, which is also the position of the palette's entry in result_.inputs.
    std::size_t inputIndex = 0;
    const PaletteMetrics* current = nullptr;
    const LayoutHistory* history = nullptr;
    bool sizing = false;
    bool sliderActive = false;

    // Both checks compare with fullMetrics, not with layoutMetrics, which a resize may have
    // replaced. A palette held at a limited size therefore doesn't look changed on every refresh.
    bool itemsChanged() const { return current && hasDifferentItems(history->fullMetrics, *current); }
    bool iconSizeChanged() const { return current && current->iconSize != history->fullMetrics.iconSize; }
};

// Serves a single solve: it borrows its arguments, and run moves the result out, so a second run
// would start from a moved-from result.
class EdgeSolve {
public:
    EdgeSolve(std::span<const EdgeLayoutMember> members, const EdgeLayoutSolveInputs& inputs)
        : members_(members), inputs_(inputs) {}

    EdgeLayoutResult run() {
        prepareInputs();
        for (const PaletteEdge edge : kEdgeOrder) {
            std::vector<std::size_t> participants;
            std::vector<std::size_t> loners;
            for (std::size_t index = 0; index < members_.size(); ++index) {
                if (members_[index].edge == edge) {
                    (members_[index].ignorePaletteConflict ? loners : participants).push_back(index);
                }
            }
            // solveGroup reads the first index, so an empty edge must not reach it.
            if (!participants.empty()) {
                solveGroup(participants);
            }
            // Each palette that ignores conflicts is solved alone, so a missing history of its own
            // can't unpin the others on the edge.
            for (const std::size_t loner : loners) {
                solveGroup({loner});
            }
        }
        return std::move(result_);
    }

private:
    // Appends inputs in member order, so inputs[i] belongs to members_[i]; inputIndex relies on
    // this. Metrics computed here don't enter metricsByID, so such a palette fails validHistory
    // and its group is solved afresh.
    void prepareInputs() {
        for (const EdgeLayoutMember& member : members_) {
            const PaletteMetrics* given = find(inputs_.metricsByID, member.id);
            PaletteMetrics metrics = given                   ? *given
                                     : member.computeMetrics ? member.computeMetrics()
                                                             : PaletteMetrics();
            const PalettePlacement* placed = find(inputs_.placementsByID, member.id);
            const PalettePlacement placement =
                placed ? *placed : PalettePlacement{PaletteAnchor::cornerMin, 0, std::nullopt};
            // The map takes its copy before the metrics are moved into the input below; swapping
            // the two would store moved-from metrics.
            result_.layoutMetricsByID.insert_or_assign(member.id, metrics);
            result_.placementsByID.insert_or_assign(member.id, placement);
            result_.inputs.push_back(SolverInput{
                member.id, member.edge, placement, std::move(metrics), member.ignorePaletteConflict, 1, {}});
        }
    }

    // The first member can speak for the group, since members share an edge, and a palette that
    // ignores conflicts is always alone in its group.
    const EdgeCornerExclusions& exclusionsFor(const EdgeLayoutMember& first) const {
        if (first.ignorePaletteConflict) {
            return EdgeCornerExclusions::none();
        }
        const EdgeCornerExclusions* exclusions = find(inputs_.cornerExclusionsByEdge, first.edge);
        return exclusions ? *exclusions : EdgeCornerExclusions::none();
    }

    // The member's history when it still describes this group on this display. The members' histories
    // mostly hold one set of neighbours: `sameGroup` remembers each set compared.
    const LayoutHistory* validHistory(const EdgeLayoutMember& member, const std::set<Uuid>& groupIDs,
                                      const EdgeCornerExclusions& exclusions,
                                      std::vector<std::pair<ConflictGroup, bool>>& sameGroup) const {
        const LayoutHistory* history = find(inputs_.history, member.instance());
        const PaletteMetrics* current = find(inputs_.metricsByID, member.id);
        if (!history || !current || history->resolutionKey.rawValue() != inputs_.resolutionKey.rawValue() ||
            history->edge != member.edge) {
            return nullptr;
        }
        const ConflictGroup& neighbours = history->conflictParticipantIDs;
        auto compared = std::find_if(sameGroup.begin(), sameGroup.end(),
                                     [&](const auto& entry) { return entry.first.isSameHolding(neighbours); });
        // emplace_back may reallocate the vector, so the iterator is taken again afterwards.
        if (compared == sameGroup.end()) {
            sameGroup.emplace_back(neighbours, neighbours == groupIDs);
            compared = std::prev(sameGroup.end());
        }
        if (!compared->second) {
            return nullptr;
        }
        // Clearances are worked out from the current margin and compared with the recorded ones,
        // so a change of margin or of the corner claims can invalidate the history even when the
        // neighbours are the same.
        const CornerClearances expected{
            EdgeCornerExclusions::clearance(exclusions.minClaims, current->margin, exclusions.min),
            EdgeCornerExclusions::clearance(exclusions.maxClaims, current->margin, exclusions.max)};
        return history->cornerClearances == expected ? history : nullptr;
    }

    void solveGroup(const std::vector<std::size_t>& indices) {
        const EdgeLayoutMember& first = members_[indices.front()];
        const EdgeCornerExclusions& exclusions = exclusionsFor(first);
        std::set<Uuid> groupIDs;
        for (const std::size_t index : indices) {
            groupIDs.insert(members_[index].id);
        }
        std::vector<GroupMember> group;
        std::vector<std::pair<ConflictGroup, bool>> sameGroup;
        for (const std::size_t index : indices) {
            const EdgeLayoutMember& member = members_[index];
            const LayoutHistory* history = validHistory(member, groupIDs, exclusions, sameGroup);
            if (!history) {
                // Gives up before anything of the group is changed, so no member is pinned against
                // a neighbour that is free to move.
                return;
            }
            group.push_back({&member, index, find(inputs_.metricsByID, member.id), history, member.hasSizingSession,
                             inputs_.activeIconSizeSliderInstanceIDs.contains(member.instance())});
        }
        // During live sizing, each step starts from the placement the history was made from, not
        // from one already re-expressed. It must precede isHistoryObsolete, which would otherwise
        // see a differing placement and abandon the resize.
        for (const GroupMember& each : group) {
            if (each.sizing || each.sliderActive) {
                setPlacement(each, each.history->sourcePlacement);
            }
        }
        // The order of the cases matters. Flexible spacers come first, so such a group is only
        // capped, never pinned, even if its placement changed. Obsolete histories are ruled out
        // before reuse or resizing can rely on them.
        if (std::any_of(group.begin(), group.end(), [](const GroupMember& each) { return hasFlexibleSpacers(each); })) {
            capFlexibleSpacers(group);
        } else if (std::any_of(group.begin(), group.end(),
                               [this](const GroupMember& each) { return isHistoryObsolete(each); })) {
            return;
        } else if (std::all_of(group.begin(), group.end(),
                               [this](const GroupMember& each) { return isHistoryReusable(each); })) {
            reuse(group);
        } else {
            resizeInPlace(group, exclusions);
        }
    }

    static bool hasFlexibleSpacers(const GroupMember& each) {
        return (each.current && each.current->flexibleSpacerCount() >= 1) ||
               each.history->fullMetrics.flexibleSpacerCount() >= 1;
    }

    // Caps the scale so that icons appear no larger than they last did. With a layout icon size of
    // 48 at scale 0.75, icons showed at 36; for a current size of 64 the cap is 36 / 64 = 0.5625.
    // A palette whose icon size was changed keeps its prepared maximum, so the new size can show.
    void capFlexibleSpacers(const std::vector<GroupMember>& group) {
        for (const GroupMember& each : group) {
            if (each.current && !each.iconSizeChanged()) {
                result_.inputs[each.inputIndex].maximumRuntimeScale =
                    each.history->layoutMetrics.iconSize * each.history->runtimeScale / each.current->iconSize;
            }
        }
    }

    // A moved placement makes the history obsolete whatever else happened. Otherwise a difference
    // in metrics does so only if no sizing, item change or icon size change explains it, for
    // example when just the spacing differs.
    bool isHistoryObsolete(const GroupMember& each) const {
        const PalettePlacement* placement = find(result_.placementsByID, each.member->id);
        if (!each.current || !placement || !(*placement == each.history->sourcePlacement)) {
            return true;
        }
        if (each.sizing || each.sliderActive || each.itemsChanged() || each.iconSizeChanged()) {
            return false;
        }
        return !(*each.current == each.history->fullMetrics);
    }

    // The edge length is compared as well, because equal metrics on a longer or shorter edge may
    // need other offsets.
    bool isHistoryReusable(const GroupMember& each) const {
        return each.current && *each.current == each.history->fullMetrics &&
               each.history->spanLength == edgeLength(inputs_.screen, each.member->edge);
    }

    // Carries the maintaining and limited flags forward along with the geometry; dropping them
    // would make the next refresh treat a resized palette as an ordinary one.
    void reuse(const std::vector<GroupMember>& group) {
        for (const GroupMember& each : group) {
            SolverInput& input = result_.inputs[each.inputIndex];
            input.metrics = each.history->layoutMetrics;
            input.maximumRuntimeScale = each.history->runtimeScale;
            input.fixedRuntimeOffset = each.history->resolvedOffset;
            result_.layoutMetricsByID.insert_or_assign(each.member->id, each.history->layoutMetrics);
            if (each.history->maintainsIconResizeGeometry) {
                result_.maintainingIDs.insert(each.member->id);
            }
            if (each.history->isIconResizeLimited) {
                result_.limitedIDs.insert(each.member->id);
            }
        }
    }

    void resizeInPlace(const std::vector<GroupMember>& group, const EdgeCornerExclusions& exclusions) {
        std::vector<const GroupMember*> resizeSet;
        for (const GroupMember& each : group) {
            // A palette that already keeps resize geometry joins even when unchanged itself, so
            // that it is resolved again alongside the neighbour that changed.
            if (each.current && (each.sizing || each.sliderActive || each.itemsChanged() ||
                                 each.history->maintainsIconResizeGeometry || each.iconSizeChanged())) {
                resizeSet.push_back(&each);
            }
        }
        // Reached, for instance, when only the edge length changed: the history is neither
        // obsolete nor reusable, and with nothing pinned yet the group is solved afresh.
        if (resizeSet.empty()) {
            return;
        }
        // Pins the whole group first; resize then overwrites the pins of the changed palettes, and
        // the rest stay where they were.
        for (const GroupMember& each : group) {
            SolverInput& input = result_.inputs[each.inputIndex];
            input.maximumRuntimeScale = each.history->runtimeScale;
            input.fixedRuntimeOffset = each.history->resolvedOffset;
        }
        for (const GroupMember* each : resizeSet) {
            if (find(result_.placementsByID, each->member->id)) {
                resize(*each, group, exclusions);
            }
        }
    }

    void resize(const GroupMember& each, const std::vector<GroupMember>& group,
                const EdgeCornerExclusions& exclusions) {
        const EdgeLayoutMember& member = *each.member;
        const LayoutHistory& history = *each.history;
        const PalettePlacement placement = result_.placementsByID.at(member.id);
        const bool itemsChanged = each.itemsChanged();

        PaletteResizeRequest request;
        for (const GroupMember& other : group) {
            if (&other == &each) {
                continue;
            }
            const PalettePlacement* otherPlacement = find(result_.placementsByID, other.member->id);
            // Neighbours count at their previous positions, even those resized earlier in the same
            // loop, so the order of resizing doesn't affect the outcome. A neighbour at offset 100
            // with length 50 blocks 100 to 150.
            request.obstacles.push_back({ClosedRange{other.history->resolvedOffset,
                                                     other.history->resolvedOffset + other.history->renderedLength},
                                         otherPlacement ? otherPlacement->anchor : PaletteAnchor::free,
                                         other.history->layoutMetrics.margin});
        }
        // An item change grows from the growth anchor and passes no previous metrics. It takes
        // precedence when the icon size changed too, so that palette is not marked as maintaining
        // below.
        if (itemsChanged) {
            request.anchor = resolvedForGrowth(member.growthAnchor, placement.anchor, member.edge);
        } else {
            request.anchor = placement.anchor;
            request.previousMetrics = history.layoutMetrics;
            request.previousLayoutUse =
                history.isIconResizeLimited ? PreviousLayoutUse::keepWhenUnchanged : PreviousLayoutUse::ignore;
        }
        request.metrics = *each.current;
        request.exclusions = exclusions;
        request.offset = history.resolvedOffset;
        request.length = history.renderedLength;
        request.previousRuntimeScale = history.runtimeScale;
        request.edgeLength = edgeLength(inputs_.screen, member.edge);
        const PaletteResizeResult resized = resolvePaletteResize(request);

        SolverInput& input = result_.inputs[each.inputIndex];
        input.metrics = resized.layoutMetrics;
        input.maximumRuntimeScale = resized.runtimeScale;
        input.fixedRuntimeOffset = resized.resolvedOffset;
        result_.layoutMetricsByID.insert_or_assign(member.id, resized.layoutMetrics);
        if (!itemsChanged) {
            result_.maintainingIDs.insert(member.id);
            if (resized.isLimited) {
                result_.limitedIDs.insert(member.id);
            }
        }
        // Other anchors keep their placement as it is; only a free one is re-expressed for the new
        // length.
        if (placement.anchor != PaletteAnchor::free) {
            return;
        }
        PalettePlacement first = placement.reanchored(member.growthAnchor, member.edge, history.renderedLength);
        PaletteMetrics scaled = resized.layoutMetrics;
        scaled.setRuntimeScale(resized.runtimeScale);
        const double newLength = scaled.contentLength();
        // Moves the reference with the resized palette. From offset 100 and length 200 to offset
        // 90 and length 240, a fraction of 0.5 gives -10 + 40 * 0.5 = 10: the middle went from 200
        // to 210. Item changes skip this, leaving the reference point where it was.
        if (!itemsChanged && first.reference && (each.iconSizeChanged() || each.sizing)) {
            first.reference->offset +=
                (resized.resolvedOffset - history.resolvedOffset) +
                (newLength - history.renderedLength) * referenceFraction(first.reference->anchor);
        }
        const PalettePlacement final = first.reanchored(member.growthAnchor, member.edge, newLength);
        result_.reanchoredIDs.insert(member.id);
        setPlacement(each, final);
    }

    // Writes both copies of the placement, as later checks read the map while the solver gets the
    // input.
    void setPlacement(const GroupMember& each, const PalettePlacement& placement) {
        result_.placementsByID.insert_or_assign(each.member->id, placement);
        result_.inputs[each.inputIndex].placement = placement;
    }

    std::span<const EdgeLayoutMember> members_;
    const EdgeLayoutSolveInputs& inputs_;
    EdgeLayoutResult result_;
};

} // namespace

// Assumes the two results cover different palettes: a shared identifier would leave two entries in
// inputs but one in each map.
void EdgeLayoutResult::merge(const EdgeLayoutResult& other) {
    inputs.insert(inputs.end(), other.inputs.begin(), other.inputs.end());
    maintainingIDs.insert(other.maintainingIDs.begin(), other.maintainingIDs.end());
    limitedIDs.insert(other.limitedIDs.begin(), other.limitedIDs.end());
    reanchoredIDs.insert(other.reanchoredIDs.begin(), other.reanchoredIDs.end());
    for (const auto& [id, metrics] : other.layoutMetricsByID) {
        layoutMetricsByID.insert_or_assign(id, metrics);
    }
    for (const auto& [id, placement] : other.placementsByID) {
        placementsByID.insert_or_assign(id, placement);
    }
}

double referenceFraction(PaletteAnchor anchor) {
    return anchorFraction(anchor);
}

EdgeLayoutResult solveEdgeLayouts(std::span<const EdgeLayoutMember> members, const EdgeLayoutSolveInputs& inputs) {
    return EdgeSolve(members, inputs).run();
}

} // namespace zelmar
