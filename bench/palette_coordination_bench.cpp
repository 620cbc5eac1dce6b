// Cost of one full layout refresh through the palette window coordinator: 4 displays side by side,
// 6 palettes on each (two on the bottom edge, one on the top, one on each side edge and one more on
// the bottom that ignores palette conflicts), each with 60 pinned items (48 files, 6 dividers,
// 6 spacers), every one of them with its window (registry-only windows on the simulated Mac).
// - "CoordinatorLayoutRefresh/4x6x60/unchanged": a refresh that finds nothing changed; every display
//   is taken from the resolution caches.
// - "CoordinatorLayoutRefresh/4x6x60/resized": every palette is in a live icon-size session whose
//   size alternates between 48 and 64 points, so every display is solved again and every window moves.
// Times are in microseconds per refresh.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/store_display_records.h"
#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/window/controller/registered_window_surfaces.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/system/sim_text_measurement.h"
#include "platform/sim/world.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/central/listed_applications.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/store/recording_defaults_backend.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

// Builds one simulated desktop per benchmark run and then times refreshLayout(true) on its window
// coordinator. Fixture::compose() works in a fixed order, from a simulated world to a store, a
// display directory, the palettes, a model and last the coordinator, and later steps read what
// earlier ones left in the members. Both benchmarks share that set-up and stop with an error if it
// returns false. One manual executor and one manual clock serve the whole desktop, so queued work
// runs where the code drains the executor.
constexpr int kDisplays = 4;
constexpr int kPalettesPerDisplay = 6;
constexpr int kItemsPerPalette = 60;

// Numbers must start at 1: x is 1920 * (number - 1), so display 1 begins at 0, display 2 at 1920
// and display 4 at 5760, edge to edge without overlap. The identifier is built from the same
// number, which keeps the displays distinct.
DisplaySnapshot display(platform::DisplayID number) {
    const double x = 1920.0 * (number - 1);
    DisplaySnapshot snapshot;
    snapshot.identity.id = "uuid:BENCH-DISPLAY-" + std::to_string(number);
    snapshot.identity.name = "Display " + std::to_string(number);
    snapshot.directDisplayID = number;
    snapshot.frame = Rect(x, 0, 1920, 1080);
    // The visible area starts 60 points into the frame and ends at 60 + 995 = 1055, which leaves
    // 25 of the 1080 points at the far end.
    snapshot.visibleFrame = Rect(x, 60, 1920, 995);
    snapshot.scale = 1;
    return snapshot;
}

// The index must lie between 0 and 5, as there is no range check. The table has one entry for each
// palette of a display, so raising kPalettesPerDisplay needs more entries here.
PaletteEdge edgeOf(int index) {
    constexpr PaletteEdge edges[] = {PaletteEdge::bottom, PaletteEdge::bottom, PaletteEdge::top,
                                     PaletteEdge::left,   PaletteEdge::right,  PaletteEdge::bottom};
    return edges[index];
}

