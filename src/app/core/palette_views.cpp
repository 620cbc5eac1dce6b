/*
 * Builds the root view of each palette window and wires it to the services shared by a run:
 * animator, environment, icon cache, text measurement and drag registry. contentFactory leads to
 * makeRootView, which fills the services and inputs, makes the drop destination and the drag
 * starter, constructs the view, and then gives the starter callbacks into that view. Drop state is
 * kept per palette and display, so the view, its drop destination and its drag starter work on one
 * object. Views and callbacks borrow members of PaletteViews, which therefore has to outlive them.
 */
#include "app/core/palette_views.h"

#include "central/zelmar_model.h"
#include "foundation/async/executors/outside_calls.h"
#include "palette/drag_images/application_position_badge_view.h"
#include "palette/drag_images/remove_badge_view.h"
#include "palette/window/panel/palette_panel.h"

#include "palette/material/tamberlin_current_version.h"
#include "palette/root_view/palette_panel_drawing_space.h"
#include "palette/root_view/routing/palette_item_routing.h"
#include "palette/window/frame/palette_tooltip_content_reporter.h"
#include "platform/files/file_system.h"
#include "platform/qt/ui/qt_drop_receiver.h"
#include "platform/system/system_appearance.h"
#include "platform/system/system_info.h"
#include <QPointer>
#include <QWindow>

