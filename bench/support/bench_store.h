#pragma once

// A settings store that keeps what it writes in memory, and the palette benchmarks add to it.

#include "bench/support/bench_fixtures.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "model/palettes/palette_configuration.h"
#include "store/zelmar_store.h"
#include "support/store/recording_defaults_backend.h"

#include <memory>

namespace zelmar::bench {

inline std::unique_ptr<ZelmarStore> loadInMemoryStore(ManualExecutor& main, ManualClock& clock) {
    ZelmarStore::Configuration configuration;
    configuration.backend = std::make_shared<testing::RecordingDefaultsBackend>();
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main, clock);
    return ZelmarStore::load(std::move(configuration));
}

// An empty palette, the same in every run.
inline PaletteConfiguration benchPalette() {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bench", numberedUuid(250, 1));
    palette.id = numberedUuid(251, 1);
    return palette;
}

} // namespace zelmar::bench
