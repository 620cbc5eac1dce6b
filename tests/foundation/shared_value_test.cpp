/*
 * Tests SharedValue, whose copies share one value until edit is called on one of them. Equal value
 * addresses show sharing or editing in place, while equality of holders goes by contents. The last
 * test copies and drops holders on four threads while the main thread edits its own.
 */
#include "foundation/shared_value.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Names = SharedValue<std::vector<std::string>>;

TEST(SharedValue, EditingACopyLeavesTheOtherHoldersValue) {
    const Names original = std::vector<std::string>{"Mail", "Notes"};
    Names copy = original;
    EXPECT_EQ(&copy.value(), &original.value());

    copy.edit().push_back("Maps");

    EXPECT_EQ(original.value(), (std::vector<std::string>{"Mail", "Notes"}));
    EXPECT_EQ(copy.value(), (std::vector<std::string>{"Mail", "Notes", "Maps"}));
    EXPECT_NE(copy, original);
}

TEST(SharedValue, ASoleHolderEditsInPlace) {
    Names names = std::vector<std::string>{"Mail"};
    const std::vector<std::string>* before = &names.value();
    names.edit().push_back("Notes");
    EXPECT_EQ(&names.value(), before);
}

TEST(SharedValue, AMovedFromHolderKeepsItsValue) {
    Names names = std::vector<std::string>{"Mail"};
    const Names moved = std::move(names);
    // Both holders read "Mail" after the move, so value() on the source must stay valid.
    EXPECT_EQ(names.value(), (std::vector<std::string>{"Mail"})); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved, names);
}

TEST(SharedValue, HoldersOfEqualValuesAreEqual) {
    EXPECT_EQ(Names(std::vector<std::string>{"Mail"}), Names(std::vector<std::string>{"Mail"}));
    EXPECT_NE(Names(std::vector<std::string>{"Mail"}), Names(std::vector<std::string>{"Notes"}));
    EXPECT_EQ(Names(), Names(std::vector<std::string>{}));
}

// Holders on other threads copy and let go while one edits its own: each value is freed once, after
// its last holder (the sanitizer build sees a value freed early or twice, or never).
TEST(SharedValue, HoldersOnSeveralThreadsShareAndLetGoSafely) {
    Names names = std::vector<std::string>{"Mail"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The copy is captured on this thread, before the new one runs. The workers therefore
        // never touch names itself, only the value behind it.
        threads.emplace_back([copy = names] {
            for (int i = 0; i < 1000; ++i) {
                Names again = copy;
                if (again.value().front() != "Mail") {
                    // Ends the whole process, so a wrong read on a worker cannot pass unnoticed.
                    std::abort();
                }
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        // The first edit may still find the value shared with the workers. It then moves names to
        // its own copy, and they go on reading the old one.
        names.edit().push_back("Notes");
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // One name at the start and 100 added make 101.
    EXPECT_EQ(names.value().size(), 101u);
}

} // namespace
} // namespace zelmar
