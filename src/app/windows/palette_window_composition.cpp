/*
 * Builds what a palette window controller is made with, settling by whether a window stack is
 * given between Qt surfaces and registry-only ones for windows, folder popup levels and companion
 * panels. `compose` fills the shared services in an order that matters, because it moves callbacks
 * out of its inputs while the helpers still read other fields. The helpers return closures that
 * hold copies of the pointers and settings they use, and never a reference to the inputs. The
 * composed factory asks `currentServices` for each controller, which lays the Dock port's present
 * answers over the stored services.
 */
#include "app/windows/palette_window_composition.h"

#include "palette/coordination/views/companion_panel_views.h"
#include "palette/coordination/views/folder_contents_level_widget.h"
#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/views/qt_palette_window_surfaces.h"
#include "platform/qt/qt_text_measurement.h"

#include <QGuiApplication>

#include <limits>

namespace zelmar::app {

namespace {

FolderContentsPanelController::Services folderContentsPopupServices(const PaletteWindowComposition::Inputs& inputs,
                                                                    const platform::Host& host,
                                                                    std::function<void()> activateApplication) {
    FolderContentsPanelController::Services popup;
    popup.mainExecutor = inputs.mainExecutor;
    popup.clock = inputs.clock;
    popup.pointerInput = host.pointerInput.get();
    popup.menus = host.menus.get();
    popup.application = host.application.get();
    popup.activateApplication = std::move(activateApplication);
    if (inputs.windows) {
        // Each level reads the accessibility setting to reduce transparency and the system's accent
        // colour (as the dark popup shows it) when it is made.
        popup.makeLevelView = [stack = inputs.windows, main = inputs.mainExecutor,
                               icons = inputs.folderContentsIconCache, appearance = host.systemAppearance] {
            return std::make_unique<views::QtFolderContentsLevelView>(
                *stack, *main, icons, appearance && appearance->reduceTransparency(),
                appearance ? std::optional(accentColorValue(appearance->accentColor(), Appearance::darkAqua))
                           : std::nullopt);
        };
    } else {
        popup.makeLevelView = [registry = host.windowRegistry] {
            return std::make_unique<RegisteredFolderContentsLevelView>(*registry);
        };
    }
    return popup;
}

// Returns a function and not a measurement, so text is measured when the grid is asked for and not
// while composing.
FolderContentsPopupPanels::MeasureIconGrid measureIconGrid(const PaletteWindowComposition::Inputs& inputs) {
    if (inputs.windows) {
        // The grid's names are set in the windows' own font.
        return [] { return FolderContentsIconGridMetrics::measured(platform::qt::QtTextMeasurement()); };
    }
    return [] { return FolderContentsIconGridMetrics::measured(platform::sim::SimTextMeasurement()); };
}

// The coordination's panels, from Qt panels in the window stack or from registry-only windows,
// wherever the inputs give no factory of their own.
PaletteCompanionPanelFactories companionPanels(const PaletteWindowComposition::Inputs& inputs,
                                               const platform::Host& host, std::function<void()> activateApplication,
                                               std::shared_ptr<FolderContentsPopupPanels> folderContentsPopups) {
    PaletteCompanionPanelFactories factories = inputs.companionPanels;
    // These locals are what the closures below capture by value. `inputs` refers to the parameter
    // of `compose`, which is gone when composing ends, while the factories run later, whenever a
    // panel is wanted.
    platform::qt::QtWindowStack* stack = inputs.windows;
    Executor* main = inputs.mainExecutor;
    const std::shared_ptr<platform::WindowRegistry> registry = host.windowRegistry;
    if (!factories.makeDoneEditingButton) {
        factories.makeDoneEditingButton = [stack, main, registry, animator = inputs.animator,
                                           appearance = host.systemAppearance] {
            return makeDoneEditingButtonPanel(
                *main,
                [stack, registry, appearance]() -> std::unique_ptr<DoneEditingButtonView> {
                    // The two branches make different view types, so the lambda spells out the
                    // base pointer as its return type; it could not be deduced from them.
                    if (stack) {
                        return std::make_unique<views::QtDoneEditingButtonView>(*stack, appearance.get());
                    }
                    return std::make_unique<RegisteredDoneEditingButtonView>(*registry);
                },
                animator);
        };
    }
    if (!factories.makeFirstLaunchTip) {
        // Without a menu bar (no tray) the tip names the way that remains.
        const views::FirstLaunchTipEditingPath path = host.statusBar ? views::FirstLaunchTipEditingPath::menuBarItem
                                                                     : views::FirstLaunchTipEditingPath::startingAgain;
        factories.makeFirstLaunchTip = [stack, registry, path] {
            return makeFirstLaunchTipPanel([stack, registry, path]() -> std::unique_ptr<FirstLaunchTipView> {
                if (stack) {
                    return std::make_unique<views::QtFirstLaunchTipView>(*stack, path);
                }
                return std::make_unique<RegisteredFirstLaunchTipView>(*registry, Size{408, 300});
            });
        };
    }
    if (!factories.makeItemCustomizationPopover) {
        ItemCustomizationPopoverPanelController::Services popover;
        popover.mainExecutor = main;
        popover.pointerInput = host.pointerInput.get();
        popover.activateApplication = std::move(activateApplication);
        popover.isPaletteWindow = [](platform::WindowNumber number) {
            return PalettePanel::livePanel(number) != nullptr;
        };
        // Without a stack this answers false before Qt is asked, so registry-only runs do not lean
        // on a `QGuiApplication`. With one, a null focus window means that none of this
        // application's windows has the focus.
        popover.applicationHasKeyWindow = [stack] { return stack && QGuiApplication::focusWindow() != nullptr; };
        popover.makeView = [stack, registry, main, filePanels = host.filePanels, alerts = host.alerts,
                            appearance = host.systemAppearance]() -> std::unique_ptr<ItemCustomizationPopoverView> {
            if (stack) {
                return std::make_unique<views::QtItemCustomizationPopoverView>(*stack, *main, filePanels.get(),
                                                                               alerts.get(), appearance.get());
            }
            return std::make_unique<RegisteredItemCustomizationPopoverView>(*registry, Size{288, 111});
        };
        factories.makeItemCustomizationPopover = [popover = std::move(popover)] {
            return makeItemCustomizationPopoverPanel(popover);
        };
    }
    if (!factories.makeFolderContentsPopup) {
        // The closure holds a share of the popup maker, so `make` stays callable for as long as a
        // copy of this factory exists.
        factories.makeFolderContentsPopup = [popups = std::move(folderContentsPopups)] { return popups->make(); };
    }
    return factories;
}

// The window the concealed Dock's input at a point of one of its windows is routed to; none once
// the router is gone, or for a number that is no window's.
std::function<std::optional<std::int64_t>(std::int64_t, Point)>
dockMaskRoutedWindowNumber(std::weak_ptr<ZelmarVekDockMaskInputRouter> router) {
    return [router = std::move(router)](std::int64_t window, Point point) -> std::optional<std::int64_t> {
        const std::shared_ptr<ZelmarVekDockMaskInputRouter> alive = router.lock();
        // The number arrives as 64 bits and is narrowed below, so its range is checked first: 42
        // passes, 0 and -1 do not, and neither does one above the `WindowNumber` maximum, which
        // the cast would turn into some other number.
        if (!alive || window <= 0 || window > std::numeric_limits<platform::WindowNumber>::max()) {
            return std::nullopt;
        }
        const auto destination = alive->destination(static_cast<platform::WindowNumber>(window), point);
        return destination ? std::optional<std::int64_t>(destination->windowNumber) : std::nullopt;
    };
}

} // namespace

std::unique_ptr<PaletteWindowComposition> PaletteWindowComposition::compose(Inputs inputs) {
    // The composition has its final address before anything is filled in, because the services
    // keep a pointer to its surfaces and the factory a pointer to the object itself. A copy of the
    // factory must therefore not be called once the composition is destroyed.
    auto composition = std::make_unique<PaletteWindowComposition>();
    const platform::Host& host = *inputs.host;
    if (inputs.windows) {
        composition->surfaces = std::make_unique<views::QtPaletteWindowSurfaces>(*inputs.windows, *inputs.mainExecutor,
                                                                                 std::move(inputs.makeContent));
    } else {
        // `measurement` is declared ahead of `surfaces` in the composition, so it is constructed
        // before them and destroyed after them. Keep the members in that order, since the surfaces
        // are handed it here.
        composition->surfaces =
            std::make_unique<RegisteredWindowSurfaces>(*host.windowRegistry, composition->measurement);
    }
    PaletteWindowControllerServices& services = composition->services;
    services.mainExecutor = inputs.mainExecutor;
    services.clock = inputs.clock;
    services.surfaces = composition->surfaces.get();
    services.presentation = std::move(inputs.presentation);
    services.globalPointerMonitor = std::move(inputs.globalPointerMonitor);
    services.windowServer = host.windowServer.get();
    services.pointerInput = host.pointerInput.get();
    services.application = host.application.get();
    services.filePanels = host.filePanels.get();
    services.activateApplication = std::move(inputs.activateApplication);
    services.restoreMoveWindows = std::move(inputs.restoreMoveWindows);
    services.isDragSessionActive = std::move(inputs.isDragSessionActive);
    services.dropLayout = std::move(inputs.dropLayout);
    services.systemAppearance = host.systemAppearance.get();
    services.baselineSamplingAvailable = inputs.baselineSamplingAvailable;
    services.sampleWallpaperLuminance = std::move(inputs.sampleWallpaperLuminance);
    // The activation callback is read from `services` from here on, since it was moved out of
    // `inputs` above. The helpers read just the input fields that stay in place: executor, clock,
    // stack, icon cache, animator and companion factories.
    composition->folderContentsPopups = std::make_shared<FolderContentsPopupPanels>(
        folderContentsPopupServices(inputs, host, services.activateApplication), measureIconGrid(inputs));
    services.companionPanels =
        companionPanels(inputs, host, services.activateApplication, composition->folderContentsPopups);
    composition->dock = std::move(inputs.dock);
    // Services are gathered anew for each controller, so one made before the Dock's part exists
    // follows the pointer monitor of the inputs, and one made afterwards follows the Dock's.
    composition->factory = [self = composition.get()](std::shared_ptr<PaletteModel> palette, DisplaySnapshot screen) {
        return makePaletteWindowControllerFactory(self->currentServices())(std::move(palette), std::move(screen));
    };
    return composition;
}

PaletteWindowControllerServices PaletteWindowComposition::currentServices() const {
    // Works on a copy, so the port's answers do not stick: when the Dock gives no monitor any
    // more, the next call falls back to the composed one.
    PaletteWindowControllerServices now = services;
    if (dock) {
        if (std::shared_ptr<GlobalPointerMonitor> monitor = dock->globalPointerMonitor()) {
            now.globalPointerMonitor = std::move(monitor);
        }
        // With an expired router the field stays as composed. A router that goes away after this
        // check is covered too, because the installed function locks it on each call and then
        // answers none.
        if (std::weak_ptr<ZelmarVekDockMaskInputRouter> router = dock->dockMaskInputRouter(); !router.expired()) {
            now.dockMaskRoutedWindowNumber = dockMaskRoutedWindowNumber(std::move(router));
        }
    }
    return now;
}

} // namespace zelmar::app
