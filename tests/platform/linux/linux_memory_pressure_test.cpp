// Memory pressure from the kernel's stall information: what the triggers' events report, and a host
// without the facility.

#include "platform/linux/linux_memory_pressure.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/process_threads.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace zelmar::platform::linux_host {
namespace {

using Level = MemoryPressureLevel;
using test_support::TemporaryFolder;
using test_support::threadsNamed;

// One call to the tracker with the report it should return; no report means that the level stayed
// as it was. The two flags matter only for events, since quiet() takes no arguments.
struct Step {
    enum Kind { events, quiet } kind;
    bool warning = false;
    bool critical = false;
    std::optional<MemoryPressureLevels> report;
};

TEST(MemoryPressureLevelTracker, EachChangeOfLevelIsOneReport) {
    // A new tracker counts as normal, so the opening quiet reports nothing. Critical wins when
    // both flags are set, and critical alone is then no change. Warning alone steps back down, and
    // only quiet returns to normal.
    const std::vector<Step> steps = {
        {Step::quiet, false, false, std::nullopt},
        {Step::events, true, false, MemoryPressureLevels{Level::warning}},
        {Step::events, true, false, std::nullopt},
        {Step::events, true, true, MemoryPressureLevels{Level::critical}},
        {Step::events, false, true, std::nullopt},
        {Step::events, true, false, MemoryPressureLevels{Level::warning}},
        {Step::quiet, false, false, MemoryPressureLevels{Level::normal}},
        {Step::quiet, false, false, std::nullopt},
        {Step::events, false, true, MemoryPressureLevels{Level::critical}},
        {Step::quiet, false, false, MemoryPressureLevels{Level::normal}},
    };
    // One tracker runs through the whole list, so each expected report depends on the steps before
    // it and they cannot be reordered.
    MemoryPressureLevelTracker tracker;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        const std::optional<MemoryPressureLevels> report =
            step.kind == Step::quiet ? tracker.quiet() : tracker.events(step.warning, step.critical);
        EXPECT_EQ(report, step.report) << "step " << index;
    }
}

TEST(LinuxMemoryPressure, WithoutTheKernelsFileNothingIsReportedAndOneLineSaysWhy) {
    ManualExecutor main;
    LogCapture log;
    // The log capture has to exist before this line, because the failed open is reported during
    // construction.
    LinuxMemoryPressure pressure(main, {.file = "/nonexistent/pressure/memory"});
    EXPECT_FALSE(pressure.isWatching());
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"Memory pressure is not reported: "
                                                            "/nonexistent/pressure/memory takes no trigger: No such "
                                                            "file or directory"});
}

// A named pipe takes the triggers as the kernel's file does, and never reports.
TEST(LinuxMemoryPressure, AStoppedWatchHasNoThreadLeftAndStopsOnce) {
    const TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "memory";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ManualExecutor main;
    LogCapture log;
    LinuxMemoryPressure pressure(main, {.file = file});
    ASSERT_TRUE(pressure.isWatching()) << ::testing::PrintToString(log.messages("app"));
    // The poller's thread is found by its name, so another poller running in this process would
    // upset the count.
    EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 1);
    pressure.stop();
    EXPECT_FALSE(pressure.isWatching());
    // The count is taken right after stop(), which therefore has to wait for the thread to end and
    // not merely ask it to.
    EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 0);
    pressure.stop();
    // Runs whatever the watch may still have queued before checking that neither stop logged
    // anything.
    main.runUntilIdle();
    EXPECT_TRUE(log.messages("app").empty());
}

TEST(LinuxMemoryPressure, TheKernelsTriggersAreWatchedUntilTheFacilityGoes) {
    if (!std::filesystem::exists("/proc/pressure/memory")) {
        GTEST_SKIP() << "this kernel reports no pressure stall information";
    }
    ManualExecutor main;
    LogCapture log;
    {
        // With default options the kernel's own file is used. The file can exist and still take no
        // trigger, hence the second skip below, which quotes the logged reason.
        LinuxMemoryPressure pressure(main);
        if (!pressure.isWatching()) {
            GTEST_SKIP() << "this kernel takes no trigger here: " << log.messages("app").front();
        }
        EXPECT_TRUE(log.messages("app").empty());
    }
    // The watch was destroyed while running, without a call to stop(). Running the executor only
    // now shows that work left in the queue does not need the destroyed object.
    main.runUntilIdle();
}

} // namespace
} // namespace zelmar::platform::linux_host
