// Cost of a palette's content layout: one palette with 200 pinned items (applications, folders,
// files, spacers and three dividers; the running section is the second of four) and 100 running
// applications (40 shown by pinned application items, 10 holding fixed positions, 50 others), five
// saved applications and the Handoff item.
// - "ContentLayoutBuild/runtime": the cells outside edit mode, with the ownership snapshot the
//   palette model passes.
// - "ContentLayoutBuild/editing": the same in edit mode.
// - "ContentLayoutBuild/freshOwnership": outside edit mode without a snapshot, so the build assigns
//   the running applications itself.
// - "ContentPlacementWriteBack": one move outside edit mode written back into a copy of the
//   configuration, as the palette model writes it (the copy included).
// - "PaletteModelConfigurationChange": the same palette in a palette model on a loaded store; one
//   configuration change (a pinned item moved one place and back on the next run) end to end:
//   reconciliation through the store, the ownership snapshot, the layout, decoration, the item
//   transition and the write-back for the model's display.
//   "/applicationOwnership" runs the same with the application's own ownership state (which also
//   resolves ownership when the configuration is applied) in place of the recording stand-in.
// - "PaletteModelStoreReconciliation": the store's reconciliation of that palette alone, with the
//   model's content placement, as the model asks for it on every configuration change.
// Times are in microseconds.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "layout/content/running/fresh_application_ownership.h"
#include "palette_model/content/palette_application_ownership_state.h"
#include "store/zelmar_store.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/palette/palette_model_doubles.h"
#include "support/store/recording_defaults_backend.h"

namespace {

using namespace zelmar;
using namespace zelmar::test_support;

struct Palette {
    PaletteConfiguration configuration;
    std::vector<ResolvedItem> resolved;
    PaletteContentSources sources;
};

Palette makePalette() {
    Palette palette;
    PaletteConfiguration& configuration = palette.configuration;
    configuration.includesRunningApplications = true;
    configuration.runningApplicationSection = 2;
    configuration.showsHandoffActivities = true;
    std::int32_t process = 1000;
    std::uint64_t launch = 1;
    int pinnedApplications = 0;
    for (int number = 1; number <= 200; ++number) {
        const std::string name = "Item " + std::to_string(number);
        if (number % 50 == 0) {
            configuration.items.push_back(pinnedItem(number, PaletteItemKind::divider));
            continue;
        }
        const int kind = number % 5;
        const std::int64_t position = number % 7 == 0 ? -(number % 11 + 1) : number % 13 + 1;
        if (kind == 0 || kind == 3) {
            configuration.items.push_back(pinnedItem(number, PaletteItemKind::app, name, position));
            const std::string bundle = "com.example.pinned" + std::to_string(number);
            palette.resolved.push_back(resolvedItem(configuration.items.back(), bundle));
            if (pinnedApplications++ < 40) {
                palette.sources.runningApplications.push_back(runningApplication(bundle, ++process, launch++, name));
            }
        } else if (kind == 4 && number % 3 == 0) {
            configuration.items.push_back(pinnedItem(number, PaletteItemKind::spacer, name, position));
        } else {
            configuration.items.push_back(
                pinnedItem(number, kind == 1 ? PaletteItemKind::folder : PaletteItemKind::file, name, position));
            palette.resolved.push_back(resolvedItem(configuration.items.back()));
        }
    }
    for (int index = 0; index < 10; ++index) {
        const std::string bundle = "com.example.claim" + std::to_string(index);
        palette.sources.runningApplications.push_back(
            runningApplication(bundle, ++process, launch++, "Claim " + std::to_string(index)));
        configuration.runningApplicationPositions[bundle] = index % 2 ? index + 1 : -(index + 1);
    }
    for (int index = 0; index < 5; ++index) {
        configuration.runningApplicationPositions["com.example.saved" + std::to_string(index)] = index + 2;
    }
    for (int index = 0; index < 50; ++index) {
        palette.sources.runningApplications.push_back(runningApplication(
            "com.example.running" + std::to_string(index), ++process, launch++, "Running " + std::to_string(index)));
    }
    palette.sources.handoffActivity =
        HandoffActivityDescriptor{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::iPhone, std::nullopt};
    return palette;
}

PaletteApplicationOwnershipSnapshot snapshotOf(const Palette& palette) {
    std::vector<const ResolvedItem*> resolved;
    for (const ResolvedItem& item : palette.resolved) {
        resolved.push_back(&item);
    }
    return freshApplicationOwnership(palette.configuration, resolved, palette.sources.runningApplications);
}

enum class Mode { runtime, editing };
// Whether the build gets the palette model's ownership snapshot or assigns the applications itself.
enum class Ownership { snapshot, fresh };

void ContentLayoutBuild(benchmark::State& state, Mode mode, Ownership ownership) {
    Palette palette = makePalette();
    palette.sources.isEditing = mode == Mode::editing;
    if (ownership == Ownership::snapshot) {
        palette.sources.ownershipSnapshot = snapshotOf(palette);
    }
    for (auto _ : state) {
        PaletteContentLayout layout =
            PaletteContentLayout::build(palette.configuration, palette.resolved, palette.sources);
        benchmark::DoNotOptimize(layout);
    }
    state.counters["cells"] = static_cast<double>(
        PaletteContentLayout::build(palette.configuration, palette.resolved, palette.sources).items.size());
}
BENCHMARK_CAPTURE(ContentLayoutBuild, runtime, Mode::runtime, Ownership::snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ContentLayoutBuild, editing, Mode::editing, Ownership::snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ContentLayoutBuild, freshOwnership, Mode::runtime, Ownership::fresh)->Unit(benchmark::kMicrosecond);

void ContentPlacementWriteBack(benchmark::State& state) {
    Palette palette = makePalette();
    palette.sources.ownershipSnapshot = snapshotOf(palette);
    const PaletteContentLayout layout =
        PaletteContentLayout::build(palette.configuration, palette.resolved, palette.sources);
    PaletteContentPlacement placement;
    placement.items = layout.items;
    placement.placementExcludedItemIDs = layout.placementExcludedItemIDs;
    placement.runtimePlacementBaseline = layout.items;
    std::vector<CellID> displayed;
    for (const Cell& cell : layout.items) {
        if (!layout.hiddenItemIDs.contains(cell.id)) {
            displayed.push_back(cell.id);
        }
    }
    placement.displayedItemIDs = displayed;
    const PaletteContentPlacement moved = placement.moveItem(displayed[60], 20);
    for (auto _ : state) {
        PaletteConfiguration configuration = palette.configuration;
        moved.applyToConfiguration(configuration);
        benchmark::DoNotOptimize(configuration);
    }
}
BENCHMARK(ContentPlacementWriteBack)->Unit(benchmark::kMicrosecond);

// Which ownership state the palette model is given.
enum class OwnershipState { recording, application };

// The benchmark palette in a palette model on a loaded store, with its applications running.
class ModelFixture {
public:
    explicit ModelFixture(OwnershipState ownershipState = OwnershipState::recording) {
        ZelmarStore::Configuration storeConfiguration;
        storeConfiguration.backend = std::make_shared<testing::RecordingDefaultsBackend>();
        storeConfiguration.writeScheduler = ZelmarStore::defaultWriteScheduler(main, clock_);
        store = ZelmarStore::load(std::move(storeConfiguration));
        main.runUntilIdle();

        palette.configuration.id = uuidNumber(1);
        palette.configuration.singleDisplayRecordID = uuidNumber(700);
        store->setPalettes({palette.configuration});
        PaletteModelServices services;
        if (ownershipState == OwnershipState::application) {
            const auto ownership = PaletteApplicationOwnershipState::create(main, clock_);
            ownership->updateRunningApplications(palette.sources.runningApplications);
            services.applicationOwnership = ownership;
        } else {
            const auto ownership = std::make_shared<RecordingOwnership>();
            ownership->runningApplications = palette.sources.runningApplications;
            services.applicationOwnership = ownership;
        }
        services.store = store.get();
        services.presentation = std::make_shared<PalettePresentation>();
        services.iconSizingState = std::make_shared<TableIconSizing>();
        services.displayName = [](const Url& url) { return url.lastPathComponent(); };
        model = PaletteModel::create(palette.configuration, std::move(services));
        model->setAvailableRunningApplications(palette.sources.runningApplications);
        model->setAvailableHandoffActivity(palette.sources.handoffActivity);
        model->setResolvedItems(palette.resolved);
        main.runUntilIdle();
    }

