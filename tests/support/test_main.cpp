#include "foundation/async/executors/pooled_executor.h"

#include <gtest/gtest.h>

// Shared entry point of every test executable, so process-wide test settings live in one place.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does before it returns: the idle workers end and are joined, so that no worker
    // is still ending, nor holds what a library keeps for its thread, when the leak check runs.
    zelmar::detail::endIdleWorkerThreads();
    return status;
}
