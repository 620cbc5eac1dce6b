/*
 * Answers clicks that act at once on a cell: a Handoff item, a minimized window, a pinned
 * application that is running, or a running application, tried in that order by
 * `handleImmediateItemClick`, which returns false when none of them took the click. The paths
 * carried out here first tell the model that an activation was handled, and only then restore
 * windows or start an action. Palettes and the access to minimized windows are looked up for each
 * call, and either may be missing.
 */
#include "central/actions/immediate_item_clicks.h"

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "running/launch/application_launch_feedback.h"
#include "running/monitor/running_application_monitor.h"

namespace zelmar::item_clicks {

namespace {

void notifyActivationHandled(const ZelmarModel& model) {
    model.noteAppActivationHandled();
}

// The descriptor a pinned application's running process stands in for.
RunningApplicationDescriptor pinnedApplicationDescriptor(const platform::RunningApplication& application,
                                                         const ResolvedItem& item) {
    RunningApplicationDescriptor descriptor;
    descriptor.id.bundleIdentifier = item.applicationBundleIdentifier;
    descriptor.id.processIdentifier = application.processIdentifier;
    descriptor.localizedName = application.localizedName.value_or(item.displayName);
    if (application.bundlePath) {
        descriptor.bundleURL = Url::fileURL(application.bundlePath->string(), DirectoryHint::isDirectory);
    }
    descriptor.applicationCustomizationIdentifier =
        ApplicationCustomizationIdentifier::normalizedBundleIdentifier(item.applicationBundleIdentifier.optional());
    // An identifier of 0 or below counts as no live process: 501 gives true, -1 gives false.
    // `showAllWindows` and `unminimizeAllApplicationWindows` do nothing for a descriptor without
    // one.
    descriptor.hasLiveProcess = application.processIdentifier > 0;
    return descriptor;
}

bool restoreMinimizedWindow(ZelmarModel& model, const ZelmarVekMinimizedWindowDescriptor& clicked,
                            const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                            std::uint64_t modifierFlags) {
    const std::shared_ptr<PaletteModel> paletteModel = model.paletteModel(paletteID, displayRecordID);
    if (!paletteModel) {
        Loggers::items.error("Cannot restore minimized window %{public}u because palette %{public}s on display "
                             "%{public}s is unavailable",
                             clicked.id.windowID, paletteID.uuidString(),
                             displayRecordID ? displayRecordID->uuidString() : std::string("unspecified"));
        // The click is consumed even so, but the model is not told of an activation, because
        // nothing comes forward.
        return true;
    }
    std::vector<ZelmarVekMinimizedWindowID> windows =
        minimizedWindowsToRestore(paletteModel->presentationItems(), clicked, modifierFlags);
    notifyActivationHandled(model);
    if (const std::shared_ptr<MinimizedWindowsAccess> minimized = model.minimizedWindows()) {
        // The clicked window is named apart from the list, which need not begin with it when
        // Option gathers several.
        minimized->restoreMinimizedWindows(std::move(windows), clicked.id,
                                           PaletteInstanceID{paletteModel->id(), paletteModel->displayRecordID()});
    }
    return true;
}

} // namespace

std::vector<ZelmarVekMinimizedWindowID> minimizedWindowsToRestore(const std::vector<PalettePresentationItem>& cells,
                                                                  const ZelmarVekMinimizedWindowDescriptor& clicked,
                                                                  std::uint64_t modifierFlags) {
    // Command matters only together with Option. With cells A1 and A2 of one process and B1 of
    // another, all minimized, a click on A1 gives A1 alone without Option, A1 and A2 with Option,
    // and all three with Option and Command. Command alone still gives A1.
    if ((modifierFlags & modifier_flags::option) == 0) {
        return {clicked.id};
    }
    const bool everyApplication = (modifierFlags & modifier_flags::command) != 0;
    std::vector<ZelmarVekMinimizedWindowID> windows;
    for (const PalettePresentationItem& cell : cells) {
        const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value());
        // Cells whose window is not minimized are passed over, so with Option the result can be
        // empty or lack the clicked window.
        if (window == nullptr || !window->descriptor.isMinimized) {
            continue;
        }
        const ZelmarVekMinimizedWindowID& id = window->descriptor.id;
        // A window of an earlier process of the same application has another launch date.
        if (everyApplication || (id.processIdentifier == clicked.id.processIdentifier &&
                                 id.processLaunchDate == clicked.id.processLaunchDate)) {
            windows.push_back(id);
        }
    }
    return windows;
}

bool handleImmediateItemClick(ZelmarModel& model, const PalettePresentationItem& cell, const Uuid& paletteID,
                              const std::optional<Uuid>& displayRecordID, std::uint64_t modifierFlags) {
    if (cell.isHandoff()) {
        notifyActivationHandled(model);
        // What opening reports is the Dock mirror's own business.
        model.dockBadgeMonitor().openHandoffItem();
        return true;
    }
    if (const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value())) {
        return restoreMinimizedWindow(model, window->descriptor, paletteID, displayRecordID, modifierFlags);
    }
    // A model looked up without a display answers the palette's first display, so the instance
    // names the one the click came from whenever it is known.
    std::optional<Uuid> display = displayRecordID;
    if (!display) {
        if (const std::shared_ptr<PaletteModel> first = model.paletteModel(paletteID)) {
            display = first->displayRecordID();
        }
    }
    // When no palette model was found there is no display to take, and a default `Uuid` fills the
    // place; the handlers below look the palette up again and deal with finding none.
    const PaletteInstanceID instance{paletteID, display.value_or(Uuid())};
    // The pinned handler declines by returning false before it has notified or started anything,
    // so the running application handler can still take the cell. Keep each refusal in it ahead of
    // its first side effect.
    if (handlePinnedApplicationClick(model, cell, instance)) {
        return true;
    }
    return model.handleRunningApplicationClick(cell, instance, modifierFlags);
}

