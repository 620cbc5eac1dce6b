// The program's memory pressure is the machine's: its icon caches follow what the kernel's watch
// reports, and the watch, whose thread posts to the program's main executor, ends with the
// program's host however long something else holds the facility.

#include "app/core/app_components.h"
#include "app/core/app_controller.h"
#include "icons/cache/item_icon_cache.h"
#include "icons/folder_contents/folder_contents_icon_cache.h"

#include "support/app/program_fixture.h"

#include "support/process_threads.h"

#include "platform/linux/linux_memory_pressure.h"

#include <memory>

namespace zelmar::app {
namespace {

using platform::MemoryPressureLevel;
using test_support::threadsNamed;

class ProgramMemoryPressureTest : public ProgramTest {
protected:
    // Whether the item icon cache's and the folder-contents icon cache's budgets are raised.
    std::pair<bool, bool> raised() {
        AppComponents& components = composed.latest();
        return {components.icons.iconCache->state().imageMemoryBudget->hasElevatedMemoryPressure(),
                components.icons.folderContentsIconCache->budget().hasElevatedMemoryPressure()};
    }
};

// The World has memory pressure of its own, the simulated Mac's; the program's caches must hear the
// watch of the machine it runs on instead.
TEST_F(ProgramMemoryPressureTest, TheIconCachesFollowTheMachinesReports) {
    ASSERT_TRUE(program.start().has_value());
    platform::MemoryPressure& machine = *program.appHost()->host().memoryPressure;
    ASSERT_NE(dynamic_cast<platform::linux_host::LinuxMemoryPressure*>(&machine), nullptr);
    ASSERT_EQ(raised(), std::pair(false, false));

    machine.reports().emit({MemoryPressureLevel::warning});
    EXPECT_EQ(raised(), std::pair(true, true));
    machine.reports().emit({MemoryPressureLevel::normal});
    EXPECT_EQ(raised(), std::pair(false, false));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(ProgramMemoryPressure, TheWatchEndsWithTheProgramWhileTheFacilityIsStillHeld) {
    QApplication& application = test_support::qtApplication();
    static_cast<void>(application);
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    LogCapture log;
    ASSERT_EQ(threadsNamed(DescriptorPoller::kThreadName), 0);
    std::shared_ptr<platform::MemoryPressure> held;
    {
        platform::qt::QtTurnEndSource turnEnds;
        platform::qt::QtMainExecutor executor(turnEnds);
        ManualClock clock;
        Program program(executor, clock, kProgramResources);
        ASSERT_TRUE(program.start().has_value());
        held = program.appHost()->host().memoryPressure;
        const auto* watch = dynamic_cast<const platform::linux_host::LinuxMemoryPressure*>(held.get());
        ASSERT_NE(watch, nullptr) << "the program's memory pressure is the machine's";
        if (!watch->isWatching()) {
            GTEST_SKIP() << "this kernel reports no memory pressure here";
        }
        // The pressure triggers, the file events and the preferences folder's watch share the
        // thread that waits for every kernel event queue of the host; none has a thread of its own.
        EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 1);
        EXPECT_EQ(threadsNamed("zelmar pressure") + threadsNamed("zelmar files") + threadsNamed("zelmar watch"), 0);
        QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    EXPECT_FALSE(dynamic_cast<const platform::linux_host::LinuxMemoryPressure*>(held.get())->isWatching())
        << "the watch outlived the main executor it posts to";
    EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 0);
    held.reset();
}

} // namespace
} // namespace zelmar::app
