// How events reach the running-application monitor: the workspace's list, its application
// messages, volume notices, registry changes and per-application observations. Each one drops the
// caches it makes doubtful and asks for one coalesced refresh; attention changes are applied at once.

#include "running/monitor/running_application_monitor.h"

#include <unordered_set>

namespace zelmar {

void RunningApplicationMonitor::startObservingWorkspace() {
    const std::weak_ptr<RunningApplicationMonitor> weak = weak_from_this();
    // One signal carries the mount, unmount and rename notices alike.
    volumeNotifications_.add(volumes_.notices().connect([weak](const platform::VolumeNotice&) {
        if (const auto monitor = weak.lock()) {
            monitor->handleVolumeNotice();
        }
    }));
    runningApplicationsObservation_ =
        workspace_.runningApplicationsChanged().connect([weak, executor = &mainExecutor_] {
            executor->post([weak] {
                const auto monitor = weak.lock();
                if (monitor && monitor->isMonitoring_.get()) {
                    monitor->savedApplications_.clear();
                    monitor->scheduleRefresh();
                }
            });
        });
    const auto refreshAfterMessage = [weak] {
        if (const auto monitor = weak.lock()) {
            monitor->savedApplications_.clear();
            monitor->scheduleRefresh();
        }
    };
    platform::ApplicationMessages& messages = workspace_.applicationMessages();
    applicationMessageObservers_.add(messages.willLaunch.connect(refreshAfterMessage));
    applicationMessageObservers_.add(
        messages.didLaunch.connect([weak](const platform::RunningApplicationRef& application) {
            if (const auto monitor = weak.lock()) {
                monitor->savedApplications_.clear();
                monitor->handleApplicationDidLaunch(application);
            }
        }));
    applicationMessageObservers_.add(messages.didTerminate.connect(
        [refreshAfterMessage](const platform::RunningApplicationRef&) { refreshAfterMessage(); }));
}

void RunningApplicationMonitor::handleVolumeNotice() {
    if (!isMonitoring_.get()) {
        return;
    }
    // Bundles, their names and their identities may have moved with the volume.
    savedApplications_.clear();
    applicationMetadata_.clear();
    identities_.forgetAllIdentities();
    scheduleRefresh();
}

void RunningApplicationMonitor::handleApplicationDidLaunch(const platform::RunningApplicationRef& application) {
    if (!isMonitoring_.get() || !application) {
        return;
    }
    applicationMetadata_.erase(objectIdentity(application));
    if (!application->isTerminated && application->isFinishedLaunching) {
        launchTracking_.finishLaunchesOfApplication(application);
    }
    scheduleRefresh();
}

void RunningApplicationMonitor::handleLaunchServicesChange(RunningApplicationSerialNumber serialNumber,
                                                           std::optional<bool> wantsAttention) {
    if (!isMonitoring_.get()) {
        return;
    }
    if (!wantsAttention) {
        savedApplications_.clear();
        scheduleRefresh();
        return;
    }
    if (pairings_.terminatedApplicationSerialNumbers.contains(serialNumber)) {
        return;
    }
    attentionEventRevisions_[serialNumber] = ++attentionEventRevision_;
    updateAttention(serialNumber, *wantsAttention);
    const RunningApplicationAttentionState& state = attentionBySerialNumber_[serialNumber];
    const std::vector<RunningApplicationDescriptor>& published = applications_.get();
    for (std::size_t index = 0; index < published.size(); ++index) {
        if (published[index].id.applicationSerialNumber == serialNumber) {
            if (published[index].attention != state) {
                applications_.modify(
                    [&](std::vector<RunningApplicationDescriptor>& list) { list[index].attention = state; });
            }
            return;
        }
    }
    scheduleRefresh();
}

void RunningApplicationMonitor::updateAttention(RunningApplicationSerialNumber serialNumber, bool wantsAttention) {
    RunningApplicationAttentionState& state = attentionBySerialNumber_[serialNumber];
    if (wantsAttention && !state.isRequested) {
        state.requestID = Uuid::random();
    }
    // A request identifier stays when the request ends, so the end can be matched with its start.
    state.isRequested = wantsAttention;
}

void RunningApplicationMonitor::handleApplicationChange(const platform::RunningApplicationRef& application,
                                                        ApplicationChange change) {
    switch (change) {
    case ApplicationChange::eligibility:
        scheduleRefresh();
        break;
    case ApplicationChange::processIdentifier:
        applicationMetadata_.erase(objectIdentity(application));
        scheduleRefresh();
        break;
    case ApplicationChange::finishedLaunching:
        handleApplicationDidLaunch(application);
        break;
    }
}

void RunningApplicationMonitor::postApplicationChange(
    const std::weak_ptr<RunningApplicationMonitor>& monitor, Executor& executor,
    const std::weak_ptr<const platform::RunningApplication>& application, ApplicationChange change) {
    // Observations may report on any thread; the monitor is touched on the main executor only.
    executor.post([monitor, weakApplication = application, change] {
        const auto strongMonitor = monitor.lock();
        const auto strongApplication = weakApplication.lock();
        if (strongMonitor && strongApplication) {
            strongMonitor->handleApplicationChange(strongApplication, change);
        }
    });
}

void RunningApplicationMonitor::synchronizeApplicationObservations(
    const std::vector<platform::RunningApplicationRef>& applications) {
    std::unordered_set<ApplicationObjectIdentity> present;
    std::unordered_map<Uuid, platform::RunningApplicationRef> current;
    std::vector<Uuid> order;
    for (const platform::RunningApplicationRef& application : applications) {
        present.insert(objectIdentity(application));
        if (application->isTerminated) {
            continue;
        }
        const Uuid identifier = applicationIdentities_.identifierForApplication(application);
        // Two records of one process share an identifier; the later one stands for it.
        if (current.insert_or_assign(identifier, application).second) {
            order.push_back(identifier);
        }
    }
    std::erase_if(applicationMetadata_, [&](const auto& entry) { return !present.contains(entry.first); });
    for (auto record = applicationObservations_.begin(); record != applicationObservations_.end();) {
        if (current.contains(record->first)) {
            ++record;
            continue;
        }
        if (record->second.observation) {
            record->second.observation->cancel();
        }
        if (const auto& identity = record->second.lastIdentity) {
            identities_.forgetIdentity(*identity);
            ordinals_.launchOrdinals.erase(*identity);
        }
        record = applicationObservations_.erase(record);
    }
    for (const Uuid& identifier : order) {
        const platform::RunningApplicationRef& application = current.at(identifier);
        const auto existing = applicationObservations_.find(identifier);
        if (existing == applicationObservations_.end()) {
            observeWorkspaceApplication(identifier, application, nullptr);
        } else if (existing->second.application != application) {
            observeWorkspaceApplication(identifier, application, &existing->second);
        }
    }
    applicationIdentities_.retainApplications(present);
}

void RunningApplicationMonitor::observeWorkspaceApplication(const Uuid& identifier,
                                                            const platform::RunningApplicationRef& application,
                                                            const ApplicationObservations* previous) {
    ApplicationObservations record;
    record.application = application;
    record.identifier = identifier;
    if (previous) {
        if (previous->observation) {
            previous->observation->cancel();
        }
        record.launchOrdinal = previous->launchOrdinal;
        record.lastIdentity = previous->lastIdentity;
    }
    record.observation = hooks_.observeApplication(
        application,
        [weak = weak_from_this(), executor = &mainExecutor_,
         weakApplication = std::weak_ptr<const platform::RunningApplication>(application)](ApplicationChange change) {
            postApplicationChange(weak, *executor, weakApplication, change);
        });
    applicationObservations_.insert_or_assign(identifier, std::move(record));
}

} // namespace zelmar
