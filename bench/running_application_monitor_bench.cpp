// Cost of the running-application monitor's workspace pass on a machine running 300 applications
// (every tenth an accessory): "UnchangedWorkspacePass" is the common refresh, where every object's
// metadata is cached and the published list stays the same; "ColdWorkspacePass" drops the caches
// first, as a volume notice does, so every object is read again.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "running/monitor/running_application_monitor.h"
#include "support/running/monitor_identity_doubles.h"
#include "support/sim/listed_applications.h"

namespace {

using namespace zelmar;

// Times workspace passes of one running-application monitor over a fixed in-memory list of
// applications, with no volumes mounted. MonitorBench wires the monitor to these doubles, starts
// it and drains the manual executor before a benchmark's loop begins, so the start-up work stays
// out of the figures. Both benchmarks then call the monitor directly on this thread, and posted
// work runs only where the executor is drained.
constexpr int kApplicationCount = 300;

// Answers as a machine with an empty mount table: the counts and lists succeed with nothing in
// them, while inspecting a particular volume fails.
class NoVolumes final : public platform::Volumes {
public:
    std::vector<Url> mountedVolumeURLs() const override { return {}; }
    Expected<platform::VolumeInfo, Error> inspect(const Url&) const override {
        return unexpected(Error::posix(2, "No volume"));
    }
    std::optional<Url> mountPoint(const std::string&) const override { return std::nullopt; }
    Expected<std::size_t, int> mountCount() const override { return 0; }
    Expected<std::vector<platform::MountTableEntry>, int> readMounts(std::size_t) const override {
        return std::vector<platform::MountTableEntry>{};
    }
    Signal<const platform::VolumeNotice&>& notices() override { return notices_; }

private:
    Signal<const platform::VolumeNotice&> notices_;
};

std::vector<platform::RunningApplicationRef> makeApplications() {
    std::vector<platform::RunningApplicationRef> applications;
    for (int index = 0; index < kApplicationCount; ++index) {
        auto application = std::make_shared<platform::RunningApplication>();
        const std::string name = "App " + std::to_string(index);
        // Identifiers run from 1000 to 1299, one per application, and the bundle identifier, paths
        // and launch date also differ by index, so no two entries can be taken for the same
        // application.
        application->processIdentifier = 1000 + index;
        application->bundleIdentifier = "com.example.app" + std::to_string(index);
        application->localizedName = name;
        application->bundlePath = "/Applications/" + name + ".app";
        application->executablePath = "/Applications/" + name + ".app/Contents/MacOS/App";
        application->launchDate = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000 + index));
        application->isFinishedLaunching = true;
        application->activationPolicy =
            index % 10 == 0 ? platform::ActivationPolicy::accessory : platform::ActivationPolicy::regular;
        applications.push_back(std::move(application));
    }
    return applications;
}

struct MonitorBench {
    // Signposts and change lines are written only when a sink keeps them; measure without.
    LogCapture quiet{LogLevel::fault};
    // Members are destroyed in reverse order, so the executor, clock, workspace and volumes stay
    // declared ahead of the monitor that is built on them.
    ManualExecutor executor;
    ManualClock clock;
    test_support::ListedApplications workspace;
    NoVolumes volumes;
    std::shared_ptr<RunningApplicationMonitor> monitor;

    MonitorBench() {
        workspace.applications = makeApplications();
        // The same manual executor fills both executor places, so one runUntilIdle drains the work
        // posted to either.
        monitor = RunningApplicationMonitor::create(
            {workspace, volumes, executor, executor, "co.orvento.ZelmarVek.dev",
             std::make_shared<test_support::ReadCustomAppIdentifiers>(), test_support::pathIdentityProbe()},
            defaultRunningApplicationMonitorHooks(workspace, executor, clock, nullptr, nullptr));
        monitor->startMonitoring();
        executor.runUntilIdle();
    }
    ~MonitorBench() {
        // The monitor is released first and the executor drained after it, so work still queued
        // runs while the doubles are alive.
        monitor.reset();
        executor.runUntilIdle();
    }
};

void UnchangedWorkspacePass(benchmark::State& state) {
    MonitorBench bench;
    for (auto _ : state) {
        // Nothing drains the executor in this loop, so the time covers only what the pass does
        // before it returns.
        bench.monitor->reconcileWorkspaceApplications();
        benchmark::DoNotOptimize(bench.monitor->applications().size());
    }
}
BENCHMARK(UnchangedWorkspacePass);

void ColdWorkspacePass(benchmark::State& state) {
    MonitorBench bench;
    for (auto _ : state) {
        // Must come before each pass, because the previous iteration's pass filled the caches
        // again. The drain below is timed too, so work the pass posts counts towards its own
        // iteration.
        bench.monitor->invalidateApplicationCaches();
        bench.monitor->reconcileWorkspaceApplications();
        bench.executor.runUntilIdle();
        benchmark::DoNotOptimize(bench.monitor->applications().size());
    }
}
BENCHMARK(ColdWorkspacePass);

} // namespace

BENCHMARK_MAIN();
