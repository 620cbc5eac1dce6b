#pragma once

// The application core on a simulated Mac: an application delegate on the World's host, launched
// by the simulated application object, on the manual executor and clock. Helpers read the steps the
// core logged ("Composing …", "Starting …", "Stopping …") and drive the executor.

#include "support/app/kept_components.h"
#include "support/sim/sim_world_fixture.h"

#include "app/core/app_delegate.h"
#include "store/defaults/user_defaults_backend.h"

#include "platform/sim/apps/sim_application.h"
#include "platform/sim/windows/world_displays.h"

#include "foundation/logging/log_sink.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::app {

class AppCoreTest : public platform::sim::SimWorldTest {
protected:
    void TearDown() override {
        application().setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
        // Work still running on the background queues posts its results to the main executor when
        // it ends; stop the queues (which waits for it) and run those results while the simulated
        // Mac they may touch is still there.
        queues.reset();
        executor.runUntilIdle();
    }

    platform::sim::SimApplication& application() {
        return static_cast<platform::sim::SimApplication&>(*host.application);
    }

    AppDelegate& makeDelegate() {
        delegate = std::make_unique<AppDelegate>(host, executor, clock, queues, AppDelegate::ImportWindowOpener{},
                                                 nullptr, AppDelegate::Scenes{}, composed.composer());
        application().setDelegate(delegate.get());
        return *delegate;
    }

    AppDelegate& launch() {
        makeDelegate();
        application().finishLaunching();
        executor.runUntilIdle();
        return *delegate;
    }

    AppController& controller() { return *delegate->controller(); }

    // Settings as a later start finds them: `edit` changes the store of a controller of its own on
    // the World's defaults, and the `written` domains are written.
    void storeSettings(std::initializer_list<StoreDomain> written, const std::function<void(ZelmarStore&)>& edit) {
        AppController::Inputs inputs;
        inputs.host = &host;
        inputs.mainExecutor = &executor;
        inputs.clock = &clock;
        inputs.queues = queues;
        inputs.backend = std::make_shared<UserDefaultsBackend>(host.preferences->domain(appDomain()));
        inputs.dockSettingsBackend = inputs.backend;
        const std::shared_ptr<AppController> seeding = AppController::create(inputs);
        edit(seeding->store());
        for (const StoreDomain domain : written) {
            seeding->store().writeDomain(domain);
        }
    }
    // The components of the delegate's controller: the last it composed.
    AppComponents& components() { return composed.latest(); }

    // What a controller (`AppController::Inputs`) or its components (`AppComponentInputs`) are
    // composed from on this test's host and queues, over settings that are never written.
    template <class Inputs> Inputs transientInputs() {
        Inputs inputs;
        inputs.host = &host;
        inputs.mainExecutor = &executor;
        inputs.clock = &clock;
        inputs.queues = queues;
        inputs.backend = std::make_shared<TransientDefaultsBackend>();
        inputs.dockSettingsBackend = inputs.backend;
        return inputs;
    }

    // The subjects of the debug "app" lines that begin with `verb` ("Composing", "Starting",
    // "Stopping").
    std::vector<std::string> steps(std::string_view verb) const {
        std::vector<std::string> found;
        const std::string prefix = std::string(verb) + " ";
        for (const LogEntry& entry : log.entries()) {
            if (entry.category == "app" && entry.level == LogLevel::debug && entry.message.starts_with(prefix)) {
                found.push_back(entry.message.substr(prefix.size()));
            }
        }
        return found;
    }

    std::string appDomain() const { return world->mainBundle().identifierOrDevelopment(); }

    // Attaches a 1920 × 1080 display to the right of the primary one, as id 2.
    void attachSecondDisplay() {
        platform::sim::SimDisplay second;
        second.id = 2;
        second.name = "Second";
        second.frame = Rect(1440, 0, 1920, 1080);
        second.serial = 2;
        second.uuid = "5B0C1D2E-3F40-4152-8364-758697A8B9CA";
        world->displays().attach(second);
    }

    // Settles the display directory on the simulated Mac's displays as the palettes see them; the
    // first one.
    DisplayDirectory::AttachedDisplay settleOnTheWorldsDisplays() {
        const std::vector<DisplaySnapshot> snapshots =
            components().dockObservation.reservationEnvironment->adjustedSnapshots();
        std::set<std::string> confirmed;
        for (const DisplaySnapshot& snapshot : snapshots) {
            confirmed.insert(snapshot.snapshotID());
        }
        components().store.displayDirectory->applySnapshots(snapshots, confirmed);
        executor.runUntilIdle();
        EXPECT_FALSE(components().store.displayDirectory->attachedDisplays().empty());
        return components().store.displayDirectory->attachedDisplays().front();
    }

    // The wallpaper's captures and reductions, the Dock's snapshots, the permission reads and the
    // preparation of minimized windows' pictures run on the manual executor, so tests see them end
    // before the manual clock passes their deadlines.
    static std::shared_ptr<AppQueues> makeQueues(Executor& manual) {
        auto queues = std::make_shared<AppQueues>();
        queues->desktopPictureExecutor = &manual;
        queues->wallpaperImageExecutor = &manual;
        queues->wallpaperPollExecutor = &manual;
        queues->dockSnapshotExecutor = &manual;
        queues->dockBundleAvailabilityExecutor = &manual;
        queues->handoffDiscoveryExecutor = &manual;
        queues->handoffDiscoveryEventsExecutor = &manual;
        queues->permissionStatusExecutor = &manual;
        queues->minimizedWindowImagesExecutor = &manual;
        queues->updateChecksExecutor = &manual;
        return queues;
    }

    LogCapture log;
    // Outlive the delegate: tasks of its components may still hop onto them in TearDown.
    std::shared_ptr<AppQueues> queues = makeQueues(executor);
    // What the delegate's controllers were composed of; outlives the delegate, which composes through it.
    test_support::KeptComponents composed;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace zelmar::app
