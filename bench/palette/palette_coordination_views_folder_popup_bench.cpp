// The folder popup as the program shows it (the panel controller with its Qt level views, offscreen)
// on a folder of 100,000 entries on the simulated disk, read, sorted and searched with the
// program's loader on worker threads: opening it until its sorted rows show, twenty presses of
// Down, then one search key until its results show. Each figure is the longest single turn of the
// main thread in that phase (open_longest_turn_ms, down_longest_turn_ms, search_longest_turn_ms;
// the popup keeps every turn under 50 ms) beside the main thread's whole time in it (open_main_ms,
// down_main_ms, search_main_ms, per opening). A turn is one job of the main executor, one pass of
// Qt's event loop, or one key press delivered.

#include <benchmark/benchmark.h>

#include "app/core/folder_contents_loading_composition.h"
#include "palette/coordination/panels/folder_contents_panel_controller.h"
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/sim/sim_host.h"
#include "platform/windows/input_event.h"

#include "foundation/async/executors/concurrent_queue.h"

#include "bench/support/main_thread_turns.h"
#include "bench/support/numbered_folder.h"
#include "bench/support/sim_world_fixture.h"
#include "support/palette/coordination/folder_popup_services.h"
#include "support/qt/qt_application.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace zelmar::bench {
namespace {

constexpr int kEntryCount = 100'000;
constexpr int kDownPresses = 20;

struct PopupFixture {
    PopupFixture() {
        test_support::offscreenQtApplication();
        std::filesystem::remove_all(root);
        world = defaultSimulatedWorld(root, main, clock);
        if (!world) {
            return;
        }
        host = platform::sim::makeHost(*world);
        folder = makeNumberedFolder(world->hostPath("/Users/Shared/Big"), kEntryCount);
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        parent = std::make_unique<platform::qt::Panel>(*stack);
        parent->setFrame(Rect(500, 0, 400, 80));
        parent->orderFront();
        controller = FolderContentsPanelController::create(test_support::folderPopupServices(
            host, main, clock, [this] { return std::make_unique<views::QtFolderContentsLevelView>(*stack, main); }));
    }

    ~PopupFixture() {
        controller.reset();
        main.runUntilIdle();
        worker.stop();
        std::filesystem::remove_all(root);
    }

    std::shared_ptr<FolderContentsSession> makeSession() {
        const Url url = Url::fileURL(folder.string(), DirectoryHint::isDirectory);
        SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
        return FolderContentsSession::make(
            {url, "Big", url, std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true),
             SecurityScopedResourceAccessLease::make(access, url), FileOperations{},
             makeFolderContentsLoader(host, clock, worker, main), &main});
    }

    // Main turns, each job and each pass of Qt's event loop on its own, until `done` holds with
    // nothing left to run; an idle turn waits a little for the workers, as the event loop would.
    template <class Done> void runUntil(MainThreadTurns& turns, Done done) {
        for (;;) {
            const bool ran = turns([&] { return main.runOne(); });
            turns([] { QCoreApplication::processEvents(); });
            if (!ran) {
                if (done()) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    static platform::InputEvent key(std::uint16_t code, std::string characters = {}) {
        platform::InputEvent event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.characters = characters;
        event.charactersIgnoringModifiers = std::move(characters);
        return event;
    }

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelmar-folder-popup-bench-" + std::to_string(::getpid()));
    ManualExecutor main;
    ManualClock clock;
    // As the program's file work: reads, sorts and searches side by side.
    ConcurrentQueue worker{"folder-popup-bench", 4};
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    std::filesystem::path folder;
    std::unique_ptr<platform::qt::QtWindowStack> stack;
    std::unique_ptr<platform::qt::Panel> parent;
    std::shared_ptr<FolderContentsPanelController> controller;
};

void BM_FolderPopup(benchmark::State& state) {
    PopupFixture popup;
    if (!popup.world) {
        state.SkipWithError("the simulated Mac could not be made");
        return;
    }
    MainThreadTurns open;
    MainThreadTurns down;
    MainThreadTurns search;
    MainThreadTurns closing;
    for (auto _ : state) {
        const auto session = popup.makeSession();
        FolderContentsPanelController& controller = *popup.controller;
        open([&] {
            controller.show(session, FolderContentsStyle::list, *popup.parent, PaletteEdge::bottom,
                            Rect(600, 10, 60, 60), Rect(0, 60, 1440, 815), 100);
        });
        popup.runUntil(open, [&] {
            return session->hasLoaded() && !session->isSorting() &&
                   session->refreshSortedEntries().size() == static_cast<std::size_t>(kEntryCount) &&
                   !controller.isWaitingForFirstPresentation();
        });
        for (int press = 0; press < kDownPresses; ++press) {
            down([&] { controller.handleKeyDown(PopupFixture::key(platform::KeyCode::downArrow)); });
            popup.runUntil(down, [] { return true; });
        }
        if (controller.selectedRowIndex(*controller.levels().front()) != kDownPresses - 1) {
            state.SkipWithError("Down did not move the selection");
            break;
        }
        // "F" is in the name of every folder and of nothing else.
        search([&] { controller.handleKeyDown(PopupFixture::key(0, "F")); });
        popup.runUntil(search, [&] {
            return session->searchQuery() == "F" &&
                   session->refreshSearchResult().entries().size() == static_cast<std::size_t>(kEntryCount / 10);
        });
        controller.close();
        popup.runUntil(closing, [] { return true; });
    }
    state.counters["open_longest_turn_ms"] = open.longest.count();
    state.counters["down_longest_turn_ms"] = down.longest.count();
    state.counters["search_longest_turn_ms"] = search.longest.count();
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["open_main_ms"] = open.total.count() / iterations;
    state.counters["down_main_ms"] = down.total.count() / iterations;
    state.counters["search_main_ms"] = search.total.count() / iterations;
}
BENCHMARK(BM_FolderPopup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace zelmar::bench

BENCHMARK_MAIN();
