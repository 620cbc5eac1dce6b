// Quitting the program while the items of its palettes are still being resolved. Item resolution
// and custom-identifier reads run on background queues and use the simulated Mac, so every quit,
// whatever that work is doing at the time, must end with success and leave no job behind that
// outlives what it uses (the sanitizer build reports any that does).

#include "app/program.h"

#include "support/app/program_settings.h"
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

#include <cstdlib>
#include <random>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryFolder;

const std::filesystem::path kBundle = zelmar::test_paths::bundleDir();

// The sanitizer build quits 100 times, in five shards that run side by side.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kQuitsPerShard = 20;
#else
constexpr int kQuitsPerShard = 2;
#endif
constexpr int kPalettes = 10;
constexpr int kItemsPerPalette = 100;
// A quit comes after up to this many turns of the event loop, each with 50 ms of the clock.
constexpr int kMostTurnsBeforeQuitting = 40;

// Stored settings of 10 palettes of 100 application items each on the screen the program runs on,
// after a completed first launch.
void seedSettings(const TemporaryFolder& folder) {
    const DisplayRecord record = test_support::recordOfTheFirstScreen();
    const char* const names[] = {"Notes", "Music", "Photos", "Mail", "Terminal", "Browser"};
    std::vector<PaletteConfiguration> palettes;
    for (int number = 0; number < kPalettes; ++number) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette " + std::to_string(number), record.id);
        for (int index = 0; index < kItemsPerPalette; ++index) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
            item.path = test_support::simulatedApplicationPath(folder.path(), names[index % std::size(names)]);
            palette.items.push_back(item);
        }
        palettes.push_back(std::move(palette));
    }
    test_support::writeProgramSettings(folder.path(), kBundle, {record}, palettes, false);
}

class ProgramQuit : public ::testing::TestWithParam<unsigned> {};

TEST_P(ProgramQuit, QuittingAtAnyMomentOfALargeItemResolutionEndsCleanly) {
    test_support::qtApplication();
    // Seeded, so that a failing quit can be played again.
    std::mt19937 random(GetParam());
    std::uniform_int_distribution<int> turnsBeforeQuitting(0, kMostTurnsBeforeQuitting);
    for (int quit = 0; quit < kQuitsPerShard; ++quit) {
        const int turns = turnsBeforeQuitting(random);
        SCOPED_TRACE("quit " + std::to_string(quit) + " after " + std::to_string(turns) + " turns");
        TemporaryFolder folder;
        const ProgramEnvironment environment{folder};
        // Nothing here looks at the simulated desktop.
        ::unsetenv("ZELMAR_SIM_DESKTOP");
        seedSettings(folder);
        LogCapture log;
        platform::qt::QtTurnEndSource turnEnds;
        platform::qt::QtMainExecutor executor(turnEnds);
        ManualClock clock;
        {
            Program program(executor, clock, kBundle / "Contents" / "Resources");
            ASSERT_TRUE(program.start().has_value());
            ASSERT_EQ(program.delegate()->controller()->store().palettes().size(), std::size_t(kPalettes));
            for (int turn = 0; turn < turns; ++turn) {
                QCoreApplication::processEvents();
                clock.advance(50ms);
            }
            QTimer::singleShot(0, &program.quitAction(), [&program] { program.quitAction().trigger(); });
            EXPECT_EQ(QCoreApplication::exec(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, ProgramQuit, ::testing::Values(1103u, 2207u, 3301u, 4409u, 5503u));

} // namespace
} // namespace zelmar::app
