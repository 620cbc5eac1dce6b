#pragma once

// DeferredFirstLaunchEditor: the wait before the editor of an empty first-launch palette is asked
// for. The palette it waits for is published, so views can tell that a wait goes on.
// - `defer` starts a wait for one palette instance, replacing any earlier one, and checks at once.
// - A check asks for the editor when the palette is ready, keeps waiting while it is not yet, and
//   ends the wait either way or when the palette or its edit mode is gone.
// - `cancel` ends the wait without asking (the editor was shown anyway).
// - A waiting check is repeated on the main executor after the first change of what it read, never
//   inside that change's setter, and only while this part lives and waits for the same palette.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "central/requests/edit_modes.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observed.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

class DeferredFirstLaunchEditor {
public:
    using Readiness = EditModes::FirstLaunchReadiness;

    DeferredFirstLaunchEditor(Executor& executor, std::function<Readiness(const PaletteInstanceID&)> readiness,
                              std::function<void(const PaletteInstanceID&)> openEditor);

    const std::optional<PaletteInstanceID>& paletteID() const { return paletteID_.get(); }
    void defer(PaletteInstanceID instance);
    void check();
    void cancel();

private:
    Executor& executor_;
    std::function<Readiness(const PaletteInstanceID&)> readiness_;
    std::function<void(const PaletteInstanceID&)> openEditor_;
    Observed<std::optional<PaletteInstanceID>> paletteID_;
    ObservationHandle observation_;
    // Lets a re-check posted to the executor see that this part is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace zelmar