namespace zelmar::app {
namespace {

// 4 × 1024 × 1024 = 4,194,304 bytes, the limit passed with each artwork read.
constexpr std::size_t kLargestArtworkFile = 4 * 1024 * 1024;

} // namespace

std::function<std::optional<Bytes>(const std::string&)> bundledItemArtwork(const platform::Host& host) {
    // Worked out once, when the function is made; a name such as "a.png" then reads "icons/a.png"
    // under the bundle's resources. The returned function holds copies and no reference to the
    // host.
    const std::filesystem::path folder = host.systemInfo->mainBundle().resourcePath / "icons";
    return [folder, files = host.fileSystem](const std::string& name) -> std::optional<Bytes> {
        // The program's own bundle lies on the disk its code runs from: the read is made here,
        // without a thread hop, as one that hung there would have stopped the program already.
        const InPlaceOutsideCalls ownBundle;
        // Has to run while `ownBundle` is in scope, which is what makes the read happen in place.
        // The error is dropped below, so a caller cannot tell a missing file from an unreadable
        // one.
        Expected<Bytes, Error> bytes = files->readFile((folder / name).string(), kLargestArtworkFile);
        return bytes ? std::optional<Bytes>(std::move(*bytes)) : std::nullopt;
    };
}

// Members are initialized in the order the class declares them, and some depend on that:
// reduceMotion_ uses the environment and the animator, dragImages_ the measurement. Moving those
// declarations would hand out objects not yet constructed. The host, executor, icon cache and
// wallpaper sampler are kept as references and must outlive this object.
PaletteViews::PaletteViews(const platform::Host& host, MainExecutor& main, Clock& clock, ItemIconCache& icons,
                           WallpaperSampler& wallpaper, std::weak_ptr<ZelmarModel> model,
                           std::shared_ptr<DropItemStore> dropItems,
                           std::shared_ptr<const ReservationDockPositions> reservationDock,
                           std::function<double()> liquidGlassTintAmount)
    : host_(host), main_(main), icons_(icons), wallpaper_(wallpaper), model_(std::move(model)),
      reservationDock_(std::move(reservationDock)), liquidGlassTintAmount_(std::move(liquidGlassTintAmount)),
      animator_(clock, main), environment_(std::make_shared<ui::Environment>(*host.systemAppearance)),
      reduceMotion_(ui::followReduceMotion(main, *environment_, animator_)),
      dragCursor_(
          [pointer = host.pointerInput] {
              // Without pointer input, a drag leaves the cursor as it is; the matching pop below
              // makes the same check.
              if (pointer) {
                  pointer->pushCursor(platform::Cursor::operationNotAllowed);
              }
          },
          [pointer = host.pointerInput] {
              if (pointer) {
                  pointer->popCursor();
              }
          }),
      dropItems_(std::move(dropItems)), dragImages_(measurement_, &icons_) {}

std::shared_ptr<PaletteDropState> PaletteViews::dropState(const PaletteInstanceID& instance) {
    // Looking up a new instance inserts an empty pointer, which is filled just below. Later calls
    // return the same state, so a window made again for the same palette and display shares it
    // with whatever still holds it.
    std::shared_ptr<PaletteDropState>& state = dropStates_[instance];
    if (!state) {
        state = std::make_shared<PaletteDropState>(&dragSessions_);
    }
    return state;
}

// Passes the sizes on and returns the cache's own answer.
bool PaletteViews::releaseImagesNotShown(const std::vector<double>& magnifiedIconSizes) {
    return icons_.releaseRenderingsNotShown(magnifiedIconSizes);
}

std::shared_ptr<PaletteDropDestination>
PaletteViews::makeDropDestination(const std::shared_ptr<PaletteModel>& model,
                                  std::function<platform::WindowNumber()> window) {
    // Held weakly: a window that outlives the central model or its palette refuses every drag.
    auto delegate = [this, palette = std::weak_ptr<PaletteModel>(model)]() -> std::optional<PaletteDropDelegate> {
        // Runs at each request for a delegate, so the palette and the model are locked anew and
        // held strongly just as long as the returned delegate lives.
        std::shared_ptr<PaletteModel> alivePalette = palette.lock();
        std::shared_ptr<ZelmarModel> app = model_.lock();
        if (!alivePalette || !app) {
            return std::nullopt;
        }
        PaletteDropDelegate drop;
        // Must precede the next line, which moves the palette pointer this one reads.
        drop.dropState = dropState({alivePalette->id(), alivePalette->displayRecordID()});
        drop.palette = std::move(alivePalette);
        drop.appModel = std::move(app);
        drop.services = {&dragSessions_, &dragCursor_, dropItems_};
        return drop;
    };
    return std::make_shared<PaletteDropDestination>(host_.dragSessions.get(), std::move(delegate), std::move(window));
}

// The factory captures this object by pointer, so it must not be called after PaletteViews is
// gone.
views::QtPaletteWindowSurfaces::ContentFactory PaletteViews::contentFactory() {
    return [this](const std::shared_ptr<PaletteModel>& model,
                  const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                  ItemTransitionRequest requestItemTransition) {
        return makeRootView(model, presentation, std::move(requestItemTransition));
    };
}

// The order matters: the window number callback before the drop destination that copies it, the
// drop state before the starter that shares it, the starter before the services that point to it,
// and the view last, because it takes services and inputs by move.
std::unique_ptr<QWidget> PaletteViews::makeRootView(const std::shared_ptr<PaletteModel>& model,
                                                    const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                                                    ItemTransitionRequest requestItemTransition) {
    PaletteRootViewServices services;
    services.items.animator = &animator_;
    services.items.mainExecutor = &main_;
    services.items.iconCache = &icons_;
    services.items.iconRenderings = iconRenderings_;
    services.items.measurement = &measurement_;
    services.items.symbols = &symbols_;
    services.items.wallpaper = &wallpaper_;
    services.items.menus = host_.menus.get();
    services.items.screens = host_.screens.get();
    services.dragSessions = &dragSessions_;
    const PaletteInstanceID instance{model->id(), model->displayRecordID()};
    // A slot in the map, empty for a new instance and filled further down; references to std::map
    // elements stay valid when other entries are added.
    std::shared_ptr<PaletteDragStarter>& starter = dragStarters_[instance];
    services.alerts = host_.alerts.get();
    services.coreAnimation = host_.coreAnimationFilters.get();
    services.currentVersion = currentTamberlinVersion(*host_.systemInfo);
    services.liquidGlassTintAmount = liquidGlassTintAmount_;
    // Asked at each call, so a changed appearance or accent color shows without a new view.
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
    // The callbacks below capture this weak handle, so none of them keeps the window's
    // presentation alive.
    const std::weak_ptr<PaletteWindowFramePresentation> window = presentation;
    // The view's tooltips go to its window; the reporter withdraws them when the view goes.
    inputs.reportTooltipContent =
        [window, reporter = std::make_shared<PaletteTooltipContentReporter>()](const PaletteTooltipContent& content) {
            // The reporter is behind a shared pointer because std::function copies its captures:
            // all copies then update one reporter. Once the window is gone it is passed null.
            reporter->update(window.lock(), content);
        };
    // Read when an alert opens: the panel numbers its window after making the content.
    inputs.windowNumber = [window] {
        const std::shared_ptr<PaletteWindowFramePresentation> alive = window.lock();
        return alive ? static_cast<platform::WindowNumber>(alive->windowNumber) : platform::WindowNumber{};
    };
    inputs.drawingSpace = std::make_shared<PalettePanelDrawingSpace>(window);
    // Takes a copy of the window number callback, so that must be set by now.
    inputs.dropDestination = makeDropDestination(model, inputs.windowNumber);
    PaletteDragStarter::Inputs drags;
    drags.palette = model;
    drags.appModel = model_;
    // The same object the view and the drop destination use, which lets a drag started here and a
    // drop handled there see one state.
    drags.dropState = inputs.dropState;
    drags.registry = &dragSessions_;
    drags.cursor = &dragCursor_;
    drags.host = &host_;
    drags.images = &dragImages_;
    drags.appearance = [this] {
        // Evaluated when a drag begins, so the image follows the color scheme of that moment; any
        // scheme other than dark counts as light.
        return environment_->values().colorScheme == ui::ColorScheme::dark ? ItemCustomizationAppearance::dark
                                                                           : ItemCustomizationAppearance::light;
    };
    // The palette's window on screen: its panel, else the body its view drew last; the zero
    // rectangle once both are gone.
    drags.paletteFrame = [window, destination = std::weak_ptr<PaletteDropDestination>(inputs.dropDestination)] {
        // The panel comes first because it tells where the window is presented now, while the
        // destination knows the placement last reported to it.
        const std::shared_ptr<PaletteWindowFramePresentation> presentation = window.lock();
        if (const std::shared_ptr<PalettePanel> panel = presentation ? presentation->panel.lock() : nullptr) {
            return panel->presentedFrame();
        }
        const std::shared_ptr<PaletteDropDestination> drawn = destination.lock();
        // Also the zero rectangle while no placement has been reported.
        return drawn && drawn->placement() ? drawn->placement()->frame : Rect{};
    };
    drags.renderBadge = [this](double scale) {
        // The color scheme is read when the badge is rendered, not when the view is made.
        return views::renderRemoveBadge(measurement_, environment_->values().colorScheme, scale);
    };
    drags.renderPositionBadge = [this](std::int64_t position, double iconWidth, double scale) {
        return views::renderApplicationPositionBadge(measurement_, position, iconWidth, scale);
    };
    drags.applicationLists = &applicationLists_;
    // View and starter need each other, so the starter is made first without cell callbacks and
    // gets them once the view exists. A gesture in between finds no cell frame and starts nothing.
    starter = std::make_shared<PaletteDragStarter>(std::move(drags));
    // A borrowed pointer; dragStarters_ keeps the ownership.
    services.items.dragStarter = starter.get();

    // Read when a menu opens.
    inputs.contextMenuReservationDockPosition = [this](platform::DisplayID display) -> std::optional<DockPosition> {
        return reservationDock_ ? reservationDock_->dockPosition(display) : std::nullopt;
    };
    // Services and inputs are moved from here on, so nothing below may read them.
    auto view = std::make_unique<PaletteRootView>(std::move(services), std::move(inputs));
    view->setEnvironment(environment_);
    // Drags of other applications come to the window as Qt's drop events; our own drag engine
    // carries them to the palette's drop destination like the drags it runs itself.
    if (auto* engine = dynamic_cast<platform::DragEngine*>(host_.dragSessions.get())) {
        (new platform::qt::QtDropReceiver(*engine, *view))->setParent(view.get());
    }
    // The starter stays in the map and can outlive the view. QPointer turns null when the widget
    // is deleted, so the callbacks then answer none instead of following a stale pointer.
    const QPointer<PaletteRootView> root(view.get());
    starter->setCellView(
        [root](const PalettePresentationItemID& id) { return root ? root->cellFrameInScreen(id) : std::nullopt; },
        [root]() -> std::optional<double> {
            // A widget has no window handle until its native window is created. The scale is none
            // until then, and the drag starter draws a divider's line at 2.
            const QWindow* window = root ? root->window()->windowHandle() : nullptr;
            return window ? std::optional(window->devicePixelRatio()) : std::nullopt;
        });
    // What the view drew last, which is also what it reported to its window.
    starter->setStripGeometry([root]() -> std::optional<PaletteDragStarter::StripGeometry> {
        // None before the first layout, and also for a layout without a screen origin, since a
        // pointer location could not be converted to the strip's coordinates.
        const PaletteRenderedLayout* drawn = root ? root->lastLayout() : nullptr;
        if (!drawn || !drawn->contentOriginInScreen) {
            return std::nullopt;
        }
        // Origin and metrics come from one layout and are returned by value, so a position drag
        // measures with a matching pair even if the view lays out again.
        return PaletteDragStarter::StripGeometry{*drawn->contentOriginInScreen, drawn->metrics};
    });
    // The caller owns the view; its starter and drop state remain here.
    return view;
}

} // namespace zelmar::app
