#pragma once

// The per-palette states the central model creates once per stored palette and shares among the
// palette's models: the application ownership state (with its relaunch reservations, whose
// deadline task runs on the main executor and sleeps on the clock) and the live icon-sizing state.
// The executor and the clock outlive the factory and every state it made. Main thread only.

#include <memory>

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "palette_model/content/palette_application_ownership_state.h"
#include "palette_model/content/palette_icon_sizing_state.h"

namespace zelmar {

class PaletteStateFactory {
public:
    PaletteStateFactory(Executor& main, Clock& clock) : main_(main), clock_(clock) {}

    std::shared_ptr<PaletteApplicationOwnershipState> makeOwnershipState() const {
        return PaletteApplicationOwnershipState::create(main_, clock_);
    }
    std::shared_ptr<PaletteIconSizingState> makeIconSizingState() const {
        return std::make_shared<PaletteIconSizingState>();
    }

private:
    Executor& main_;
    Clock& clock_;
};

} // namespace zelmar