// A private folder for the simulated Mac, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmar-coordination-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why the pattern
        // is a writable string. The condition is evaluated first, so the pattern already holds the
        // real name when the path is made from it. On failure the path is a fixed name, and no
        // folder is created here.
        path_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern)
                                          : std::filesystem::temp_directory_path() / "zelmar-bench";
    }
    ~ScratchFolder() {
        // With an error code, remove_all reports a file system failure through it instead of
        // throwing, and an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would each remove the same folder, the first while the other still uses it.
    // Declaring these also leaves the class without a move constructor.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Everything one refresh works over, composed once.
class Fixture {
public:
    // Call it once, before the accessors below, which dereference pointers that are still null
    // until it has succeeded. It returns false if the world can't be created or if the number of
    // controllers is not the expected one.
    bool compose() {
        platform::sim::WorldOptions options;
        options.root = root_.path() / "mac";
        options.fixturesFolder = ZELMAR_SIM_FIXTURES;
        options.mainExecutor = &executor_;
        options.clock = &clock_;
        auto created = platform::sim::World::create(platform::sim::defaultScenario(), std::move(options));
        if (!created) {
            return false;
        }
        world_ = std::move(*created);
        host_ = platform::sim::makeHost(*world_);

        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<zelmar::testing::RecordingDefaultsBackend>();
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(executor_, clock_);
        store_ = ZelmarStore::load(std::move(configuration));
        records_ = std::make_unique<StoreDisplayRecords>(*store_);
        directory_ = std::make_unique<DisplayDirectory>(*records_);
        std::vector<DisplaySnapshot> snapshots;
        std::set<std::string> confirmed;
        for (int number = 1; number <= kDisplays; ++number) {
            snapshots.push_back(display(static_cast<platform::DisplayID>(number)));
            confirmed.insert(snapshots.back().snapshotID());
        }
        // This has to come before composePalettes(), which makes its palettes for the displays
        // that the directory lists as attached.
        directory_->applySnapshots(snapshots, confirmed);
        composePalettes();

        ZelmarModelEnvironment environment(*store_, *directory_, monitor_, executor_,
                                           std::make_shared<PaletteStateFactory>(executor_, clock_));
        model_ = ZelmarModel::create(std::move(environment));
        // The items were resolved while the palettes were composed, and each list is handed over
        // under the identifier of its palette.
        for (auto& [paletteID, items] : resolved_) {
            model_->applyResolvedItems(items, paletteID, false, true);
        }
        executor_.runUntilIdle();
        composeCoordinator();
        coordinator_->start();
        // Work queued by start() runs now, before the controllers are counted and before any
        // refresh is timed.
        executor_.runUntilIdle();
        // 4 displays with 6 palettes each must give 24 controllers. With fewer, the times would
        // belong to a smaller layout than the benchmark names state.
        return coordinator_->controllers().size() == kDisplays * kPalettesPerDisplay;
    }

    PaletteWindowCoordinator& coordinator() { return *coordinator_; }
    ZelmarModel& model() { return *model_; }
    ManualExecutor& executor() { return executor_; }

private:
    void composePalettes() {
        std::vector<PaletteConfiguration> palettes;
        int number = 0;
        for (const DisplayDirectory::AttachedDisplay& attached : directory_->attachedDisplays()) {
            for (int index = 0; index < kPalettesPerDisplay; ++index) {
                // The number runs on across displays while the index starts again at 0: the third
                // palette of the second display has index 2 and number 9.
                ++number;
                PaletteConfiguration palette =
                    PaletteConfiguration::makeNew("Palette " + std::to_string(number), attached.id());
                palette.id = uuidNumber(number);
                palette.edge = edgeOf(index);
                palette.visibility = PaletteVisibility::show;
                palette.ignorePaletteConflict = index == 5;
                palette.appearance.iconSize = 32;
                std::vector<ResolvedItem> items;
                for (int item = 0; item < kItemsPerPalette; ++item) {
                    // Palette 3 numbers its items 3000 to 3059. The ranges of two palettes stay
                    // apart as long as a palette has at most 1,000 items.
                    const int itemNumber = number * 1000 + item;
                    // Dividers fall on items 4, 14, up to 54, and spacers on 9, 19, up to 59, so
                    // every run of files between them is four long and the last item is a spacer.
                    const PaletteItemKind kind = item % 10 == 4   ? PaletteItemKind::divider
                                                 : item % 10 == 9 ? PaletteItemKind::spacer
                                                                  : PaletteItemKind::file;
                    palette.items.push_back(pinnedItem(itemNumber, kind, "Item " + std::to_string(itemNumber)));
                    // Resolved from the item just added, so both lists keep the same order and
                    // length.
                    items.push_back(resolvedItem(palette.items.back()));
                }
                palette.clampSectionsToItems();
                // Copied, not moved, because the next line still reads the identifier.
                palettes.push_back(palette);
                resolved_.emplace_back(palette.id, std::move(items));
            }
        }
        store_->setPalettes(palettes);
    }

    void composeCoordinator() {
        // Kept as a member because the controller services receive only a raw pointer to it, as
        // they do for the executor, the clock and the host's parts.
        surfaces_ = std::make_unique<RegisteredWindowSurfaces>(*host_.windowRegistry, textMeasurement_);
        PaletteWindowControllerServices controllers;
        controllers.mainExecutor = &executor_;
        controllers.clock = &clock_;
        controllers.surfaces = surfaces_.get();
        controllers.windowServer = host_.windowServer.get();
        controllers.pointerInput = host_.pointerInput.get();
        PaletteWindowCoordinatorServices services;
        services.mainExecutor = &executor_;
        services.clock = &clock_;
        services.model = model_;
        services.displayDirectory = directory_.get();
        services.store = store_.get();
        services.makeController = makePaletteWindowControllerFactory(controllers);
        services.icons = std::make_shared<ReadyItemIcons>();
        coordinator_ = PaletteWindowCoordinator::create(std::move(services));
    }

    // The order of these members matters, as they are destroyed from last to first: the
    // coordinator goes before the surfaces, model and store it was given, the world before its
    // executor and clock, and the folder is removed last.
    ScratchFolder root_;
    ManualExecutor executor_;
    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    platform::sim::SimTextMeasurement textMeasurement_;
    std::unique_ptr<ZelmarStore> store_;
    std::unique_ptr<StoreDisplayRecords> records_;
    std::unique_ptr<DisplayDirectory> directory_;
    ListedApplications monitor_;
    std::vector<std::pair<Uuid, std::vector<ResolvedItem>>> resolved_;
    std::shared_ptr<ZelmarModel> model_;
    std::unique_ptr<PaletteWindowSurfaces> surfaces_;
    std::shared_ptr<PaletteWindowCoordinator> coordinator_;
};

void UnchangedRefresh(benchmark::State& state) {
    // Declared before the fixture, so it is in place while the desktop is composed and until it
    // has been torn down.
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    for (auto _ : state) {
        // The executor is not drained in the loop, so the time covers what the call does before it
        // returns.
        fixture.coordinator().refreshLayout(true);
    }
    state.counters["windows"] = static_cast<double>(fixture.coordinator().controllers().size());
}

void ResizedRefresh(benchmark::State& state) {
    const LogCapture quiet(LogLevel::fault);
    Fixture fixture;
    if (!fixture.compose()) {
        state.SkipWithError("expected a window for every palette");
        return;
    }
    std::vector<std::shared_ptr<PaletteModel>> models = fixture.model().paletteModels();
    // The sessions are opened once, before the loop. Each is keyed by the palette together with
    // its display record.
    for (const std::shared_ptr<PaletteModel>& palette : models) {
        fixture.coordinator().setIconSizeSliderActive({palette->id(), palette->displayRecordID()}, true);
    }
    double size = 48;
    for (auto _ : state) {
        // Handing the new size to 24 palettes is preparation, so the timer stops until only the
        // refresh remains.
        state.PauseTiming();
        for (const std::shared_ptr<PaletteModel>& palette : models) {
            // A copy: the session gets the new size while the palette's configuration is not
            // written here.
            PaletteAppearance appearance = palette->configuration().appearance;
            appearance.iconSize = size;
            fixture.model().iconSizingState(palette->id())->updateSessionValues(appearance, palette->displayRecordID());
        }
        // The first refresh sees 48 against the configured 32, the next 64, then 48 again, so no
        // iteration repeats the size before it. Both values are exact as doubles, which makes the
        // comparison reliable.
        size = size == 48 ? 64 : 48;
        state.ResumeTiming();
        fixture.coordinator().refreshLayout(true);
    }
    state.counters["windows"] = static_cast<double>(fixture.coordinator().controllers().size());
    // Work that the refreshes queued runs here, outside the timed loop and while the fixture still
    // exists.
    fixture.executor().runUntilIdle();
}

BENCHMARK(UnchangedRefresh)->Name("CoordinatorLayoutRefresh/4x6x60/unchanged")->Unit(benchmark::kMicrosecond);
BENCHMARK(ResizedRefresh)->Name("CoordinatorLayoutRefresh/4x6x60/resized")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
