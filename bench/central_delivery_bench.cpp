// Cost of delivering running applications to the palette models: 12 palette models (four palettes
// on both of two displays, four on one) that include running applications, each with 20 pinned
// items (8 of them applications), receive a changed list of 300 running applications; the
// iterations alternate between two lists that differ in every process identifier, so every model
// takes the new list and lays its cells out again.
// - "DeliverApplicationsToPalettes/300": one delivery. Times are in microseconds.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/store_display_records.h"
#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"
#include "support/central/listed_applications.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/store/recording_defaults_backend.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

// Process identifiers run from `firstProcess` + 1 to `firstProcess` + 300, so starts of 1000 and
// 5000 give 1001 to 1300 and 5001 to 5300, with no overlap. Bundle identifiers, ordinals and names
// depend on `number` alone and are equal in both lists.
std::vector<RunningApplicationDescriptor> runningList(std::int32_t firstProcess) {
    std::vector<RunningApplicationDescriptor> list;
    for (int number = 1; number <= 300; ++number) {
        list.push_back(runningApplication("com.example.app" + std::to_string(number), firstProcess + number,
                                          static_cast<std::uint64_t>(number), "App " + std::to_string(number)));
    }
    return list;
}

// `x` places the display on the shared desktop: with a width of 1920, displays at 0 and 1920 sit
// side by side without overlapping. The visible frame leaves out 60 points at one edge and 25 at
// the other (1080 - 60 - 995).
DisplaySnapshot display(platform::DisplayID number, double x) {
    DisplaySnapshot snapshot;
    snapshot.identity.id = "uuid:BENCH-DISPLAY-" + std::to_string(number);
    snapshot.identity.name = "Display " + std::to_string(number);
    snapshot.directDisplayID = number;
    snapshot.frame = Rect(x, 0, 1920, 1080);
    snapshot.visibleFrame = Rect(x, 60, 1920, 995);
    snapshot.scale = 1;
    return snapshot;
}

void DeliverApplicationsToPalettes(benchmark::State& state) {
    const LogCapture quiet(LogLevel::fault);
    ManualExecutor executor;
    ManualClock clock;
    ZelmarStore::Configuration configuration;
    configuration.backend = std::make_shared<testing::RecordingDefaultsBackend>();
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(executor, clock);
    std::unique_ptr<ZelmarStore> store = ZelmarStore::load(std::move(configuration));
    // The records are built on the store and the directory on the records. Declared in this order,
    // they are destroyed in reverse, the directory first.
    StoreDisplayRecords records(*store);
    DisplayDirectory directory(records);
    const std::vector<DisplaySnapshot> snapshots{display(1, 0), display(2, 1920)};
    directory.applySnapshots(snapshots, {snapshots[0].snapshotID(), snapshots[1].snapshotID()});
    const Uuid first = directory.attachedDisplays()[0].id();

    const std::vector<RunningApplicationDescriptor> lists[] = {runningList(1000), runningList(5000)};
    std::vector<PaletteConfiguration> palettes;
    std::vector<std::pair<Uuid, std::vector<ResolvedItem>>> resolved;
    // Palettes 1 to 4 go on both displays and 5 to 8 on one, which makes 4 * 2 + 4 = 12 models
    // from 8 configurations.
    for (int number = 1; number <= 8; ++number) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette " + std::to_string(number), first);
        // Replaces the generated identifier with a fixed one, so that each run uses the same
        // palettes.
        palette.id = uuidNumber(number);
        palette.includesRunningApplications = true;
        palette.displayMode = number <= 4 ? PaletteDisplayMode::everyDisplay : PaletteDisplayMode::thisDisplay;
        std::vector<ResolvedItem> items;
        for (int index = 1; index <= 20; ++index) {
            // True for 1, 3, 6, 8, 11, 13, 16 and 18, which spreads the 8 applications among the
            // files.
            const bool isApplication = index % 5 == 1 || index % 5 == 3;
            const int itemNumber = number * 100 + index;
            palette.items.push_back(pinnedItem(itemNumber, isApplication ? PaletteItemKind::app : PaletteItemKind::file,
                                               "Item " + std::to_string(itemNumber)));
            // The largest application number is 18 * 8 = 144, within the 300 listed, so each
            // application item has a running counterpart. Files resolve to no bundle identifier.
            items.push_back(resolvedItem(
                palette.items.back(),
                isApplication ? std::optional("com.example.app" + std::to_string(index * number)) : std::nullopt));
        }
        // Has to follow the loop, so that the sections are fitted to all 20 items and not to a
        // shorter list.
        palette.clampSectionsToItems();
        palettes.push_back(palette);
        // The resolved items wait here under their palette's identifier, since the model that
        // takes them is created further down.
        resolved.emplace_back(palette.id, std::move(items));
    }
    store->setPalettes(palettes);

    ListedApplications monitor;
    // The model starts out with the first list in the monitor, so the first timed delivery, of
    // `lists[1]`, is already a change.
    monitor.set(lists[0]);
    ZelmarModelEnvironment environment(*store, directory, monitor, executor,
                                       std::make_shared<PaletteStateFactory>(executor, clock));
    const std::shared_ptr<ZelmarModel> model = ZelmarModel::create(std::move(environment));
    for (auto& [paletteID, items] : resolved) {
        model->applyResolvedItems(items, paletteID, false, true);
    }
    // Runs the jobs queued during setup now, so that they are not left over for the measured
    // iterations.
    executor.runUntilIdle();
    if (model->paletteModels().size() != 12) {
        state.SkipWithError("expected 12 palette models");
        return;
    }

    // Goes 1, 0, 1, 0 and so on. Delivering the same list twice in a row would leave the models
    // nothing new to take.
    std::size_t next = 1;
    for (auto _ : state) {
        monitor.set(lists[next]);
        model->deliverApplicationsToPalettes(true, false);
        next = 1 - next;
        // Jobs that the delivery queued on the executor are run with the clock stopped: the figure
        // covers the synchronous part only, and no backlog builds up from one iteration to the
        // next.
        state.PauseTiming();
        executor.runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["models"] = static_cast<double>(model->paletteModels().size());
}

// The "/300" is only part of the name, not a benchmark argument. The length of the list is fixed
// in `runningList`, so the two have to be changed together.
BENCHMARK(DeliverApplicationsToPalettes)->Name("DeliverApplicationsToPalettes/300")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
