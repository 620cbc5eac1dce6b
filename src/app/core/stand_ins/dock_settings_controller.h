#pragma once

// DockSettingsController: the one object that changes the Dock's preference domain, reduced to the
// Dock hiding the global settings ask for ("autohide" and "no-bouncing" set to true).
//
// - Every change is an override: before a Dock key is first written, the value it replaces is saved
//   under the key's recovery key in `defaults` ({"wasPresent", "value"}) and `defaults` is flushed,
//   so a crash right after the Dock change still leaves what is needed to give it back.
// - `recoverLeftovers` gives back whatever an earlier run left saved (unless termination began);
//   `apply` hides or restores with the settings; `prepareForTermination` and `finishTermination`
//   give every saved key back and forget its record. `prepareForTermination` answers true: the
//   restoration is synchronous here, so the completion is never kept.
// - While termination is prepared, `apply` refuses with a cancellation error.
// Main thread only.

#include "app/core/stand_ins/central_model_link.h"

#include "store/defaults/defaults_backend.h"

#include "platform/system/preferences.h"

#include "model/palettes/global_settings.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <functional>
#include <memory>
#include <string_view>

namespace zelmar::app::stand_in {

class DockSettingsController {
public:
    DockSettingsController(std::shared_ptr<DefaultsBackend> defaults,
                           std::shared_ptr<platform::PreferenceDomain> dockDomain);

    static constexpr std::string_view kAutoHideRecoveryKey = "savedMacOSDockAutoHide";
    static constexpr std::string_view kNoBouncingRecoveryKey = "savedMacOSDockNoBouncing";

    bool terminationPreparationStarted = false;
    MinimizedWindowAnimation defaultMinimizedWindowAnimation = MinimizedWindowAnimation::genie;
    int minimizationValidations = 0;

    const std::shared_ptr<DefaultsBackend>& defaults() const { return defaults_; }

    void recoverLeftovers();
    Expected<void, Error> apply(const GlobalSettings& settings);
    bool prepareForTermination(std::function<void()> completion);
    void finishTermination();
    void refreshDefaultAnimation();
    void validateMinimization() { ++minimizationValidations; }

private:
    struct Override {
        std::string_view key;
        std::string_view recoveryKey;
    };
    static constexpr Override kHidingOverrides[] = {{"autohide", kAutoHideRecoveryKey},
                                                    {"no-bouncing", kNoBouncingRecoveryKey}};

    void applyOverride(const Override& override, PlistValue value);
    void restore(const Override& override);
    void restoreAll();

    std::shared_ptr<DefaultsBackend> defaults_;
    std::shared_ptr<platform::PreferenceDomain> dockDomain_;
};

} // namespace zelmar::app::stand_in
