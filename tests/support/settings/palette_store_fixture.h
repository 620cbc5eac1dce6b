#pragma once

// A settings store over transient defaults on the manual executor and clock, with palettes made
// for a test: shown on one display, on the bottom edge, asking for space or not.

#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <memory>
#include <string>

namespace zelmar::test_support {

class PaletteStoreFixture {
public:
    PaletteStoreFixture() {
        ZelmarStore::Configuration configuration;
        configuration.backend = defaults;
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(executor, clock);
        store = ZelmarStore::load(std::move(configuration));
        executor.runUntilIdle();
    }

    // Adds a palette shown on `display` and answers it as stored.
    PaletteConfiguration addPalette(const std::string& name, const Uuid& display, bool reserves, double iconSize = 48) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew(name, display);
        palette.reserveSpaceInMacOS = reserves;
        palette.appearance.iconSize = iconSize;
        std::vector<PaletteConfiguration> all = store->palettes();
        all.push_back(palette);
        store->setPalettes(std::move(all));
        return palette;
    }
    bool reserves(const PaletteConfiguration& palette) const {
        const std::optional<PaletteConfiguration> stored = store->palette(palette.id);
        return stored && stored->reserveSpaceInMacOS;
    }
    void edit(const PaletteConfiguration& palette, const std::function<void(PaletteConfiguration&)>& change) {
        PaletteConfiguration stored = *store->palette(palette.id);
        change(stored);
        store->updatePalette(std::move(stored));
    }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<TransientDefaultsBackend> defaults = std::make_shared<TransientDefaultsBackend>();
    std::unique_ptr<ZelmarStore> store;
};

} // namespace zelmar::test_support
