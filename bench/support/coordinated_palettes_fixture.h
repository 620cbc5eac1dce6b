#pragma once

// The palette windows of the program on the simulated Mac, as the coordinator shows them: a
// World, a store holding the palettes, the display directory, the central model with every item
// resolved, and the coordinator with a controller (registry-only windows) per palette, all on a
// manual executor and clock. Shared by the benchmarks that measure what the windows do.

#include "app/store_display_records.h"
#include "bench/support/sim_world_fixture.h"
#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/passive_pointer_taps.h"
#include "palette/window/pointer/platform_pointer_environment.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/system/sim_text_measurement.h"
#include "platform/sim/world.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include "support/central/listed_applications.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/store/recording_defaults_backend.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelmar::bench {

// A private folder for the simulated Mac, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern)
                                          : std::filesystem::temp_directory_path() / prefix;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class CoordinatedPalettes {
public:
    struct Palette {
        PaletteConfiguration configuration;
        std::vector<ResolvedItem> items;
    };
    // `configuration` with `count` pinned items numbered from `firstNumber` ("Item <number>"), of
    // the kind `kindAt` gives each index, all of them resolved.
    static Palette withPinnedItems(PaletteConfiguration configuration, int firstNumber, int count,
                                   const std::function<PaletteItemKind(int)>& kindAt) {
        Palette palette{std::move(configuration), {}};
        for (int index = 0; index < count; ++index) {
            const int number = firstNumber + index;
            palette.configuration.items.push_back(
                test_support::pinnedItem(number, kindAt(index), "Item " + std::to_string(number)));
            palette.items.push_back(test_support::resolvedItem(palette.configuration.items.back()));
        }
        palette.configuration.clampSectionsToItems();
        return palette;
    }
    // The palettes to store, given the attached displays.
    using MakePalettes = std::function<std::vector<Palette>(const DisplayDirectory&)>;

    // Three shown palettes of `itemsPerPalette` file items, magnified and with tooltips, on the
    // bottom, left and right edges of the first attached display.
    static std::vector<Palette> threeMagnifiedPalettes(const DisplayDirectory& directory, int itemsPerPalette) {
        constexpr PaletteEdge edges[] = {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right};
        std::vector<Palette> palettes;
        const Uuid display = directory.attachedDisplays().front().id();
        for (int number = 1; number <= 3; ++number) {
            PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette " + std::to_string(number), display);
            palette.id = test_support::uuidNumber(number);
            palette.edge = edges[number - 1];
            palette.visibility = PaletteVisibility::show;
            palette.appearance.iconSize = 32;
            palette.appearance.magnificationEnabled = true;
            palette.appearance.showToolTips = true;
            palettes.push_back(withPinnedItems(std::move(palette), number * 1000, itemsPerPalette,
                                               [](int) { return PaletteItemKind::file; }));
        }
        return palettes;
    }

    // The passive pointer taps of the global pointer monitor, made on the host once it exists.
    using MakePassiveTaps = std::function<std::shared_ptr<PassivePointerTaps>(const platform::Host&)>;

    // `followsGlobalPointer`: the controllers share the program's global pointer monitor, whose
    // transport is `makePassiveTaps`' taps when given, as in the program (the World then hands
    // passive listeners their copies without waiting for them), else the global monitors alone.
    CoordinatedPalettes(std::string scratchPrefix, bool followsGlobalPointer, MakePassiveTaps makePassiveTaps = {})
        : root_(scratchPrefix), followsGlobalPointer_(followsGlobalPointer),
          makePassiveTaps_(std::move(makePassiveTaps)) {}

    // Every palette shown; false when the coordinator did not make a window for each.
    // `displays`: none means the simulated Mac's own first display.
    bool compose(std::vector<DisplaySnapshot> displays, const MakePalettes& makePalettes) {
        world_ = defaultSimulatedWorld(root_.path(), executor_, clock_);
        if (!world_) {
            return false;
        }
        host_ = platform::sim::makeHost(*world_);
        if (makePassiveTaps_) {
            world_->input().taps().setWaitsForListeners(false);
            passiveTaps_ = makePassiveTaps_(host_);
        }

        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<zelmar::testing::RecordingDefaultsBackend>();
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(executor_, clock_);
        store_ = ZelmarStore::load(std::move(configuration));
        records_ = std::make_unique<StoreDisplayRecords>(*store_);
        directory_ = std::make_unique<DisplayDirectory>(*records_);
        if (displays.empty()) {
            displays.push_back(firstDisplay());
        }
        std::set<std::string> confirmed;
        for (const DisplaySnapshot& snapshot : displays) {
            confirmed.insert(snapshot.snapshotID());
        }
        directory_->applySnapshots(displays, confirmed);

        std::vector<PaletteConfiguration> palettes;
        std::vector<std::pair<Uuid, std::vector<ResolvedItem>>> resolved;
        for (Palette& palette : makePalettes(*directory_)) {
            resolved.emplace_back(palette.configuration.id, std::move(palette.items));
            palettes.push_back(std::move(palette.configuration));
        }
        const std::size_t count = palettes.size();
        store_->setPalettes(std::move(palettes));

        ZelmarModelEnvironment environment(*store_, *directory_, listed_, executor_,
                                           std::make_shared<PaletteStateFactory>(executor_, clock_));
        model_ = ZelmarModel::create(std::move(environment));
        for (auto& [paletteID, items] : resolved) {
            model_->applyResolvedItems(items, paletteID, false, true);
        }
        executor_.runUntilIdle();
        composeCoordinator();
        coordinator_->start();
        executor_.runUntilIdle();
        if (passiveTaps_ && !waitForPassiveTaps()) {
            return false;
        }
        return coordinator_->controllers().size() == count;
    }

    // The window controller of the palette on `edge`; null when there is none.
    PaletteWindowController* controllerOn(PaletteEdge edge) {
        for (const auto& [instance, controller] : coordinator_->controllers()) {
            if (controller->model()->configuration().edge == edge) {
                return controller.get();
            }
        }
        return nullptr;
    }

    platform::sim::World& world() { return *world_; }
    PaletteWindowCoordinator& coordinator() { return *coordinator_; }
    ZelmarModel& model() { return *model_; }
    ManualExecutor& executor() { return executor_; }

private:
    // The pointer thread makes its taps when it first runs; the moves are measured only once they
    // are there, as in the running program.
    bool waitForPassiveTaps() {
        for (int attempt = 0; attempt < 5000; ++attempt) {
            if (!world_->input().taps().list().empty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            executor_.runUntilIdle();
        }
        return false;
    }

    DisplaySnapshot firstDisplay() const {
        DisplaySnapshot snapshot;
        snapshot.identity.id = "uuid:BENCH-DISPLAY-1";
        snapshot.identity.name = "Display 1";
        snapshot.directDisplayID = 1;
        snapshot.frame = host_.screens->screens().front().frame;
        snapshot.visibleFrame = snapshot.frame;
        snapshot.scale = 1;
        return snapshot;
    }

    void composeCoordinator() {
        surfaces_ = std::make_unique<RegisteredWindowSurfaces>(*host_.windowRegistry, textMeasurement_);
        PaletteWindowControllerServices controllers;
        controllers.mainExecutor = &executor_;
        controllers.clock = &clock_;
        controllers.surfaces = surfaces_.get();
        controllers.windowServer = host_.windowServer.get();
        controllers.pointerInput = host_.pointerInput.get();
        if (followsGlobalPointer_) {
            pointerMonitor_ = GlobalPointerMonitor::create(
                platformPointerEnvironment(*host_.pointerInput, *host_.windowServer, *host_.screens, passiveTaps_.get(),
                                           host_.windowRegistry->ownPid()),
                executor_, clock_);
            controllers.globalPointerMonitor = pointerMonitor_;
        }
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

    ScratchFolder root_;
    bool followsGlobalPointer_;
    MakePassiveTaps makePassiveTaps_;
    ManualExecutor executor_;
    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    platform::sim::SimTextMeasurement textMeasurement_;
    std::unique_ptr<ZelmarStore> store_;
    std::unique_ptr<StoreDisplayRecords> records_;
    std::unique_ptr<DisplayDirectory> directory_;
    test_support::ListedApplications listed_;
    std::shared_ptr<ZelmarModel> model_;
    std::unique_ptr<PaletteWindowSurfaces> surfaces_;
    // Before the monitor, which stops its thread (and with it every use of the taps) when it goes.
    std::shared_ptr<PassivePointerTaps> passiveTaps_;
    std::shared_ptr<GlobalPointerMonitor> pointerMonitor_;
    std::shared_ptr<PaletteWindowCoordinator> coordinator_;
};

} // namespace zelmar::bench
