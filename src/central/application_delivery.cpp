/*
 * Hands the palette models their running applications, saved descriptions, exclusions, Handoff
 * activity and process filter, and tunes the monitors that supply them to what the palettes ask
 * for. A full pass declares its demands first, reads one copy of the application list, lets the
 * store and the palette ownerships take it in, then recomputes the models whose inputs changed.
 * When the store reports new claim evidence, the pass hands over to a synchronization and ends
 * early. A shorter path gives the same inputs to chosen models without recomputing them. The
 * display scopes kept between passes serve to notice a changed scope.
 */
#include "central/application_delivery.h"

#include <algorithm>

#include "central/central_monitors.h"
#include "central/palette_states.h"
#include "foundation/geometry.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "model/applications/application_grouping_identifier.h"
#include "palette_model/palette_model.h"
#include "running/launch/application_launch_feedback.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

using Models = std::vector<std::shared_ptr<PaletteModel>>;
using SavedApplications = std::map<std::string, SavedApplicationDescriptor>;

bool hasPinnedApplication(const PaletteConfiguration& configuration) {
    return std::any_of(configuration.items.begin(), configuration.items.end(),
                       [](const PaletteItem& item) { return item.kind == PaletteItemKind::app; });
}

bool isAttached(const std::vector<DisplayDirectory::AttachedDisplay>& displays, const Uuid& recordID) {
    return std::any_of(displays.begin(), displays.end(),
                       [&](const DisplayDirectory::AttachedDisplay& display) { return display.id() == recordID; });
}

// A palette that includes running applications or pins one counts even while its display is
// detached; one that merely shows minimized windows counts on an attached display alone. If
// neither holds, a palette that reserves space on an attached display is still reason enough to
// monitor.
bool needsRunningApplications(const ApplicationDeliveryContext& context) {
    const auto& models = context.paletteModels;
    if (std::any_of(models.begin(), models.end(), [](const auto& model) {
            return model->configuration().includesRunningApplications || hasPinnedApplication(model->configuration());
        })) {
        return true;
    }
    const auto& attached = context.displayDirectory.attachedDisplays();
    if (std::any_of(models.begin(), models.end(), [&](const auto& model) {
            return model->configuration().showsMinimizedWindows && isAttached(attached, model->displayRecordID());
        })) {
        return true;
    }
    return context.hasSpaceReservingPaletteOnAttachedDisplay();
}

// The bundle identifier a claim key stands for: a custom key's saved application, else the key.
std::optional<std::string> claimedBundleIdentifier(const std::string& key, const PaletteConfiguration& configuration) {
    if (!ApplicationGroupingIdentifier::fromClaimKey(key).isCustom()) {
        return key;
    }
    // A custom key without a saved application gives no identifier, so its position claims nothing
    // in the map built below.
    const std::optional<SavedApplicationDescriptor> saved = configuration.savedApplicationDescriptor(key);
    return saved ? std::optional(saved->bundleIdentifier) : std::nullopt;
}

// Builds the map in two steps: bundle identifiers claimed by saved positions are looked up in the
// monitor, then resolved items write their own descriptions over them. The set in between means
// that an application claimed by three palettes is looked up once.
SavedApplications savedApplications(const Models& models, RunningApplicationMonitoring& monitor) {
    std::set<std::string> claimed;
    for (const auto& model : models) {
        for (const auto& [key, position] : model->configuration().runningApplicationPositions) {
            if (std::optional<std::string> identifier = claimedBundleIdentifier(key, model->configuration())) {
                claimed.insert(std::move(*identifier));
            }
        }
    }
    SavedApplications saved;
    for (const std::string& identifier : claimed) {
        saved.emplace(identifier, monitor.savedApplication(identifier));
    }
    // Pinned applications describe themselves; later palettes and items win.
    for (const auto& model : models) {
        for (const ResolvedItem& resolved : model->resolvedItems()) {
            if (!resolved.applicationBundleIdentifier) {
                continue;
            }
            const bool isVolume = resolved.item->kind == PaletteItemKind::volume && resolved.item->volume;
            // insert_or_assign is what lets a pinned item replace the monitor's description and a
            // later palette replace an earlier one; emplace would keep the first.
            saved.insert_or_assign(*resolved.applicationBundleIdentifier,
                                   SavedApplicationDescriptor{
                                       *resolved.applicationBundleIdentifier,
                                       isVolume ? resolved.item->volume->name : resolved.displayName, resolved.url});
        }
    }
    return saved;
}

