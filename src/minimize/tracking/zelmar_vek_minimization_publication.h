#pragma once

// ZelmarVekMinimizationPublication: whether the window monitor owes its client a new snapshot list
// and its input tap a new list of targets. Both are owed at creation, so the first publication
// always delivers a list, possibly empty.
//
// - `note` marks what a change of one window's input target makes due: a target gained, lost or
//   with another snapshot owes both; the same snapshot with another window or button element owes
//   the targets only.
// - `publish` sends what is due and clears it: the targets to the tap, and their snapshots, in
//   publication order, to `snapshotsChanged` on the calling thread.

#include "minimize/tracking/zelmar_vek_minimization_input_tap.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationPublication {
    using SnapshotsChanged = std::function<void(std::vector<ZelmarVekMinimizationWindowSnapshot>)>;

    bool needsSnapshots = true;
    bool needsInputTargets = true;

    void note(const std::optional<ZelmarVekMinimizationInputTarget>& old,
              const std::optional<ZelmarVekMinimizationInputTarget>& updated);
    void publish(std::vector<ZelmarVekMinimizationInputTarget> targets, const SnapshotsChanged& snapshotsChanged,
                 ZelmarVekMinimizationInputTap& inputTap);
};

} // namespace zelmar
