#pragma once

// StoreSubgraph: the settings part of the composition: the system's icon appearance theme and
// glass tint, the settings store (0.5 s write coalescing; its load's migrations and repairs reach
// the settings file as one write) with the memory of the applications whose exclusion identity
// could not be found (forgotten on each mount and launch, told each change of the exclusions),
// the display records and directory over the store, and the application's own user defaults.
// When there are palettes, the desktop pictures are prepared while the rest is composed.

#include "app/core/app_component_inputs.h"
#include "app/exclusion_identity_failures.h"
#include "app/store_display_records.h"
#include "display/display_directory.h"
#include "dock/presentation/system/icon_appearance_theme_observer.h"
#include "dock/presentation/system/zelmar_vek_liquid_glass_settings.h"
#include "store/zelmar_store.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

struct StoreSubgraph {
    std::unique_ptr<IconAppearanceThemeObserver> iconAppearanceThemeObserver;
    // The system's glass tint amount, which the palettes' material follows.
    std::unique_ptr<ZelmarVekLiquidGlassSettings> liquidGlassSettings;
    std::shared_ptr<ExclusionIdentityFailures> exclusionIdentityFailures;
    std::unique_ptr<ZelmarStore> store;
    ScopedConnections exclusionIdentityInvalidations;
    ObservationHandle exclusionsObservation;
    std::unique_ptr<StoreDisplayRecords> displayRecords;
    std::unique_ptr<DisplayDirectory> displayDirectory;
    // The application's own user defaults, for the few values kept outside the store's domains.
    std::shared_ptr<DefaultsBackend> userDefaults;

    static StoreSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues,
                                 const std::shared_ptr<DefaultsBackend>& backend,
                                 const std::shared_ptr<DefaultsBackend>& dockSettingsBackend);

private:
    void composeStore(const CompositionRuntime& runtime, AppQueues& queues,
                      const std::shared_ptr<DefaultsBackend>& backend);
};

} // namespace zelmar::app