// No value means no filter, while an empty set lets no process through, so the two must not be
// mixed up. A missing snapshot, or one without this display, gives no value, and the palette then
// shows applications unfiltered until window data arrives.
std::optional<std::set<std::int32_t>> processFilter(const PaletteModel& model,
                                                    const RunningApplicationWindowMonitoring* windowMonitor) {
    const RunningApplicationDisplayScope scope = model.configuration().runningApplicationDisplayScope;
    if (scope == RunningApplicationDisplayScope::all || windowMonitor == nullptr || !windowMonitor->snapshot()) {
        return std::nullopt;
    }
    const auto& visibility = windowMonitor->snapshot()->processVisibilityByDisplayRecordID;
    const auto entry = visibility.find(model.displayRecordID());
    if (entry == visibility.end()) {
        return std::nullopt;
    }
    std::set<std::int32_t> processes;
    for (const auto& [process, visible] : entry->second) {
        // With process 10 visible and process 20 listed but not visible, onThisDisplay gives {10,
        // 20} and the narrower scope gives {10}.
        if (scope == RunningApplicationDisplayScope::onThisDisplay || visible) {
            processes.insert(process);
        }
    }
    return processes;
}

void updateWindowPolling(const ApplicationDeliveryContext& context,
                         const std::vector<RunningApplicationDescriptor>& applications, bool scopeChanged) {
    if (context.windowMonitor == nullptr) {
        return;
    }
    const auto& models = context.paletteModels;
    // A narrow scope on a palette without running applications does not count, since it would
    // filter nothing there. One palette that meets both conditions is enough to keep polling on
    // for the whole table.
    const bool needsPolling = std::any_of(models.begin(), models.end(), [](const auto& model) {
        return model->configuration().includesRunningApplications &&
               model->configuration().runningApplicationDisplayScope != RunningApplicationDisplayScope::all;
    });
    if (needsPolling) {
        RunningApplicationWindowPollingConfiguration configuration;
        configuration.displays = ApplicationDelivery::windowDisplays(context.displayDirectory.attachedDisplays());
        configuration.processIdentifiers =
            RunningApplicationWindowPollingConfiguration::monitoredProcessIdentifiers(applications);
        configuration.interval = context.store.global().runningApplicationWindowPollingInterval;
        context.windowMonitor->updatePolling(std::move(configuration));
    } else {
        context.windowMonitor->updatePolling(std::nullopt);
    }
    // Comes after the configuration is handed over, so the request meets the new displays,
    // processes and interval. A palette whose scope was just changed then need not wait out a full
    // polling interval.
    if (scopeChanged) {
        context.windowMonitor->requestRefresh();
    }
}

bool wantsHandoffActivities(const Models& models) {
    return std::any_of(models.begin(), models.end(),
                       [](const auto& model) { return model->configuration().showsHandoffActivities; });
}

std::set<std::string> excludedBundleIdentifiers(const GlobalSettings& global) {
    // As a set, the exclusions compare equal whatever the order or repetition in the settings, so
    // reordering that list does not make the models recompute.
    std::set<std::string> exclusions(global.excludedRunningApplicationBundleIdentifiers.begin(),
                                     global.excludedRunningApplicationBundleIdentifiers.end());
    exclusions.erase("");
    return exclusions;
}

// What one pass gives every model.
struct PassInputs {
    // These are references to the caller's locals, so the struct must not outlive the pass that
    // filled it.
    const std::vector<RunningApplicationDescriptor>& applications;
    const SavedApplications& saved;
    const std::set<std::string>& exclusions;
    const std::optional<HandoffActivityDescriptor>& handoff;
};

// Gives the model the pass's inputs; false when it had them all already.
bool giveInputs(PaletteModel& model, const PassInputs& inputs,
                const RunningApplicationWindowMonitoring* windowMonitor) {
    std::optional<std::set<std::int32_t>> filter = processFilter(model, windowMonitor);
    // A palette that does not show Handoff gets no value, so a change of activity does not make it
    // recompute.
    std::optional<HandoffActivityDescriptor> modelHandoff =
        model.configuration().showsHandoffActivities ? inputs.handoff : std::nullopt;
    // Compares the same five inputs that are set below. An input added to the setters but not here
    // would go undelivered whenever it alone changed.
    if (model.availableRunningApplications() == inputs.applications && model.savedApplications() == inputs.saved &&
        model.globallyExcludedRunningApplicationBundleIdentifiers() == inputs.exclusions &&
        model.displayFilteredRunningApplicationProcessIdentifiers() == filter &&
        model.availableHandoffActivity() == modelHandoff) {
        return false;
    }
    model.setAvailableRunningApplications(inputs.applications);
    model.setAvailableHandoffActivity(std::move(modelHandoff));
    model.setDisplayFilteredRunningApplicationProcessIdentifiers(std::move(filter));
    model.setSavedApplications(inputs.saved);
    model.setGloballyExcludedRunningApplicationBundleIdentifiers(inputs.exclusions);
    return true;
}

} // namespace

