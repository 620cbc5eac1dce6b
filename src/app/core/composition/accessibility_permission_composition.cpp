/*
 * Builds the flow that asks for Accessibility access. compose() fills one window environment and
 * hands the coordinator a function that, for a given purpose, makes a model, wraps it in a window
 * controller and returns the task of asking, so the coordinator decides when that happens.
 * PermissionDisplayScopeSelection works over a selection made on the same coordinator and mirrors
 * the palettes with waiting requests as pending IDs. Stored functions capture the host, main
 * executor and clock by reference, so these must outlive the coordinator and its windows.
 */
#include "app/core/composition/accessibility_permission_composition.h"

#include "dock/permission/views/zelmar_vek_accessibility_permission_view.h"
#include "dock/permission/window/registered_permission_window_content.h"

#include "platform/sim/apps/sim_application.h"
#include "platform/system/permissions.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/observation/observe.h"

#include <QApplication>
#include <QIcon>

#include <set>

namespace zelmar::app {

namespace {

using Controller = ZelmarVekAccessibilityPermissionWindowController;

Controller::ContentFactory contentFactory(const platform::Host& host, MainExecutor& main,
                                          platform::qt::QtWindowStack* windows) {
    // Read once when the factory is made, so the views it makes agree; 27.0 itself counts, 26.4
    // does not.
    const bool deviceControlPane = host.systemInfo->isAtLeast(27, 0);
    return [&host, &main, windows, deviceControlPane](
               std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model,
               Controller::Events events) -> std::unique_ptr<ZelmarVekAccessibilityPermissionWindowContent> {
        if (windows) {
            const QImage icon = QApplication::windowIcon().pixmap(64, 64).toImage();
            return std::make_unique<ZelmarVekAccessibilityPermissionView>(
                std::move(model), std::move(events), *windows, host.screens.get(), main, deviceControlPane, icon);
        }
        return std::make_unique<RegisteredPermissionWindowContent>(*host.windowRegistry, host.screens.get());
    };
}

// Taken by value, so the coroutine's frame owns the controller even after the caller's temporary
// is gone.
Task<bool> askWithWindow(std::shared_ptr<Controller> controller) {
    co_return co_await Controller::requestPermission(std::move(controller));
}

} // namespace

PermissionDisplayScopeSelection::PermissionDisplayScopeSelection(
    std::shared_ptr<ZelmarVekDisplayScopeSelection> selection, Executor& mainExecutor)
    : selection_(std::move(selection)) {
    // The callback uses `this`. The handle is declared after selection_, so it is destroyed first
    // and selection_ is still there when the observation ends.
    requests_ = observe(
        mainExecutor,
        [this] {
            // Rebuilt whole on each run, so answered requests drop out without bookkeeping: with A
            // and B waiting the set is {A, B}, and once A's request is gone the next run gives
            // {B}.
            std::set<Uuid> waiting;
            for (const auto& [paletteID, request] : selection_->requests()) {
                waiting.insert(paletteID);
            }
            setPendingPaletteIDs(std::move(waiting));
        },
        [] {});
}

void PermissionDisplayScopeSelection::request(RunningApplicationDisplayScope scope, const Uuid& paletteID,
                                              Reader currentScope, Applier apply) {
    (void)selection_->select(scope, paletteID, std::move(currentScope), std::move(apply));
}

std::unique_ptr<AccessibilityPermission> AccessibilityPermission::compose(const platform::Host& host,
                                                                          MainExecutor& main, Clock& clock,
                                                                          platform::qt::QtWindowStack* windows) {
    auto permission = std::make_unique<AccessibilityPermission>();
    // Asked afresh on each call instead of stored, so access granted while a window is up is seen
    // at the next check.
    const auto isTrusted = [&host] {
        return host.accessibility && host.permissions && host.permissions->isAccessibilityTrusted();
    };
    Controller::Environment environment;
    environment.mainExecutor = &main;
    environment.application = host.application.get();
    // The simulated system runs the modal session; Qt's application-modal window blocks the others
    // on its own.
    environment.setModalWindow = [application = dynamic_cast<platform::sim::SimApplication*>(host.application.get())](
                                     std::optional<platform::WindowNumber> window) {
        // The cast gives null for any other application object, and the call then does nothing.
        if (application) {
            application->setModalWindow(window);
        }
    };
    environment.setDockIconRequired = [requirement = permission->dockIconRequirementChanged](bool required) {
        requirement->emit(required);
    };
    environment.makeContent = contentFactory(host, main, windows);
    // The lambda below copies the environment, so its fields must be filled before this point; a
    // later change would not reach the windows.
    permission->coordinator = ZelmarVekAccessibilityPermissionCoordinator::create(
        main, isTrusted,
        [&host, &main, &clock, isTrusted, environment](ZelmarVekAccessibilityPermissionPurpose purpose,
                                                       std::function<void()> onProceed) {
            ZelmarVekAccessibilityPermissionModel::Environment model;
            model.mainExecutor = &main;
            model.isTrusted = isTrusted;
            model.openSettings = [permissions = host.permissions]() -> Expected<void, Error> {
                if (permissions && permissions->openPane(platform::PrivacyPane::accessibility)) {
                    return {};
                }
                // The same error stands for a host without a permissions service and for a pane
                // that did not open.
                return unexpected(Error::cocoa(CocoaError::featureUnsupported));
            };
            model.onProceed = std::move(onProceed);
            // The duration becomes a deadline on the continuous clock: a 2 s sleep asked for at
            // 100 s ends at 102 s.
            model.sleep = [&clock](Duration duration) { return sleepUntil(clock, clock.continuousNow() + duration); };
            return askWithWindow(Controller::create(
                ZelmarVekAccessibilityPermissionModel::create(std::move(purpose), std::move(model)), environment));
        });
    return permission;
}

std::unique_ptr<PermissionDisplayScopeSelection>
AccessibilityPermission::makeDisplayScopeSelection(MainExecutor& main) const {
    return std::make_unique<PermissionDisplayScopeSelection>(ZelmarVekDisplayScopeSelection::create(coordinator, main),
                                                             main);
}

} // namespace zelmar::app
