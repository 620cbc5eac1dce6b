#pragma once

// FirstLaunchCompletion: the first palette of a new installation. Once the display records are
// stored, the first attached display with a record gets a palette (a stored candidate on the main
// or first screen, or a new one facing the Dock) and its first-launch experience; the store then
// remembers that the first launch is done.
//
// - `isPending` while the store says this is the first launch and it has not been completed.
// - `complete` does nothing when nothing is pending, and stops at the first display whose
//   experience cannot begin, leaving the first launch pending for the next attempt.
// Main thread only.

#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"

#include "platform/host.h"

namespace zelmar::app {

class FirstLaunchCompletion {
public:
    FirstLaunchCompletion(const platform::Host& host, const StoreSubgraph& store, const CentralModelSubgraph& central)
        : host_(host), store_(store), central_(central) {}

    bool isPending() const;
    void complete();

private:
    // A stored palette or a new one facing the Dock on `display`; false when its experience could
    // not be begun.
    bool beginPalette(const DisplayDirectory::AttachedDisplay& display);

    const platform::Host& host_;
    const StoreSubgraph& store_;
    const CentralModelSubgraph& central_;
};

} // namespace zelmar::app
