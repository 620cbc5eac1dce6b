/*
 * Checks which descriptors count as the minimized windows of one process launch, and in what order
 * their IDs come back. One mixed list serves all rows, and the results are reduced to window
 * numbers so that a failure is easy to read.
 */
#include "minimize/engine/zelmar_vek_minimized_window_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

const std::chrono::system_clock::time_point kLaunch = std::chrono::system_clock::time_point(1'000'000s);

// The generation must be a well-formed UUID text, because the parsed optional is dereferenced
// unchecked.
ZelmarVekMinimizedWindowDescriptor described(platform::Pid pid,
                                             std::optional<std::chrono::system_clock::time_point> launch,
                                             std::uint32_t window, std::uint64_t sequence, const char* generation,
                                             bool minimized = true) {
    ZelmarVekMinimizedWindowDescriptor descriptor;
    descriptor.id = {pid, launch, window, *Uuid::fromString(generation)};
    descriptor.sequence = sequence;
    descriptor.isMinimized = minimized;
    return descriptor;
}

std::vector<std::uint32_t> windowsOf(const std::vector<ZelmarVekMinimizedWindowID>& ids) {
    std::vector<std::uint32_t> windows;
    for (const ZelmarVekMinimizedWindowID& id : ids) {
        windows.push_back(id.windowID);
    }
    return windows;
}

// For process 500 at kLaunch, windows 1, 2 and 3 remain. Windows 1 and 2 share sequence 4, so
// generation A puts 2 before 1, against their window numbers; window 3 with sequence 9 comes last.
// Window 4 has no launch date, 5 started a second later, 6 belongs to process 501 and 7 isn't
// minimized. An absent launch date matches only an absent one, which is why the second row finds
// window 4 alone.
TEST(MinimizedWindowOrderTest, TheMinimizedWindowsOfOneLaunchOldestFirst) {
    const char* a = "00000000-0000-0000-0000-00000000000A";
    const char* b = "00000000-0000-0000-0000-00000000000B";
    const std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors = {
        described(500, kLaunch, 3, 9, a),        described(500, kLaunch, 1, 4, b),
        described(500, kLaunch, 2, 4, a),        described(500, std::nullopt, 4, 1, a),
        described(500, kLaunch + 1s, 5, 1, a),   described(501, kLaunch, 6, 1, a),
        described(500, kLaunch, 7, 2, a, false),
    };
    struct Case {
        const char* name;
        platform::Pid pid;
        std::optional<std::chrono::system_clock::time_point> launch;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"by sequence, equal sequences by generation text", 500, kLaunch, {2, 1, 3}},
        {"both launch dates absent", 500, std::nullopt, {4}},
        {"another launch", 500, kLaunch + 2s, {}},
        {"no live process", 0, kLaunch, {}},
        {"a negative process", -1, kLaunch, {}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(
            windowsOf(ZelmarVekMinimizedWindowOrder::minimizedWindowIDs(testCase.pid, testCase.launch, descriptors)),
            testCase.expected)
            << testCase.name;
    }
}

} // namespace
} // namespace zelmar
