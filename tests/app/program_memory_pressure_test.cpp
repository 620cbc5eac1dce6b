// The program's memory-pressure watch, whose thread posts to the program's main executor: it must
// end with the program's host, however long something else holds the facility.

#include "support/app/program_fixture.h"

#include "support/process_threads.h"

#include "platform/linux/linux_memory_pressure.h"

#include <memory>

namespace zelmar::app {
namespace {

using test_support::threadsNamed;

TEST(ProgramMemoryPressure, TheWatchEndsWithTheProgramWhileTheFacilityIsStillHeld) {
    QApplication& application = test_support::qtApplication();
    static_cast<void>(application);
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    LogCapture log;
    ASSERT_EQ(threadsNamed("zelmar pressure"), 0);
    std::shared_ptr<platform::MemoryPressure> held;
    {
        platform::qt::QtMainExecutor executor;
        ManualClock clock;
        Program program(executor, clock, kProgramResources);
        ASSERT_TRUE(program.start().has_value());
        held = program.appHost()->host().memoryPressure;
        const auto* watch = dynamic_cast<const platform::linux_host::LinuxMemoryPressure*>(held.get());
        ASSERT_NE(watch, nullptr) << "the program's memory pressure is the machine's";
        if (!watch->isWatching()) {
            GTEST_SKIP() << "this kernel reports no memory pressure here";
        }
        EXPECT_EQ(threadsNamed("zelmar pressure"), 1);
        QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    EXPECT_EQ(threadsNamed("zelmar pressure"), 0) << "the watch outlived the main executor it posts to";
    held.reset();
}

} // namespace
} // namespace zelmar::app
