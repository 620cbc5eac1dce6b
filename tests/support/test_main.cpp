#include <gtest/gtest.h>

// Shared entry point of every test executable, so process-wide test settings live in one place.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
