#pragma once

// A launch feedback on a manual executor and clocks, with bundles in a real temporary folder,
// recorded property observations that tests report changes to by hand, a fixed "random" delay, and
// a count of the changes observers of `launches` and `animationDelays` see.

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "platform/linux/linux_file_system.h"
#include "running/launch/application_launch_feedback.h"
#include "support/temporary_folder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::test_support {

// Counts the changes of one observable read, re-arming after each.
class ChangeCounter {
public:
    explicit ChangeCounter(std::function<void()> read) : read_(std::move(read)) { arm(); }
    int count() const { return count_; }

private:
    void arm() {
        handle_ = withObservationTracking(read_, [this] {
            ++count_;
            arm();
        });
    }

    std::function<void()> read_;
    ObservationHandle handle_;
    int count_ = 0;
};

// Records every property observation; an observation counts as cancelled once its slot is gone.
class ObservationRecordingApplications final : public platform::RunningApplications {
public:
    struct Observation {
        platform::RunningApplicationRef application;
        platform::RunningApplicationProperty property;
        Signal<> changed;
        bool cancelled = false;
    };

    std::vector<platform::RunningApplicationRef> runningApplications() const override { return {}; }
    platform::RunningApplicationRef runningApplication(platform::Pid) const override { return nullptr; }
    platform::RunningApplicationRef frontmostApplication() const override { return nullptr; }
    Signal<>& runningApplicationsChanged() override { return listChanged_; }

    Connection observe(const platform::RunningApplicationRef& application,
                       platform::RunningApplicationProperty property, std::function<void()> onChange) override {
        auto observation = std::make_shared<Observation>();
        observation->application = application;
        observation->property = property;
        observations.push_back(observation);
        // Destroyed with the slot, when the observation is disconnected.
        auto marker = std::shared_ptr<void>(nullptr, [observation](void*) { observation->cancelled = true; });
        return observation->changed.connect([marker, onChange = std::move(onChange)] { onChange(); });
    }

    std::vector<std::shared_ptr<Observation>> observations;

private:
    Signal<> listChanged_;
};

class ApplicationLaunchFeedbackFixture : public ::testing::Test {
protected:
    using Feedback = ApplicationLaunchFeedback;
    using Date = Feedback::Date;
    using App = std::shared_ptr<platform::RunningApplication>;

    Feedback::Environment environment() {
        Feedback::Environment environment;
        environment.main = &main_;
        environment.clock = &clock_;
        environment.wallNow = [this] { return wallNow_; };
        environment.files = files_;
        environment.runningApplications = applications_;
        environment.randomAnimationDelay = [this] {
            ++randomDelayCalls_;
            return randomDelay_;
        };
        return environment;
    }

    // A bundle folder that exists on disk.
    Url bundle(const std::string& name) const {
        std::filesystem::create_directories(folder_ / name);
        return Url::fileURL((folder_ / name).string(), DirectoryHint::isDirectory);
    }

    // Registers a launch and lets its time limit start waiting.
    Feedback::Request begin(const Url& url) {
        auto request = feedback_->beginLaunch(url);
        EXPECT_TRUE(request.has_value());
        main_.runUntilIdle();
        return request.value_or(Feedback::Request{url, Uuid::random()});
    }

    // A date relative to the registration of launches begun at the fixture's wall-clock time.
    Date afterRegistration(std::chrono::seconds offset) const { return wallNow_ + offset; }

    static App application(std::int32_t pid, std::optional<Date> launchDate, bool finishedLaunching = false) {
        auto app = std::make_shared<platform::RunningApplication>();
        app->processIdentifier = pid;
        app->launchDate = launchDate;
        app->isFinishedLaunching = finishedLaunching;
        return app;
    }

    // What a descriptor test names; by default a launching application with a live process.
    struct DescriptorFields {
        std::optional<Url> bundleURL{};
        std::int32_t pid = 0;
        bool isLaunching = true;
        std::optional<Date> launchDate{};
        bool hasLiveProcess = true;
    };

    static RunningApplicationDescriptor descriptor(DescriptorFields fields) {
        RunningApplicationDescriptor descriptor;
        descriptor.id.bundleIdentifier = "co.example.app";
        descriptor.id.processIdentifier = fields.pid;
        descriptor.localizedName = "App";
        descriptor.bundleURL = std::move(fields.bundleURL);
        descriptor.launchDate = fields.launchDate;
        descriptor.isLaunching = fields.isLaunching;
        descriptor.hasLiveProcess = fields.hasLiveProcess;
        return descriptor;
    }

    const Feedback::Launch* launch(const Url& url) const {
        const auto& launches = feedback_->launches();
        const auto found = launches.find(url.standardized());
        return found == launches.end() ? nullptr : &found->second;
    }

    const std::vector<std::shared_ptr<ObservationRecordingApplications::Observation>>& observations() const {
        return applications_->observations;
    }

    // The property observations made so far that are still active.
    std::size_t activeObservations() const {
        std::size_t active = 0;
        for (const auto& observation : observations()) {
            active += observation->cancelled ? 0 : 1;
        }
        return active;
    }

    std::vector<LogEntry> appLog() const {
        std::vector<LogEntry> entries;
        for (const auto& entry : logs_.entries()) {
            if (entry.category == "app") {
                entries.push_back(entry);
            }
        }
        return entries;
    }

    ManualExecutor main_;
    ManualClock clock_;
    Date wallNow_ = Date(std::chrono::seconds(1'800'000'000));
    TemporaryFolder folder_;
    std::shared_ptr<platform::linux_host::LinuxFileSystem> files_ =
        std::make_shared<platform::linux_host::LinuxFileSystem>();
    LogCapture logs_;
    std::shared_ptr<ObservationRecordingApplications> applications_ =
        std::make_shared<ObservationRecordingApplications>();
    double randomDelay_ = 0.1;
    int randomDelayCalls_ = 0;
    std::shared_ptr<Feedback> feedback_ = Feedback::make(environment());
    ChangeCounter launchChanges_{[this] { (void)feedback_->launches(); }};
    ChangeCounter delayChanges_{[this] { (void)feedback_->animationDelays(); }};
};

} // namespace zelmar::test_support
