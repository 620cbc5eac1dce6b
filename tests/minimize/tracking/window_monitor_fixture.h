/*
 * Provides the shared set-up for window monitor tests, in which the monitor works on a thread of
 * its own while the test watches from another. What the tap and the callbacks record is written
 * under one mutex, so a test must hold that mutex when it reads the records while the monitor is
 * running. A test builds `options`, stores its monitor in `monitor`, and leaves stopping and
 * joining to `TearDown`.
 */
#pragma once

// A window monitor on a simulated Mac for one test: its input tap records what it is handed, its
// callbacks record what they hear, and `onMonitor` runs a body on the monitor thread and waits.

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include "platform/sim/apps/world_apps.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar {

// Records what the monitor hands its input tap, from whichever thread.
class RecordingInputTap final : public ZelmarVekMinimizationInputTap {
public:
    struct Calls {
        std::vector<std::vector<ZelmarVekMinimizationInputTarget>> targets;
        std::vector<platform::Pid> frontmost;
        int stopIntercepting = 0;
        int shutdown = 0;
    };
    // The mutex and the records are shared with the fixture because the monitor owns the tap: a
    // test can still read the calls, such as a final shutdown, after the tap is gone.
    explicit RecordingInputTap(std::shared_ptr<std::mutex> mutex, std::shared_ptr<Calls> calls)
        : mutex_(std::move(mutex)), calls_(std::move(calls)) {}

    void setFrontmostApplication(platform::Pid pid, std::optional<std::string>) override {
        const std::lock_guard lock(*mutex_);
        calls_->frontmost.push_back(pid);
    }
    void setTargets(std::vector<ZelmarVekMinimizationInputTarget> targets) override {
        const std::lock_guard lock(*mutex_);
        calls_->targets.push_back(std::move(targets));
    }
    void stopIntercepting() override {
        const std::lock_guard lock(*mutex_);
        ++calls_->stopIntercepting;
    }
    void shutdown() override {
        const std::lock_guard lock(*mutex_);
        ++calls_->shutdown;
    }

private:
    std::shared_ptr<std::mutex> mutex_;
    std::shared_ptr<Calls> calls_;
};

class WindowMonitorTest : public platform::sim::SimWorldTest {
protected:
    using Monitor = ZelmarVekMinimizationAccessibility;

    void TearDown() override {
        // The monitor uses the host's accessibility and the clock by reference, and its callbacks
        // write to this fixture. Its thread must have ended before the base class takes the world
        // down, hence stop, then join, then reset.
        if (monitor) {
            monitor->stop();
            monitor->join();
            monitor.reset();
        }
        platform::sim::SimWorldTest::TearDown();
    }

    Monitor::Options options(bool withCapabilityFailed = true) {
        // The values are positional, so a field added to or moved within Options must be matched
        // here.
        Monitor::Options made{*host.accessibility, clock, {}, {}, {}, {}, {}, {}, {}, 0, {}};
        made.makeInputTap = [this](std::function<void()>) {
            return std::make_unique<RecordingInputTap>(mutex, tapCalls);
        };
        made.snapshotsChanged = [this](std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots) {
            const std::lock_guard lock(*mutex);
            published.push_back(std::move(snapshots));
        };
        made.interceptionFailed = [this] {
            const std::lock_guard lock(*mutex);
            ++interceptionFailures;
        };
        // Without this the callback stays empty, which lets a test run a monitor that has nobody
        // to tell.
        if (withCapabilityFailed) {
            made.capabilityFailed = [this](std::string message) {
                const std::lock_guard lock(*mutex);
                capabilityFailures.push_back(std::move(message));
            };
        }
        return made;
    }

    // Runs `body` on the monitor thread and waits for it; false when the monitor rejected it.
    template <typename Body> bool onMonitor(Body body) {
        // The lambdas below hold the promise and `body` by reference, which works because `get`
        // keeps this frame alive until one of them has answered. The body must return normally, as
        // the promise is set only after it.
        std::promise<bool> done;
        monitor->submit(
            [&](Monitor& running) {
                body(running);
                done.set_value(true);
            },
            [&] { done.set_value(false); });
        return done.get_future().get();
    }

    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    Monitor::WindowObservation window(std::uint32_t number, bool minimized = false) {
        Monitor::WindowObservation observation;
        observation.element = {browser(), number};
        // The identifier is random, so two observations of the same number have different snapshot
        // ids. Keep the first one to describe the same window again.
        observation.snapshot.id = {browser(), std::nullopt, number, Uuid::random()};
        observation.snapshot.application = {browser(), std::nullopt, "Browser", std::nullopt, "com.example.Browser"};
        observation.snapshot.isMinimized = minimized;
        return observation;
    }

    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<RecordingInputTap::Calls> tapCalls = std::make_shared<RecordingInputTap::Calls>();
    std::vector<std::vector<ZelmarVekMinimizationWindowSnapshot>> published;
    std::vector<std::string> capabilityFailures;
    int interceptionFailures = 0;
    // Declared last so that it is released before the records and the mutex its callbacks use.
    std::shared_ptr<Monitor> monitor;
};

} // namespace zelmar
