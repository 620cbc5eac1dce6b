#pragma once

// The application core with windows minimized into palettes: both permissions, a palette on every
// display that lists minimized windows and animates them, and a browser window the event tap acts
// on. Launched with a Qt window stack, as the application runs, the palettes lay their cells out
// and the flights have panels of their own; without one, nothing is laid out.

#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"
#include "support/qt/qt_application.h"

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_windows.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zelmar::app {

class MinimizationTest : public AppCoreTest {
protected:
    void TearDown() override {
        AppCoreTest::TearDown();
        stack.reset();
    }

    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    void grantBoth() {
        world->permissions().setGranted(platform::sim::Permission::accessibility, true);
        world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    }

    void showMinimizedWindowsEverywhere() {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", Uuid::random());
        palette.displayMode = PaletteDisplayMode::everyDisplay;
        palette.showsMinimizedWindows = true;
        palette.animatesMinimizedWindows = true;
        palette.minimizedWindowAnimation = animation;
        palette.visibility = visibility;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
    }

    platform::WindowNumber openBrowserWindow() {
        platform::sim::SimWindowOptions made;
        made.frame = Rect(100, 80, 640, 400);
        made.title = "Groceries";
        made.style = platform::sim::SimWindowStyle::standard();
        return world->windows().open(browser(), made);
    }

    ZelmarVekMinimizationCoordinator& coordinator() { return *controller().minimizationCoordinator(); }

    bool isTracked(platform::WindowNumber number) {
        const auto& shots = components().minimization.windowTracking->snapshots();
        return std::any_of(shots.begin(), shots.end(), [&](const auto& shot) { return shot.id.windowID == number; });
    }

    // The palette models' minimized-window cells.
    std::vector<ZelmarVekMinimizedWindowDescriptor> cells() {
        std::vector<ZelmarVekMinimizedWindowDescriptor> found;
        for (const auto& model : components().central.zelmarModel->paletteModels()) {
            for (const PalettePresentationItem& cell : model->displayedPresentationItems()) {
                if (const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value())) {
                    found.push_back(window->descriptor);
                }
            }
        }
        return found;
    }

    Point minimizeButton(platform::WindowNumber number) {
        const Rect frame = platform::sim::windowButtonFrame(world->windows().window(number)->frame,
                                                            platform::sim::WindowButton::minimize);
        return appKitPointFromWindowServer(Point(frame.midX(), frame.midY()), world->windows().primaryHeight());
    }

    // Drives the program until `done`, the clock in steps of 10 ms. Window tracking answers from
    // its own thread: the clock moves on only after the main thread has found nothing to do for a
    // number of turns, so that an answer on its way is not overtaken by a deadline on a busy
    // machine. Gives up after 30 s.
    void runUntil(const std::function<bool()>& done) {
        constexpr int kQuietTurns = 64;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int quiet = 0;
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            std::size_t ran = executor.runUntilIdle();
            // The palettes' root views lay their cells out in Qt's turns.
            if (stack) {
                QCoreApplication::processEvents();
                ran += executor.runUntilIdle();
            }
            if (ran > 0) {
                quiet = 0;
            } else if (++quiet < kQuietTurns) {
                std::this_thread::yield();
            } else {
                quiet = 0;
                clock.advance(std::chrono::milliseconds(10), executor);
            }
        }
    }

    bool minimized(platform::WindowNumber number) { return world->windows().window(number)->minimized; }

    // Whether the palette's model exists (once its display's record is confirmed) and its window
    // shows, or, auto-hidden, is placed at its edge.
    bool paletteIsShown() {
        if (components().central.zelmarModel->paletteModels().empty() || !components().paletteWindows.coordinator) {
            return false;
        }
        const auto& windows = components().paletteWindows.coordinator->controllers();
        if (windows.empty()) {
            return false;
        }
        const PaletteWindowController& window = *windows.begin()->second;
        return window.panel().window().isVisible() ||
               (visibility == PaletteVisibility::autoHide && window.currentSolution());
    }

    // Launches, with the program's windows in a Qt window stack when `withWindows`, and returns the
    // browser window once the tap can act on it (and the palette shows, with windows).
    platform::WindowNumber launchIntercepting(bool withWindows = false) {
        grantBoth();
        if (withWindows) {
            test_support::qtApplication();
            stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
            delegate = std::make_unique<AppDelegate>(host, executor, clock, queues, AppDelegate::ImportWindowOpener{},
                                                     stack.get(), AppDelegate::Scenes{}, composed.composer());
            application().setDelegate(delegate.get());
            application().finishLaunching();
            executor.runUntilIdle();
        } else {
            launch();
        }
        // No first-launch editor opens while the test runs the clock.
        controller().store().setFirstLaunchIsPending(false);
        application().becomeActive();
        executor.runUntilIdle();
        showMinimizedWindowsEverywhere();
        const platform::WindowNumber window = openBrowserWindow();
        runUntil([&] {
            return isTracked(window) && coordinator().service().interceptsEvents() &&
                   (!withWindows || paletteIsShown());
        });
        return window;
    }

    void restore(const ZelmarVekMinimizedWindowDescriptor& cell) {
        const auto& model = components().central.zelmarModel->paletteModels().front();
        const std::shared_ptr<MinimizedWindowsAccess> minimized = components().central.zelmarModel->minimizedWindows();
        ASSERT_TRUE(minimized) << "the minimized windows are not joined to the central model";
        minimized->restoreMinimizedWindows({cell.id}, cell.id, {model->id(), model->displayRecordID()});
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
    // The palette's own animation style; none: the program's.
    std::optional<MinimizedWindowAnimation> animation;
    PaletteVisibility visibility = PaletteVisibility::show;
};

} // namespace zelmar::app
