// Memory pressure from the kernel's stall information: what the triggers' events report, and a host
// without the facility.

#include "platform/linux/linux_memory_pressure.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace zelmar::platform::linux_host {
namespace {

using Level = MemoryPressureLevel;

struct Step {
    enum Kind { events, quiet } kind;
    bool warning = false;
    bool critical = false;
    std::optional<MemoryPressureLevels> report;
};

TEST(MemoryPressureLevelTracker, EachChangeOfLevelIsOneReport) {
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
    LinuxMemoryPressure pressure(main, {.file = "/nonexistent/pressure/memory"});
    EXPECT_FALSE(pressure.isWatching());
    EXPECT_EQ(log.messages("app"), std::vector<std::string>{"Memory pressure is not reported: "
                                                            "/nonexistent/pressure/memory takes no trigger: No such "
                                                            "file or directory"});
}

TEST(LinuxMemoryPressure, TheKernelsTriggersAreWatchedUntilTheFacilityGoes) {
    if (!std::filesystem::exists("/proc/pressure/memory")) {
        GTEST_SKIP() << "this kernel reports no pressure stall information";
    }
    ManualExecutor main;
    LogCapture log;
    {
        LinuxMemoryPressure pressure(main);
        if (!pressure.isWatching()) {
            GTEST_SKIP() << "this kernel takes no trigger here: " << log.messages("app").front();
        }
        EXPECT_TRUE(log.messages("app").empty());
    }
    main.runUntilIdle();
}

} // namespace
} // namespace zelmar::platform::linux_host
