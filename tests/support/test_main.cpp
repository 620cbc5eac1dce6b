#include "foundation/async/executors/pooled_executor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Shared entry point of every test executable, so process-wide test settings live in one place.
int main(int argc, char** argv) {
    // Without a session bus address, the first use of the bus (Qt's tray check, say) has libdbus
    // fork a launcher from this many-threaded process. Under the address sanitizer the child can
    // stop for ever on an allocator lock another thread held at the fork, and the test with it.
    // An address that refuses at once gives the answer a machine without a bus gives, no fork.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does before it returns: the idle workers end and are joined, so that no worker
    // is still ending, nor holds what a library keeps for its thread, when the leak check runs.
    zelmar::detail::endIdleWorkerThreads();
    return status;
}
