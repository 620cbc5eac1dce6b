/*
 * Checks that an exception leaving a job ends that job alone, on a manual executor, a worker queue
 * and a run loop alike. Each test queues a throwing job with a later one behind it, then looks for
 * the later job's effect and for the captured fault. FaultCapture is created first, so it is in
 * place before any job can throw.
 */
#include "foundation/async/executors/job_barrier.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/run_loop.h"
#include "foundation/async/executors/serial_queue.h"
#include "support/fault_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using test_support::FaultCapture;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

void throwBadInput() {
    throw std::runtime_error("bad input");
}

TEST(JobBarrier, AJobThatThrowsOnTheMainExecutorEndsAloneAndIsReportedByName) {
    FaultCapture faults;
    ManualExecutor executor("main");
    std::vector<int> ran;
    executor.post([] { throwBadInput(); });
    executor.post([&] { ran.push_back(2); });

    // The job that threw counts as run, hence 2.
    EXPECT_EQ(executor.runUntilIdle(), 2u);

    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_THAT(faults.messages(),
                ElementsAre(AllOf(HasSubstr("AJobThatThrowsOnTheMainExecutorEndsAloneAndIsReportedByName"),
                                  HasSubstr("{lambda()#1}"), HasSubstr(" on main "),
                                  HasSubstr("ended by an uncaught exception: bad input"))));
}

TEST(JobBarrier, AJobThatThrowsOnAWorkerQueueEndsAloneAndTheQueueGoesOn) {
    FaultCapture faults;
    SerialQueue queue("co.orvento.Zelmar.test-worker");
    std::promise<void> laterJobRan;
    queue.post([] { throw 42; });
    queue.post([&] { laterJobRan.set_value(); });

    // The queue runs one job at a time, so once the later job has run, the earlier one's fault has
    // been reported.
    laterJobRan.get_future().wait();

    EXPECT_THAT(faults.messages(),
                ElementsAre(AllOf(HasSubstr(" on co.orvento.Zelmar.test-worker "),
                                  HasSubstr("ended by an uncaught exception: an exception that is not a "
                                            "std::exception"))));
}

TEST(JobBarrier, RunLoopBlocksAndSourcesEndAloneToo) {
    FaultCapture faults;
    const auto loop = RunLoop::create("loop");
    int ran = 0;
    const auto source = RunLoopSource::create([] { throwBadInput(); });
    loop->addSource(source);
    source->signal();
    loop->perform([] { throwBadInput(); });
    loop->perform([&] {
        ++ran;
        // The count of two faults below needs the source's handler to have run before this block
        // invalidates it.
        source->invalidate();
    });

    loop->run();

    EXPECT_EQ(ran, 1);
    // One fault comes from the source's handler and one from the first block.
    EXPECT_EQ(faults.messages().size(), 2u);
}

TEST(JobBarrier, JobsAreNamedByTheFunctionThatMadeThem) {
    const Job job = [] {};
    EXPECT_THAT(jobName(job), HasSubstr("JobsAreNamedByTheFunctionThatMadeThem"));
}

} // namespace
} // namespace zelmar
