#include "platform/linux/processes/process_threads.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zelmar::platform::linux_host {
namespace {

using namespace std::chrono_literals;

// A thread that is let go of (detached) still counts until it has ended; the wait sees it go.
TEST(ProcessThreads, TheWaitEndsOnceALetGoThreadHasEndedAndNotBefore) {
    const std::size_t before = processThreadCount();
    if (before != 1) {
        GTEST_SKIP() << "the test process runs " << before << " threads already";
    }
    std::promise<void> release;
    std::thread thread([ended = release.get_future()] { ended.wait(); });
    EXPECT_EQ(processThreadCount(), 2u);
    EXPECT_FALSE(waitUntilOnlyThread(0ms));

    thread.detach();
    release.set_value();
    EXPECT_TRUE(waitUntilOnlyThread(60s));
    EXPECT_EQ(processThreadCount(), 1u);
}

} // namespace
} // namespace zelmar::platform::linux_host
