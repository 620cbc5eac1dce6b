// ZelmarVek: the application. Everything it does starts in app::Program.
#include "app/program.h"
#include "app/program_signals.h"

#include "platform/linux/processes/process_memory.h"
#include "platform/linux/processes/session_bus.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_thread_pool.h"

#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <QApplication>
#include <QThreadPool>

#include <filesystem>
#include <vector>

#include <csignal>
#include <cstdlib>
int main(int argc, char** argv) {
    if (std::getenv("ZELMAR_PROBE_EXIT")) { std::signal(SIGUSR2, [](int) { std::exit(0); }); }
    zelmar::platform::linux_host::configureAllocator();
    // Before Qt or any thread looks for the bus.
    const bool hasSessionBus = zelmar::platform::linux_host::goWithoutSessionBusWhenNoneRuns();
    // A quit request during start-up waits for the handler the Program installs.
    zelmar::app::ProgramSignals::holdUntilHandled();
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZelmarVek");
    QApplication::setQuitOnLastWindowClosed(false);
    zelmar::platform::qt::configureDrawingThreadPool(*QThreadPool::globalInstance());
    zelmar::setMainThread();
    if (!hasSessionBus) {
        zelmar::Loggers::app.info("No D-Bus session bus is running; going without one");
    }
    zelmar::platform::qt::QtMainExecutor mainExecutor;
    zelmar::SystemClock clock;

    // Files named on the command line are documents opened with the application.
    std::vector<zelmar::Url> documents;
    for (int argument = 1; argument < argc; ++argument) {
        documents.push_back(zelmar::Url::fileURL(std::filesystem::absolute(argv[argument]).string()));
    }
    zelmar::app::Program program(mainExecutor, clock);
    const auto started = program.start(std::move(documents));
    if (!started) {
        return 1;
    }
    if (*started == zelmar::app::Program::Startup::alreadyRunning) {
        return 0;
    }
    return QApplication::exec();
}
