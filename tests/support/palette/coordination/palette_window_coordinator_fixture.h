#pragma once

// The palette window coordinator over the central model on a simulated Mac: its windows stand in
// the simulated window server (registry-only windows), the global pointer monitor and the
// simulated pointer feed them, and everything runs on the World's manual executor and clock.
//
// Palettes are made of spacers unless a test gives items, so they are ready for their first
// presentation at once (nothing to resolve, no identity or icon to wait for).

#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/pointer/platform_pointer_environment.h"
#include "platform/sim/system/sim_text_measurement.h"
#include "platform/windows/input_event.h"

#include "layout/geometry/placement/edge_geometry.h"

#include "support/central/central_model_fixture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelmar::test_support {

class PaletteWindowCoordinatorTest : public CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        surfaces = std::make_unique<RegisteredWindowSurfaces>(*host.windowRegistry, textMeasurement);
        pointerMonitor = GlobalPointerMonitor::create(platformPointerEnvironment(*host.pointerInput, *host.windowServer,
                                                                                 *host.screens, nullptr,
                                                                                 host.windowRegistry->ownPid()),
                                                      executor, clock);
    }

    void TearDown() override {
        coordinator.reset();
        executor.runUntilIdle();
        CentralModelTest::TearDown();
    }

    PaletteWindowControllerServices controllerServices() {
        PaletteWindowControllerServices services;
        services.mainExecutor = &executor;
        services.clock = &clock;
        services.surfaces = surfaces.get();
        services.globalPointerMonitor = pointerMonitor;
        services.windowServer = host.windowServer.get();
        services.pointerInput = host.pointerInput.get();
        services.filePanels = host.filePanels.get();
        services.companionPanels = companionPanels;
        return services;
    }

    // The central model (when not made yet) and the coordinator over it, not started.
    void makeCoordinator() {
        if (!model) {
            makeModel();
        }
        PaletteWindowCoordinatorServices services;
        services.mainExecutor = &executor;
        services.clock = &clock;
        services.model = model;
        services.displayDirectory = directory.get();
        services.store = store.get();
        services.makeController = makePaletteWindowControllerFactory(controllerServices());
        services.icons = icons;
        // Resolving a palette's items (spacers only) ends its first resolution.
        services.resolveInitialItems = [this](Uuid paletteID) -> Task<void> {
            return [](std::weak_ptr<ZelmarModel> weak, Uuid paletteID) -> Task<void> {
                if (const auto central = weak.lock()) {
                    central->applyResolvedItems({}, paletteID, false, true);
                }
                co_return;
            }(model, paletteID);
        };
        services.eventLoop = host.eventLoop.get();
        services.pointerInput = host.pointerInput.get();
        if (configureCoordinator) {
            configureCoordinator(services);
        }
        coordinator = PaletteWindowCoordinator::create(std::move(services));
        companionFrames_ = coordinator->paravelPaletteFramesChanged().connect(
            [this](const std::vector<ParavelPaletteFrame>& frames) { publishedFrames.push_back(frames); });
        minimizationEvents_ = coordinator->minimizationGeometryChanged().connect([this] { ++minimizationNotices; });
    }

    void startCoordinator() {
        makeCoordinator();
        coordinator->start();
        executor.runUntilIdle();
    }

    // A palette of `spacers` regular spacers on `edge` of `display`, held at `anchor`.
    static PaletteConfiguration spacerPalette(int number, const Uuid& display, PaletteEdge edge, int spacers = 4,
                                              PaletteAnchor anchor = PaletteAnchor::center) {
        PaletteConfiguration configuration = palette(number, "Palette " + std::to_string(number), display);
        configuration.edge = edge;
        configuration.visibility = PaletteVisibility::show;
        configuration.layer = PaletteLayer::normal;
        for (int index = 0; index < spacers; ++index) {
            configuration.items.push_back(
                PaletteItem::makeBareItem(uuidNumber(number * 100 + index), PaletteItemKind::spacer));
        }
        configuration.relativePlacement = PaletteRelativePlacement{anchor, 0.5, std::nullopt};
        return configuration;
    }

    // A mouse event of the pointer at `location` (screen and window alike), numbered `number`.
    static platform::InputEvent mouse(platform::EventType type, Point location, std::int64_t number) {
        platform::InputEvent event;
        event.type = type;
        event.location = location;
        event.locationInWindow = location;
        event.eventNumber = number;
        return event;
    }

    PaletteWindowController* window(const Uuid& paletteID, const Uuid& display) const {
        return coordinator->controller({paletteID, display});
    }

    // Where the window was put by the last layout solution.
    std::optional<Rect> frameOf(const Uuid& paletteID, const Uuid& display) const {
        const PaletteWindowController* controller = window(paletteID, display);
        if (!controller || !controller->currentSolution()) {
            return std::nullopt;
        }
        return controller->currentSolution()->windowFrame;
    }

    // The frame a palette alone on its edge gets at its anchored offset, from its model's metrics.
    Rect expectedFrame(const Uuid& paletteID, const Uuid& display) const {
        const auto palette = model->paletteModel(paletteID, display);
        const auto attached = directory->attachedDisplay(display);
        const PaletteMetrics metrics = palette->computeMetrics();
        const PaletteEdge edge = palette->configuration().edge;
        const double span = edgeLength(attached->snapshot, edge);
        const PalettePlacement placement =
            palette->configuration().relativePlacement->resolvedPlacement(metrics.contentLength(), span);
        const double offset = resolveAnchoredOffset(placement.anchor, placement.reference, placement.offset, span,
                                                    EdgeCornerExclusions::none(), metrics);
        return PaletteFrameSolution::solve(edge, metrics, attached->snapshot, offset).windowFrame;
    }

    std::function<void(PaletteWindowCoordinatorServices&)> configureCoordinator;
    // The windows' companion panels; inert ones where a factory is empty.
    PaletteCompanionPanelFactories companionPanels;
    std::shared_ptr<ReadyItemIcons> icons = std::make_shared<ReadyItemIcons>();
    platform::sim::SimTextMeasurement textMeasurement;
    std::unique_ptr<PaletteWindowSurfaces> surfaces;
    std::shared_ptr<GlobalPointerMonitor> pointerMonitor;
    std::shared_ptr<PaletteWindowCoordinator> coordinator;
    std::vector<std::vector<ParavelPaletteFrame>> publishedFrames;
    int minimizationNotices = 0;
    Connection minimizationEvents_;
    Connection companionFrames_;
};

} // namespace zelmar::test_support
