#pragma once

// The program as the user starts it, in-process: on the offscreen screens, with its folders in a
// temporary folder and the simulated desktop shown (ProgramEnvironment), on a manual clock.
// `runEventsUntil` turns Qt's event loop until a condition holds.

#include "app/program.h"

#include "support/app/kept_components.h"

#include "support/program_environment.h"
#include "support/qt/qt_application.h"
#include "support/temporary_folder.h"

#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/logging/log_sink.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace zelmar::app {

inline const std::filesystem::path kProgramResources =
    std::filesystem::path(zelmar::test_paths::bundleDir()) / "Contents" / "Resources";

// Runs the event loop until `done`; background work wakes it when it posts back. The timer only
// keeps a broken run from hanging.
inline bool runEventsUntil(const std::function<bool()>& done) {
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(30000);
    while (!done() && guard.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// What a program runs in, for tests that make the program themselves.
class OwnProgramTest : public ::testing::Test {
protected:
    // First, so that the application object exists before the members that need it.
    QApplication& application = test_support::qtApplication();
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    LogCapture log;
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor{turnEnds};
    ManualClock clock;
    // What the programs' controllers were composed of; outlives the programs, which compose through it.
    test_support::KeptComponents composed;
};

class ProgramTest : public OwnProgramTest {
protected:
    // The desktop's clock turns at each minute of this time of day, not of the real one: a run
    // that started late in a minute would have it draw, and give back, within a test's seconds.
    static constexpr std::chrono::system_clock::time_point kWallClockStart{std::chrono::seconds(1781516460)};
    static_assert(kWallClockStart.time_since_epoch() % std::chrono::minutes(1) == std::chrono::seconds(0),
                  "at a minute's start: the first turn comes a full minute in");

    Program program{executor,
                    clock,
                    kProgramResources,
                    nullptr,
                    nullptr,
                    FontDatabasePreload::fillFontDatabase,
                    FontDatabasePreload::chooseDrawnFonts,
                    composed.composer(),
                    kWallClockStart};
};

} // namespace zelmar::app
