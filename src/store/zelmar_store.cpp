/*
 * Builds the store from a configuration, loads it, and applies new global settings. The
 * constructor moves what it can out of the configuration into the parts, and load then runs the
 * loader over the finished core and keeps its results. Later changes to the global settings go
 * through setGlobal, which passes them on to the palettes.
 */
#include "store/zelmar_store.h"

namespace zelmar {

ZelmarStore::ZelmarStore(Configuration& configuration)
    : core_(std::move(configuration.backend), configuration.writeCoalescingDelay,
            std::move(configuration.writeScheduler), configuration.codingHelpers),
      exclusions_(core_.domains().global, claimEvidence_,
                  std::move(configuration.applicationExclusionIdentityResolver)),
      palettes_(core_, exclusions_, claimEvidence_, claimMetadataReports_), paletteDisplays_(core_, palettes_),
      positions_(palettes_), displayRecordUpdates_(core_), customizations_(core_), identities_(core_),
      templates_(core_, std::move(configuration.homeFolder)), presets_(core_) {}

std::unique_ptr<ZelmarStore> ZelmarStore::load(Configuration configuration) {
    // The constructor takes the configuration by reference and moves from it. The fields read
    // below, such as codingHelpers, must stay unmoved there.
    std::unique_ptr<ZelmarStore> store(new ZelmarStore(configuration));
    ZelmarStore& loaded = *store;
    StoreLoading loading(
        loaded.core_,
        {[&loaded](const PaletteConfiguration& palette) {
             return loaded.exclusions_.applicationExclusionsChange(palette);
         },
         [&loaded](const PaletteConfiguration& palette) { loaded.claimMetadataReports_.report(palette); }},
        configuration.codingHelpers);
    loaded.firstLaunch_ = loading.run(configuration.dockMaterials, configuration.persistsFirstLaunchCompletion);
    loaded.keptStoredSettings_ = loading.keptStoredForm();
    return store;
}

void ZelmarStore::setGlobal(GlobalSettings global) {
    // Copied before the assignment, because didSetGlobal needs the settings being replaced.
    const GlobalSettings previous = domains().global.get();
    domains().global.set(std::move(global));
    palettes_.didSetGlobal(previous);
}

} // namespace zelmar