void ApplicationDelivery::giveCurrentInputs(const ApplicationDeliveryContext& context, const Models& models) {
    if (models.empty()) {
        return;
    }
    // Monitoring that the pass would start runs already, so the first layout has its applications.
    updateMonitoring(context);
    RunningApplicationMonitoring& monitor = context.runningApplicationMonitor;
    const std::vector<RunningApplicationDescriptor> applications = monitor.applications();
    // Saved applications and the Handoff activity are worked out from the whole palette table, not
    // from `models`, as a full pass does. With a narrower base the next pass would find different
    // values and lay the cells out again.
    const SavedApplications saved = savedApplications(context.paletteModels, monitor);
    const std::set<std::string> exclusions = excludedBundleIdentifiers(context.store.global());
    const std::optional<HandoffActivityDescriptor> handoff =
        wantsHandoffActivities(context.paletteModels) ? context.dockBadgeMonitor.handoffActivity() : std::nullopt;
    const PassInputs inputs{applications, saved, exclusions, handoff};
    for (const auto& model : models) {
        // Cells laid out with applications the palette's ownership has not seen would not be the
        // ones the pass lays out after telling it; the pass tells it the same.
        const auto ownership = context.ownershipByPalette.find(model->id());
        if (ownership == context.ownershipByPalette.end()) {
            continue;
        }
        // Two models of one palette on two displays share an ownership, so the comparison spares
        // the second an update with the same list.
        if (ownership->second->runningApplications() != applications) {
            ownership->second->updateRunningApplications(applications);
        }
        giveInputs(*model, inputs, context.windowMonitor);
    }
}

void ApplicationDelivery::updateMonitoring(const ApplicationDeliveryContext& context) {
    RunningApplicationMonitoring& monitor = context.runningApplicationMonitor;
    // The preference goes first, so that monitoring started by the next call already begins with
    // the chosen setting.
    monitor.setPrefersPrivateLaunchServicesApplicationMonitoring(
        context.store.global().usePrivateLaunchServicesApplicationMonitoring);
    monitor.setMonitoringNeeded(RunningApplicationMonitoringUser::paletteDelivery, needsRunningApplications(context));
}

std::vector<RunningApplicationWindowDisplay>
ApplicationDelivery::windowDisplays(const std::vector<DisplayDirectory::AttachedDisplay>& displays) {
    // The window list's origin is the top left of the primary display, whose frame starts at 0,0;
    // the first display in directory order need not be that one.
    const auto primary = std::find_if(displays.begin(), displays.end(), [](const auto& display) {
        return display.snapshot.frame.origin.x == 0 && display.snapshot.frame.origin.y == 0;
    });
    // AppKit measures y upwards from the primary display's bottom edge and the window list
    // downwards from its top edge, so the conversion needs the primary's height for the other
    // displays too. Without a display at 0,0 the first one's height stands in; with no displays
    // the 0 goes unused, as the loop does not run.
    const double primaryHeight = primary != displays.end() ? primary->snapshot.frame.size.height
                                 : displays.empty()        ? 0
                                                           : displays.front().snapshot.frame.size.height;
    std::vector<RunningApplicationWindowDisplay> result;
    result.reserve(displays.size());
    for (const auto& display : displays) {
        const Rect& frame = display.snapshot.frame;
        const Rect& visible = display.snapshot.visibleFrame;
        // The last value is the strip above the visible frame, less 1 and not below 0: a frame
        // ending at 1080 with a visible frame ending at 1055 gives 24, and equal edges give 0
        // instead of -1.
        result.push_back({display.id(), windowServerRectFromAppKit(frame, primaryHeight),
                          std::max(0.0, frame.maxY() - visible.maxY() - 1)});
    }
    return result;
}