    ManualExecutor main;
    Palette palette = makePalette();
    std::unique_ptr<ZelmarStore> store;
    std::shared_ptr<PaletteModel> model;

private:
    ManualClock clock_;
};

void PaletteModelConfigurationChange(benchmark::State& state, OwnershipState ownershipState) {
    ModelFixture fixture(ownershipState);
    PaletteModel& model = *fixture.model;
    PaletteConfiguration moved = model.configuration();
    std::swap(moved.items.edit()[10], moved.items.edit()[11]);
    const std::array<PaletteConfiguration, 2> configurations{moved, model.configuration()};
    std::size_t next = 0;
    for (auto _ : state) {
        model.setConfiguration(configurations[next]);
        next = 1 - next;
        fixture.main.runUntilIdle();
        benchmark::DoNotOptimize(model.presentationItems().size());
    }
    state.counters["cells"] = static_cast<double>(model.presentationItems().size());
}
BENCHMARK_CAPTURE(PaletteModelConfigurationChange, recordingOwnership, OwnershipState::recording)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteModelConfigurationChange, applicationOwnership, OwnershipState::application)
    ->Unit(benchmark::kMicrosecond);

// The store's reconciliation alone, as the model asks for it on each configuration change.
void PaletteModelStoreReconciliation(benchmark::State& state) {
    ModelFixture fixture;
    const PaletteModel& model = *fixture.model;
    for (auto _ : state) {
        const PaletteContentPlacement placement = model.makeContentPlacement();
        PaletteConfiguration reconciled =
            fixture.store->applyApplicationExclusions(model.configuration(), &placement, model.resolvedItems());
        benchmark::DoNotOptimize(reconciled);
    }
}
BENCHMARK(PaletteModelStoreReconciliation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
