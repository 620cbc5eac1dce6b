#include "minimize/tracking/zelmar_vek_minimization_publication.h"

#include <utility>

namespace zelmar {

void ZelmarVekMinimizationPublication::note(const std::optional<ZelmarVekMinimizationInputTarget>& old,
                                            const std::optional<ZelmarVekMinimizationInputTarget>& updated) {
    if (old.has_value() != updated.has_value() || (old && !(old->snapshot == updated->snapshot))) {
        needsSnapshots = true;
        needsInputTargets = true;
        return;
    }
    if (old && (!(old->element == updated->element) || old->button != updated->button)) {
        needsInputTargets = true;
    }
}

void ZelmarVekMinimizationPublication::publish(std::vector<ZelmarVekMinimizationInputTarget> targets,
                                               const SnapshotsChanged& snapshotsChanged,
                                               ZelmarVekMinimizationInputTap& inputTap) {
    if (!needsSnapshots && !needsInputTargets) {
        return;
    }
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots;
    if (needsSnapshots) {
        snapshots.reserve(targets.size());
        for (const ZelmarVekMinimizationInputTarget& target : targets) {
            snapshots.push_back(target.snapshot);
        }
    }
    if (needsInputTargets) {
        needsInputTargets = false;
        inputTap.setTargets(std::move(targets));
    }
    if (needsSnapshots) {
        sortInPublicationOrder(snapshots);
        needsSnapshots = false;
        snapshotsChanged(std::move(snapshots));
    }
}

} // namespace zelmar
