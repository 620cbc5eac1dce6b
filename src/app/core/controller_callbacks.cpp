#include "app/core/controller_callbacks.h"

#include "app/core/customization/item_customization_popovers.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"

#include "foundation/logging/loggers.h"

#include <memory>

namespace zelmar::app {

namespace {

// A failed Dock-menu operation leaves the concealment as its Error, so that the concealment logs
// it and puts the Dock back; the Error comes back to the caller unchanged.
Task<void> runDockMenuOperation(std::function<Task<Expected<void, Error>>()> operation) {
    const Expected<void, Error> result = co_await operation();
    if (!result) {
        throw result.error();
    }
}

Task<Expected<void, Error>> concealedDockMenuOperation(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                                                       std::function<Task<Expected<void, Error>>()> operation) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
    if (!coordinator) {
        co_return co_await operation();
    }
    std::function<Task<void>()> command = [operation] { return runDockMenuOperation(operation); };
    try {
        co_await coordinator->performConcealedDockMenuOperation(std::move(command));
    } catch (const CancellationError&) {
        co_return unexpected(Error::cancelled());
    } catch (const Error& error) {
        // The operation's own failure, or a mask that could not be shown.
        co_return unexpected(error);
    }
    co_return Expected<void, Error>();
}

void onScreensSettled(AppController& controller, const DisplaySettleResult& result) {
    AppComponents& c = controller.components();
    c.store.displayDirectory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->displayConfigurationDidSettle();
    }
    c.dock.spaceReservation->setNeedsUpdate(false, true);
    const bool firstLaunchWasPending = controller.firstLaunchIsPending();
    controller.completeFirstLaunch();
    if (const std::optional<editor::PalettesEditorPresentation> shown = c.editor.editorWindows->presentation()) {
        c.editor.editorWindows->showEditors(*shown, std::nullopt, std::nullopt, !c.editor.editorWindows->hasEditors());
    }
    // A confirmation pass only stores records of displays that had settled before, unless storing
    // them let the first launch make its palette.
    if (result.outcome != DisplaySettleResult::Outcome::confirmation ||
        (firstLaunchWasPending && !controller.firstLaunchIsPending())) {
        c.displaysSettled.emit();
    }
}

void bindScreenshotAndMinimization(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    // Dock-menu commands run behind the reservation's masks, or directly once it is gone.
    c.running.backgroundStopCoordinator->setDockMenuConcealment(
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(c.dock.spaceReservation)](
            std::function<Task<Expected<void, Error>>()> operation) {
            return concealedDockMenuOperation(reservation, std::move(operation));
        });
    c.updater->onDockIconRequirementChanged = [weak](bool required) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->setDockIconRequirement(DockIconRequirement::updateSession, required);
        }
    };
}

void bindWatcher(const std::weak_ptr<AppController>& weak, AppComponents& c, ScopedConnections& connections) {
    connections += c.paletteWindows.watcher->screensSettled().connect([weak](const DisplaySettleResult& result) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            onScreensSettled(*controller, result);
        }
    });
}

void bindModelRequests(const std::weak_ptr<AppController>& weak, AppComponents& c) {
    CentralModelLink& model = *c.central.model;
    model.onPaletteItemCustomizationRequested = [weak](const PaletteInstanceID& instance,
                                                       const PaletteItemCustomizationRequest& request) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return;
        }
        std::shared_ptr<ItemCustomizationPopoverSession> session =
            makeItemCustomizationPopoverSession(controller, request, instance);
        // The palette's window presents it (and refuses it outside edit mode).
        if (PaletteWindowCoordinator* coordinator = controller->components().paletteWindows.coordinator.get()) {
            if (PaletteWindowController* window = coordinator->controller(instance)) {
                window->presentItemCustomization(request.itemID, request.target, std::move(session),
                                                 request.anchorRect);
                return;
            }
        }
        Loggers::windows.error("Could not show an item-customization popover for missing palette window %{public}s",
                               instance.description());
        // Nothing may keep waiting for a popover that never appeared.
        session->dismiss();
    };
    model.onSquircleJailbreakRequested = [weak](const PaletteInstanceID& instance,
                                                const PaletteItemCustomizationRequest& request,
                                                const SquircleJailbreakCandidate& candidate) {
        const std::shared_ptr<AppController> controller = weak.lock();
        if (!controller) {
            return;
        }
        std::optional<ItemCustomizationTarget> recorded =
            customizationTarget(controller->store(), request.itemID, instance.paletteID);
        spawn(controller->mainExecutor(),
              performSquircleJailbreak(weak, candidate, request, instance, std::move(recorded)));
    };
    const std::weak_ptr<ParavelCoordination> paravel = c.items.paravelCoordination;
    model.onAppActivationHandled = [paravel] {
        if (const std::shared_ptr<ParavelCoordination> coordination = paravel.lock()) {
            coordination->postActivationHandled();
        }
    };
}

} // namespace

ScopedConnections bindControllerCallbacks(const std::shared_ptr<AppController>& controller) {
    const std::weak_ptr<AppController> weak = controller;
    ScopedConnections connections;
    AppComponents& c = controller->components();
    bindScreenshotAndMinimization(weak, c);
    bindWatcher(weak, c, connections);
    bindModelRequests(weak, c);
    return connections;
}

} // namespace zelmar::app
