/*
 * Keeps the descriptors in an observed value that set replaces as a whole, with no live process
 * behind them. Refreshes and invalidations are counted and change nothing, and starting, stopping
 * or choosing a source has no effect, so the list changes when the caller sets it.
 */
#pragma once

// ListedApplications: running applications as a list the caller replaces, for feeding the central
// model descriptors no simulated process produces (background instances, launches without a live
// process yet).

#include <string>
#include <vector>

#include "foundation/observation/observed.h"
#include "running/monitor/running_application_monitor.h"

namespace zelmar::test_support {

class ListedApplications final : public RunningApplicationMonitoring {
public:
    const std::vector<RunningApplicationDescriptor>& applications() const override { return applications_.get(); }
    // This list stays empty whatever set is given, since descriptors do not create application
    // objects.
    const std::vector<platform::RunningApplicationRef>& unfilteredApplicationObjects() const override {
        return objects_;
    }
    void setMonitoringNeeded(RunningApplicationMonitoringUser, bool) override {}
    void startMonitoring() override {}
    void stopMonitoring() override {}
    void setPrefersPrivateLaunchServicesApplicationMonitoring(bool) override {}
    // Finds nothing even for a listed bundle identifier, as liveApplication does for a listed
    // descriptor.
    platform::RunningApplicationRef runningApplicationWithBundleIdentifier(const std::string&) const override {
        return nullptr;
    }
    platform::RunningApplicationRef liveApplication(const RunningApplicationDescriptor&) const override {
        return nullptr;
    }
    void scheduleRefresh() override { ++refreshes; }
    void invalidateApplicationCaches() override { ++cacheInvalidations; }
    void invalidateSavedApplications() override { ++savedApplicationInvalidations; }
    // Answers for any identifier, listed or not, using the identifier for both text fields.
    SavedApplicationDescriptor savedApplication(const std::string& bundleIdentifier) override {
        return {bundleIdentifier, bundleIdentifier, std::nullopt};
    }

    void set(std::vector<RunningApplicationDescriptor> applications) { applications_.set(std::move(applications)); }

    int refreshes = 0;
    int cacheInvalidations = 0;
    int savedApplicationInvalidations = 0;

private:
    Observed<std::vector<RunningApplicationDescriptor>> applications_;
    std::vector<platform::RunningApplicationRef> objects_;
};

} // namespace zelmar::test_support
