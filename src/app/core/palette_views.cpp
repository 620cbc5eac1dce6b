#include "app/core/palette_views.h"

#include "central/zelmar_model.h"
#include "palette/material/tamberlin_current_version.h"
#include "palette/root_view/palette_panel_drawing_space.h"
#include "palette/root_view/routing/palette_item_routing.h"
#include "palette/window/frame/palette_tooltip_content_reporter.h"
#include "platform/files/file_system.h"
#include "platform/system/system_appearance.h"
#include "platform/system/system_info.h"

namespace zelmar::app {
namespace {

constexpr std::size_t kLargestArtworkFile = 4 * 1024 * 1024;

} // namespace

std::function<std::optional<Bytes>(const std::string&)> bundledItemArtwork(const platform::Host& host) {
    const std::filesystem::path folder = host.systemInfo->mainBundle().resourcePath / "icons";
    return [folder, files = host.fileSystem](const std::string& name) -> std::optional<Bytes> {
        Expected<Bytes, Error> bytes = files->readFile((folder / name).string(), kLargestArtworkFile);
        return bytes ? std::optional<Bytes>(std::move(*bytes)) : std::nullopt;
    };
}

PaletteViews::PaletteViews(const platform::Host& host, MainExecutor& main, Clock& clock, ItemIconCache& icons,
                           WallpaperSampler& wallpaper, std::weak_ptr<ZelmarModel> model)
    : host_(host), main_(main), icons_(icons), wallpaper_(wallpaper), model_(std::move(model)), animator_(clock, main),
      environment_(std::make_shared<ui::Environment>(*host.systemAppearance)),
      reduceMotion_(ui::followReduceMotion(main, *environment_, animator_)) {}

std::shared_ptr<PaletteDropState> PaletteViews::dropState(const PaletteInstanceID& instance) {
    std::shared_ptr<PaletteDropState>& state = dropStates_[instance];
    if (!state) {
        state = std::make_shared<PaletteDropState>();
    }
    return state;
}

views::QtPaletteWindowSurfaces::ContentFactory PaletteViews::contentFactory() {
    return [this](const std::shared_ptr<PaletteModel>& model,
                  const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                  ItemTransitionRequest requestItemTransition) {
        return makeRootView(model, presentation, std::move(requestItemTransition));
    };
}

std::unique_ptr<QWidget> PaletteViews::makeRootView(const std::shared_ptr<PaletteModel>& model,
                                                    const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                                                    ItemTransitionRequest requestItemTransition) {
    PaletteRootViewServices services;
    services.items.animator = &animator_;
    services.items.mainExecutor = &main_;
    services.items.iconCache = &icons_;
    services.items.measurement = &measurement_;
    services.items.symbols = &symbols_;
    services.items.wallpaper = &wallpaper_;
    services.items.menus = host_.menus.get();
    services.items.screens = host_.screens.get();
    services.dragSessions = &dragSessions_;
    services.alerts = host_.alerts.get();
    services.coreAnimation = host_.coreAnimationFilters.get();
    services.currentVersion = currentTamberlinVersion(*host_.systemInfo);
    services.systemColors = [appearance = host_.systemAppearance] {
        return SystemColors{appearance->effectiveAppearance(), appearance->accentColor()};
    };
    PaletteRootViewInputs inputs;
    inputs.model = model;
    inputs.dropState = dropState({model->id(), model->displayRecordID()});
    inputs.presentation = presentation;
    inputs.actions = centralActions(model_.lock(), &icons_);
    // The coordinator starts the transitions of every palette that asked in one turn together.
    inputs.transitions.requestItemTransition = std::move(requestItemTransition);
    const std::weak_ptr<PaletteWindowFramePresentation> window = presentation;
    // The view's tooltips go to its window; the reporter withdraws them when the view goes.
    inputs.reportTooltipContent =
        [window, reporter = std::make_shared<PaletteTooltipContentReporter>()](const PaletteTooltipContent& content) {
            reporter->update(window.lock(), content);
        };
    // Read when an alert opens: the panel numbers its window after making the content.
    inputs.windowNumber = [window] {
        const std::shared_ptr<PaletteWindowFramePresentation> alive = window.lock();
        return alive ? static_cast<platform::WindowNumber>(alive->windowNumber) : platform::WindowNumber{};
    };
    inputs.drawingSpace = std::make_shared<PalettePanelDrawingSpace>(window);
    // Read when a menu opens: the coordinator is composed after the views.
    inputs.contextMenuReservationDockPosition = [this](platform::DisplayID display) -> std::optional<DockPosition> {
        return contextMenuReservationDockPosition ? contextMenuReservationDockPosition(display) : std::nullopt;
    };
    auto view = std::make_unique<PaletteRootView>(std::move(services), std::move(inputs));
    view->setEnvironment(environment_);
    return view;
}

} // namespace zelmar::app
