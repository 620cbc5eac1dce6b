#pragma once

// DisplayPersistenceCandidates: what the display change watcher asks of the stored displays: the
// snapshots of attached displays that have no stored record yet, which it confirms once they stay.
// The program joins it to its display directory; the watcher holds it weakly, and once it is gone,
// or when the watcher was given none, nothing is a candidate (`AbsentDisplayPersistenceCandidates`).
// Main thread only.

#include "display/display_identity.h"

#include <vector>

namespace zelmar {

class DisplayPersistenceCandidates {
public:
    virtual std::vector<DisplaySnapshot> persistenceCandidates() = 0;

protected:
    ~DisplayPersistenceCandidates() = default;
};

class AbsentDisplayPersistenceCandidates final : public DisplayPersistenceCandidates {
public:
    std::vector<DisplaySnapshot> persistenceCandidates() override { return {}; }
};

} // namespace zelmar