void ApplicationDelivery::deliver(const ApplicationDeliveryContext& context, bool animated,
                                  bool refreshingApplicationIconSources) {
    static constexpr Signposter signposter(Loggers::app);
    SignpostInterval interval(signposter, "Application palette delivery");
    const Models& models = context.paletteModels;
    const GlobalSettings& global = context.store.global();

    // Keyed by palette and display record together, because one palette can appear on several
    // displays. The map stays local until the pass is sure to go on.
    std::map<PaletteInstanceID, RunningApplicationDisplayScope> scopes;
    for (const auto& model : models) {
        scopes.emplace(PaletteInstanceID{model->id(), model->displayRecordID()},
                       model->configuration().runningApplicationDisplayScope);
    }
    bool scopeChanged = false;
    // On the first pass nothing counts as changed, and later a palette instance missing from the
    // previous map is new rather than changed. Going from all to onThisDisplay on a known instance
    // sets the flag.
    if (displayScopes_) {
        for (const auto& [instance, scope] : scopes) {
            const auto previous = displayScopes_->find(instance);
            scopeChanged = scopeChanged || (previous != displayScopes_->end() && previous->second != scope);
        }
    }

    RunningApplicationMonitoring& monitor = context.runningApplicationMonitor;
    // Must come before the list is read below, so that the list comes from monitoring set up for
    // the present palettes.
    updateMonitoring(context);

    const bool wantsBadges = std::any_of(models.begin(), models.end(), [](const auto& model) {
        return model->configuration().showsRunningApplicationNotificationBadges;
    });
    const bool wantsHandoff = wantsHandoffActivities(models);
    context.dockBadgeMonitor.setReconciliationInterval(static_cast<double>(global.dockPollingIntervalSeconds));
    // Badges and Handoff share this monitor, so both demands go in one value; when no palette
    // wants either, both are false.
    context.dockBadgeMonitor.setDemand({wantsBadges, wantsHandoff});

    const std::set<std::string> exclusions = excludedBundleIdentifiers(global);

    // A copy: starting or stopping a monitor, or a synchronization, may replace the list.
    const std::vector<RunningApplicationDescriptor> applications = monitor.applications();
    // The synchronization takes over from here, and this pass gives the models nothing.
    // displayScopes_ has not been replaced yet, so this pass does not use up a scope change it
    // noticed but did not act on.
    if (context.store.updateRunningApplicationClaimEvidence(applications)) {
        context.synchronize(animated, refreshingApplicationIconSources);
        return;
    }
    displayScopes_ = std::move(scopes);
    // The ownerships get the list before the models recompute, so that cells are laid out against
    // claims that know the same applications.
    for (const auto& [paletteID, ownership] : context.ownershipByPalette) {
        ownership->updateRunningApplications(applications);
    }

    const std::optional<HandoffActivityDescriptor> handoff =
        wantsHandoff ? context.dockBadgeMonitor.handoffActivity() : std::nullopt;
    // Asked on refreshing passes too, although their result is widened below, so that iconSources_
    // still sees the current list and activity.
    std::set<std::string> iconSources = iconSources_.applicationIconSourceChanges(applications, handoff);
    if (context.applicationCustomizationIdentities != nullptr) {
        context.applicationCustomizationIdentities->updateRunningApplications(applications);
    }
    updateWindowPolling(context, applications, scopeChanged);

    SavedApplications saved = savedApplications(models, monitor);
    // A refresh names the sources known to this pass whether they changed or not: saved, running
    // and Handoff applications. Being a set, it holds an application that is both saved and
    // running once.
    if (refreshingApplicationIconSources) {
        for (const auto& [identifier, descriptor] : saved) {
            iconSources.insert(identifier);
        }
        for (const RunningApplicationDescriptor& application : applications) {
            if (application.id.bundleIdentifier) {
                iconSources.insert(*application.id.bundleIdentifier);
            }
        }
        if (handoff && handoff->applicationBundleIdentifier) {
            iconSources.insert(*handoff->applicationBundleIdentifier);
        }
    }
    iconSources.erase("");
    // The callback goes out before the models recompute, so cells laid out below come after the
    // icon change and not before it.
    if (!iconSources.empty() && context.onApplicationIconSourcesChanged) {
        context.onApplicationIconSourcesChanged(iconSources);
    }

    // Copied: recomputing a model's cells may write the store, which must not move the table under us.
    const Models table = models;
    const PassInputs inputs{applications, saved, exclusions, handoff};
    for (const auto& model : table) {
        // A model that had these inputs already keeps its cells, so a repeated delivery with
        // nothing new causes no layout work.
        if (giveInputs(*model, inputs, context.windowMonitor)) {
            model->recomputePresentation({.animated = animated});
        }
    }

    // Told last, once the models have their new cells, and also when none of them changed.
    if (context.applicationLaunchFeedback != nullptr) {
        context.applicationLaunchFeedback->updateRunningApplications(applications);
    }
}

} // namespace zelmar