std::optional<TaskHandle<void>> showAllWindows(ZelmarModel& model, const RunningApplicationDescriptor& descriptor,
                                               const PaletteInstanceID& instance) {
    if (!descriptor.hasLiveProcess) {
        return std::nullopt;
    }
    notifyActivationHandled(model);
    std::optional<TaskHandle<void>> restoring;
    if (const std::shared_ptr<MinimizedWindowsAccess> minimized = model.minimizedWindows()) {
        restoring = minimized->restoreAllApplicationWindows(descriptor, instance);
    }
    // The restoration's handle is passed on and not awaited here, which lets the native step wait
    // for it. Without access to minimized windows it is empty, and there is nothing to wait for.
    return model.restoreApplicationWindowsNatively(descriptor, std::move(restoring));
}

void unminimizeAllApplicationWindows(ZelmarModel& model, const RunningApplicationDescriptor& descriptor,
                                     const PaletteInstanceID& instance) {
    if (!descriptor.hasLiveProcess) {
        return;
    }
    notifyActivationHandled(model);
    std::vector<ZelmarVekMinimizedWindowID> windows;
    // A missing palette leaves the list empty and skips only the first restoration; the steps
    // after it still run.
    if (const std::shared_ptr<PaletteModel> palette =
            model.paletteModel(instance.paletteID, instance.displayRecordID)) {
        for (const PalettePresentationItem& cell : palette->presentationItems()) {
            const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value());
            if (window && window->descriptor.isMinimized &&
                window->descriptor.id.processIdentifier == descriptor.id.processIdentifier) {
                windows.push_back(window->descriptor.id);
            }
        }
    }
    const std::shared_ptr<MinimizedWindowsAccess> minimized = model.minimizedWindows();
    if (!windows.empty() && minimized) {
        // Copied out ahead of the move: arguments are evaluated in no fixed order, so reading
        // `windows.front()` within the call could meet a vector that has already been moved from.
        const ZelmarVekMinimizedWindowID first = windows.front();
        minimized->restoreMinimizedWindows(std::move(windows), first, instance);
    }
    // The windows the application keeps minimized itself come back once those held in palettes have.
    std::optional<TaskHandle<void>> restoring;
    if (minimized) {
        restoring = minimized->restoreAllApplicationWindows(descriptor, instance);
    }
    (void)model.restoreApplicationWindowsNatively(descriptor, std::move(restoring));
}

bool handlePinnedApplicationClick(ZelmarModel& model, const PalettePresentationItem& cell,
                                  const PaletteInstanceID& instance) {
    const auto* file = std::get_if<PalettePresentationItem::File>(&cell.content.value());
    if (file == nullptr || file->resolved.item->kind != PaletteItemKind::app) {
        return false;
    }
    const std::shared_ptr<PaletteModel> paletteModel = model.paletteModel(instance.paletteID, instance.displayRecordID);
    // This path serves only palettes that leave running applications out; for the others the click
    // is declined and stays with the caller's next step.
    if (!paletteModel || paletteModel->configuration().includesRunningApplications) {
        return false;
    }
    const std::optional<std::string>& bundleIdentifier = file->resolved.applicationBundleIdentifier;
    if (!bundleIdentifier) {
        return false;
    }
    const platform::RunningApplicationRef application =
        model.runningApplicationMonitor().runningApplicationWithBundleIdentifier(*bundleIdentifier);
    if (!application) {
        return false;
    }
    const RunningApplicationDescriptor descriptor = pinnedApplicationDescriptor(*application, file->resolved);
    std::function<void()> finderCompletion;
    // Compared in lower case, so `com.apple.Finder` matches as well. The bracket is told true
    // because showing all windows brings the Finder forward.
    if (lowercased(*bundleIdentifier) == "com.apple.finder") {
        if (model.beginFinderItemAction) {
            if (std::optional<std::function<void()>> completion = model.beginFinderItemAction(true)) {
                finderCompletion = std::move(*completion);
            }
        }
    }
    notifyActivationHandled(model);
    RunningApplicationActions& actions = model.runningApplicationActions();
    // The completion is handed over together with the action's handle, so that the Finder's
    // bracket is tied to the end of the action and not to the end of this function. It is empty
    // for other applications.
    actions.finishAfter(
        actions.performRunningApplicationAction(RunningApplicationClickAction::showAllWindows, application, descriptor),
        std::move(finderCompletion));
    return true;
}

bool isApplicationLaunching(const ZelmarModel& model, const PalettePresentationItem& cell) {
    const ApplicationLaunchFeedback* feedback = model.applicationLaunchFeedback();
    const ResolvedItem* item = cell.resolvedItem();
    const std::optional<Url> url = item != nullptr && item->item->kind == PaletteItemKind::app
                                       ? std::optional<Url>(item->url)
                                       : cell.applicationURL();
    const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value());
    const bool fallback = running != nullptr && running->application->isLaunching;
    // Feedback has the last word when there is any, and gets the cell's own launching flag as a
    // fallback. Without feedback that flag decides alone, so a cell that is no running application
    // gives false.
    return feedback != nullptr ? feedback->isLaunchingApplication(url, fallback) : fallback;
}

} // namespace zelmar::item_clicks
