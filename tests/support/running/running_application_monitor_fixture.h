/*
 * The fixture joins the monitor to the simulated host through an environment and hooks, and gives
 * it a scripted registry source. Nothing here advances the manual clock: running the executor
 * carries out queued work, while a delayed snapshot load stays suspended until the test moves time
 * on. SetUp builds the monitor without calling startMonitoring, so a test can adjust the source or
 * the host first and then call start().
 */
#pragma once

// A running-application monitor over a simulated Mac (the default scenario: the Finder, Browser,
// Mail and Terminal run) on a manual executor and clock, with a registry source the test scripts.

#include "running/monitor/running_application_monitor.h"

#include "support/running/monitor_identity_doubles.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "platform/apps/workspace.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/files/world_volumes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::test_support {

// A registry source whose snapshots the test sets. A background snapshot takes `loadDelay` on the
// manual clock, so that events can arrive while a pass waits for it.
class ScriptedLaunchServicesSource final : public LaunchServicesRunningApplicationSourcing {
public:
    explicit ScriptedLaunchServicesSource(Clock& clock) : clock_(clock) {}

    bool startObserving(ChangeHandler handler) override {
        // Refused attempts count too, but a refusal leaves `handler` as it was.
        ++startCount;
        if (!startsObserving) {
            return false;
        }
        this->handler = std::move(handler);
        return true;
    }
    std::optional<Records> currentRecords() override {
        ++currentRecordsCount;
        return records;
    }
    Task<std::optional<Records>> loadCurrentRecords() override {
        ++loadCount;
        // The deadline and the records are both taken at the call, so changing `records` during
        // the wait does not alter this load: asked at 5 s with a 1 s delay, it completes at 6 s
        // with the records of 5 s.
        return load(&clock_, clock_.continuousNow() + loadDelay, records);
    }
    // `handler` is kept, so a test can still send a change after the stop.
    void stopObserving() override { ++stopCount; }

    bool startsObserving = true;
    std::optional<Records> records = Records{};
    Duration loadDelay = std::chrono::seconds(1);
    ChangeHandler handler;
    int startCount = 0;
    int stopCount = 0;
    int currentRecordsCount = 0;
    int loadCount = 0;

private:
    // Static and given its values, so the suspended coroutine needs the clock, but not the source,
    // to stay alive.
    static Task<std::optional<Records>> load(Clock* clock, ContinuousInstant until, std::optional<Records> records) {
        co_await sleepUntil(*clock, until);
        co_return records;
    }

    Clock& clock_;
};

inline RunningApplicationMonitorEnvironment monitorEnvironment(const platform::Host& host, Executor& executor) {
    // The fields are filled by position, and both executor slots get the same one, so a single
    // runUntilIdle drives the work of both.
    return {*host.runningApplications,
            *host.volumes,
            executor,
            executor,
            "co.orvento.ZelmarVek.dev",
            std::make_shared<ReadCustomAppIdentifiers>(),
            pathIdentityProbe()};
}

class RunningApplicationMonitorTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        source = std::make_shared<ScriptedLaunchServicesSource>(clock);
        makeMonitor();
    }

    void TearDown() override {
        // Work left queued runs after the fixture's reference is dropped, while the source and the
        // host still exist.
        monitor.reset();
        executor.runUntilIdle();
    }

    void makeMonitor() {
        // `providesSource` and `source` are read when the source hook is called, not when the
        // hooks are built.
        RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
            *host.runningApplications, executor, clock, [this] { return providesSource ? source : nullptr; },
            [this](const std::string& bundleIdentifier) {
                return host.workspace->urlForApplication(bundleIdentifier);
            });
        hooks.wallNow = [this] { return world->wallNow(); };
        monitor = RunningApplicationMonitor::create(monitorEnvironment(host, executor), std::move(hooks));
    }

    void start() {
        monitor->startMonitoring();
        executor.runUntilIdle();
    }

    std::vector<std::string> listedBundleIdentifiers() const {
        std::vector<std::string> identifiers;
        for (const RunningApplicationDescriptor& descriptor : monitor->applications()) {
            identifiers.push_back(descriptor.id.bundleIdentifier.value_or(""));
        }
        return identifiers;
    }

    // Counts the changes of whatever `read` reads, re-arming after each one.
    struct ChangeCounter {
        int count = 0;
        std::function<void()> read;
        ObservationHandle handle;
        void arm() {
            handle = withObservationTracking(read, [this] {
                ++count;
                arm();
            });
        }
    };
    std::unique_ptr<ChangeCounter> countChanges(std::function<void()> read) {
        // On the heap because the armed callback holds the counter's address; `read` is set before
        // arm() uses it.
        auto counter = std::make_unique<ChangeCounter>();
        counter->read = std::move(read);
        counter->arm();
        return counter;
    }

    std::shared_ptr<ScriptedLaunchServicesSource> source;
    bool providesSource = true;
    std::shared_ptr<RunningApplicationMonitor> monitor;
};

} // namespace zelmar::test_support
