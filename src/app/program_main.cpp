// The program's entry, which the launcher (main.cpp) calls once it holds the program's signals.
// Everything the program does starts in app::Program.
#include "app/held_signals.h"
#include "app/program.h"
#include "app/program_signals.h"
#include "app/quit_watchdog.h"

#include "platform/linux/processes/process_memory.h"
#include "platform/linux/processes/process_threads.h"
#include "platform/linux/processes/session_bus.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_thread_pool.h"
#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/descriptor_poller.h"
#include "foundation/async/executors/loose_threads.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/async/executors/pooled_executor.h"
#include "foundation/async/executors/run_loop_thread.h"
#include "foundation/logging/loggers.h"

#include <QApplication>
#include <QThreadPool>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

namespace {

// Qt leaves some of its threads to end on their own (detached), the D-Bus connection manager's as
// late as while static objects are destroyed. The leak check of a sanitizer build, which runs after
// every exit handler registered later than its own, stops the world and fails on a thread that is
// still ending; so the last handler of the program's own waits, briefly, for them to be gone.
void waitForEndingThreadsAtExit() {
    zelmar::platform::linux_host::waitUntilOnlyThread(std::chrono::milliseconds(500));
}

} // namespace

extern "C" [[gnu::visibility("default")]] int zelmarVekMain(int argc, char** argv) {
    // Held already by the launcher; a quit request during start-up waits for the Program's handler.
    zelmar::app::holdProgramSignals();
    // First, so that it runs after the exit handlers of everything the program makes.
    std::atexit(waitForEndingThreadsAtExit);
    zelmar::platform::linux_host::configureAllocator();
    // Before Qt or any thread looks for the bus.
    const bool hasSessionBus = zelmar::platform::linux_host::goWithoutSessionBusWhenNoneRuns();
    // Before the application object, so that it bounds a quit to the very end of main, on a clock
    // and a thread of its own: whatever holds the main thread up, it does not hold them.
    zelmar::SystemClock quitClock;
    zelmar::RunLoopThread quitThread("co.orvento.Zelmar.quit-bound");
    zelmar::app::QuitWatchdog quitWatchdog(zelmar::app::Program::kQuitBound, quitClock, quitThread);
    // Which fonts the program is to see reads what every installed font draws, with fontconfig
    // alone: begun before the application object, it is made while Qt opens the display.
    std::future<void> fontChoice = std::async(std::launch::async, zelmar::app::FontDatabasePreload::chooseDrawnFonts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZelmarVek");
    QApplication::setQuitOnLastWindowClosed(false);
    zelmar::platform::qt::configureDrawingThreadPool(*QThreadPool::globalInstance());
    zelmar::setMainThread();
    if (!hasSessionBus) {
        zelmar::Loggers::app.info("No D-Bus session bus is running; going without one");
    }
    zelmar::platform::qt::QtTurnEndSource turnEnds;
    zelmar::platform::qt::QtMainExecutor mainExecutor(turnEnds);
    zelmar::platform::qt::QtMainLoop mainLoop(mainExecutor);
    // The clock's timers and every watcher of the kernel's event queues share one waiting thread;
    // the main thread's timers wait in its own loop, so that they wake that thread alone.
    const auto descriptorPoller = std::make_shared<zelmar::DescriptorPoller>();
    zelmar::SystemClock clock(descriptorPoller);
    clock.waitInLoop(mainLoop);

    // Files named on the command line are documents opened with the application.
    std::vector<zelmar::Url> documents;
    for (int argument = 1; argument < argc; ++argument) {
        documents.push_back(zelmar::Url::fileURL(std::filesystem::absolute(argv[argument]).string()));
    }
    int status = 0;
    {
        zelmar::app::Program program(mainExecutor, clock, {}, &quitWatchdog, descriptorPoller,
                                     zelmar::app::FontDatabasePreload::fillFontDatabase,
                                     [&fontChoice] { fontChoice.wait(); });
        const auto started = program.start(std::move(documents));
        if (!started) {
            return 1;
        }
        if (*started == zelmar::app::Program::Startup::alreadyRunning) {
            return 0;
        }
        status = QApplication::exec();
    }
    // The program's queues stopped with it; no worker thread may still be ending when the process
    // exits, where a leak check that stops the world would fail on it.
    quitWatchdog.setStage("ending the worker threads");
    zelmar::detail::endIdleWorkerThreads();
    // Threads that wait on something outside (a child process, the service's socket) end once the
    // program's stop let go of it; the bound keeps a child that outlives the program from holding
    // the quit.
    quitWatchdog.setStage("ending the loose threads");
    if (const std::size_t running = zelmar::detail::joinLooseThreads(std::chrono::seconds(2)); running > 0) {
        zelmar::Loggers::app.error("Quitting with %{public}ld threads still running", static_cast<long>(running));
    }
    quitWatchdog.setStage("closing the application object");
    return status;
}
