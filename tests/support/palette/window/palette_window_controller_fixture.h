#pragma once

// A palette window controller on the simulated Mac: its palette model on a loaded store, its
// windows in the simulated window server (registry-only windows), the simulated pointer and the
// one global pointer monitor, all on the store's manual executor and clock.

#include "palette/window/controller/palette_window_controller.h"
#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/pointer/platform_pointer_environment.h"
#include "platform/sim/system/sim_text_measurement.h"

#include "support/palette/window/fake_companion_panels.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include "support/palette/palette_model_fixture.h"
#include "support/temporary_folder.h"
#include "support/test_paths.h"

#include <memory>

namespace zelmar::testing {

class PaletteWindowControllerTest : public test_support::PaletteModelTest {
protected:
    // The palette's window: 400 × 80 at the bottom edge of the 1440 × 900 display.
    static constexpr Rect kWindowFrame{520, 0, 400, 80};
    static constexpr Rect kContentRect{9, 0, 382, 71};

    void SetUp() override {
        PaletteModelTest::SetUp();
        platform::sim::WorldOptions options;
        options.root = worldRoot_.path() / "mac";
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &main_;
        options.clock = &clock_;
        auto created = platform::sim::World::create(platform::sim::defaultScenario(), std::move(options));
        ASSERT_TRUE(created.has_value()) << created.error().description;
        world = std::move(*created);
        host = platform::sim::makeHost(*world);
        surfaces = makeSurfaces();
        monitor = GlobalPointerMonitor::create(platformPointerEnvironment(*host.pointerInput, *host.windowServer,
                                                                          *host.screens, nullptr,
                                                                          host.windowRegistry->ownPid()),
                                               main_, clock_);
        screen.frame = host.screens->screens().front().frame;
        screen.visibleFrame = screen.frame;
        world->input().move(Point(700, 500));
        main_.runUntilIdle();
    }

    // Registry-only windows; the Qt tests give panels.
    virtual std::unique_ptr<PaletteWindowSurfaces> makeSurfaces() {
        return std::make_unique<RegisteredWindowSurfaces>(*host.windowRegistry, textMeasurement);
    }

    void TearDown() override {
        if (controller) {
            controller->destroy();
            controller.reset();
        }
        main_.runUntilIdle();
    }

    // A palette in the normal window layer, always shown.
    PaletteConfiguration plainPalette() {
        PaletteConfiguration palette = makePalette();
        palette.visibility = PaletteVisibility::show;
        palette.layer = PaletteLayer::normal;
        return palette;
    }

    PaletteConfiguration autoHidingPalette(std::int64_t delayMilliseconds = 0, std::int64_t animationMilliseconds = 0) {
        PaletteConfiguration palette = plainPalette();
        palette.visibility = PaletteVisibility::autoHide;
        palette.autoHideDelayMilliseconds = delayMilliseconds;
        palette.autoHideAnimationMilliseconds = animationMilliseconds;
        palette.edge = PaletteEdge::bottom;
        palette.layer = PaletteLayer::normal;
        return palette;
    }

    PaletteWindowControllerServices services() {
        PaletteWindowControllerServices services;
        services.mainExecutor = &main_;
        services.clock = &clock_;
        services.surfaces = surfaces.get();
        services.presentation = presentation_;
        services.globalPointerMonitor = monitor;
        services.windowServer = host.windowServer.get();
        services.pointerInput = host.pointerInput.get();
        services.application = host.application.get();
        services.filePanels = host.filePanels.get();
        services.activateApplication = [this] { ++applicationActivations; };
        services.companionPanels = recordingCompanionPanels(companions);
        services.isDragSessionActive = [this] { return isDragSessionActive.get(); };
        services.dropLayout = [this](const PaletteModel&) { return dropLayout; };
        return services;
    }

    // Creates the controller the way the coordinator shows a new palette.
    // `factory`: the fixture's services when empty.
    void show(PaletteConfiguration palette, const PaletteWindowControllerFactory& factory = {}) {
        model = makeModel(std::move(palette));
        controller = (factory ? factory : makePaletteWindowControllerFactory(services()))(model, screen);
        controller->onParavelExclusionFrameChanged = [this] { ++exclusionFrameChanges; };
        controller->applyLayoutSolution(solution(), screen, false);
        controller->restoreWindows();
        main_.runUntilIdle();
    }

    static PaletteFrameSolution solution() {
        PaletteFrameSolution solution;
        solution.windowFrame = kWindowFrame;
        solution.contentRect = kContentRect;
        return solution;
    }

    // The coordinator's answer to a change of the model: the update pass with the same solution.
    void relayout() {
        controller->applyLayoutSolution(solution(), screen, false);
        main_.runUntilIdle();
    }

    void setEditingMode(std::optional<EditingMode> mode) {
        model->setEditingMode(mode);
        relayout();
    }

    void advance(Duration duration) { clock_.advance(duration, main_); }
    void moveTo(Point point) {
        world->input().move(point);
        main_.runUntilIdle();
    }

    // Another application's window in AppKit space, in front of everything of its level.
    platform::WindowNumber openForeignWindow(Rect appKitFrame) {
        platform::sim::SimWindowOptions options;
        options.frame = windowServerRectFromAppKit(appKitFrame, world->windows().primaryHeight());
        const auto pid = world->apps().process("com.example.Browser")->processIdentifier;
        return world->windows().open(pid, options);
    }

    const platform::OwnWindow& panelWindow() const { return controller->panel().window(); }

    test_support::TemporaryFolder worldRoot_;
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    platform::sim::SimTextMeasurement textMeasurement;
    std::unique_ptr<PaletteWindowSurfaces> surfaces;
    std::shared_ptr<GlobalPointerMonitor> monitor;
    DisplaySnapshot screen;
    std::shared_ptr<PaletteModel> model;
    std::shared_ptr<PaletteWindowController> controller;
    int exclusionFrameChanges = 0;
    int applicationActivations = 0;
    std::shared_ptr<CompanionPanelLog> companions = std::make_shared<CompanionPanelLog>();
    // The application's drag, as the drag registry would report it, and the palette's drop state.
    Observed<bool> isDragSessionActive{false};
    PaletteDropLayout dropLayout;
};

} // namespace zelmar::testing
