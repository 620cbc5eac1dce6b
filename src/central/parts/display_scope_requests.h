#pragma once

// DisplayScopeRequests: a palette editor's requests for another display scope of running
// applications, handed to the display scope selection (which may wait for a permission) of the
// central model that owns it.
//
// - The selection reads the scope and applies the new one only while the palette model the
//   request was made for is still the central model's model of that instance; by then either may
//   be gone.
// - Without a selection, and after `stop`, every scope applies at once.
// Main thread only.

#include "central/central_monitors.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

class ZelmarModel;

class DisplayScopeRequests {
public:
    explicit DisplayScopeRequests(DisplayScopeSelection* selection);

    DisplayScopeRequests(const DisplayScopeRequests&) = delete;
    DisplayScopeRequests& operator=(const DisplayScopeRequests&) = delete;

    void request(ZelmarModel& central, RunningApplicationDisplayScope scope, const PaletteInstanceID& instance);
    void stop();
    // Whether the palette's request waits for its permission; an observed read.
    bool hasPendingRequest(const Uuid& paletteID) const { return selection_->hasPendingRequest(paletteID); }

private:
    ImmediateDisplayScopeSelection immediate_;
    DisplayScopeSelection* selection_;
};

} // namespace zelmar
