/*
 * Checks the small container helpers: filtering a map by keys or by terminated applications,
 * building maps from pairs with repeated keys, grouping applications by process, and adding a
 * range to a set. Ordered containers are compared in order and the other maps without regard to
 * order.
 */
#include "running/monitor/monitor_map_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zelmar {
namespace {

using platform::RunningApplication;
using platform::RunningApplicationRef;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

RunningApplicationRef application(platform::Pid pid, bool terminated = false) {
    RunningApplication made;
    made.processIdentifier = pid;
    made.isTerminated = terminated;
    return std::make_shared<const RunningApplication>(made);
}

TEST(MonitorMapOperations, KeepEntriesWithKeysInASet) {
    std::map<int, std::string> map{{1, "a"}, {2, "b"}, {3, "c"}};
    // Key 4 is not in the map and is not added; the set only decides what stays.
    keepEntriesWithKeysIn(map, std::set<int>{1, 3, 4});
    EXPECT_THAT(map, ElementsAre(Pair(1, "a"), Pair(3, "c")));
}

TEST(MonitorMapOperations, SelectsEntriesWhoseObjectReportsTerminated) {
    const RunningApplicationRef gone = application(5, true);
    const std::map<int, RunningApplicationRef> bySerial{{1, application(4)}, {2, gone}};
    EXPECT_THAT(entriesWithTerminatedApplications(bySerial), ElementsAre(Pair(2, gone)));
}

TEST(MonitorMapOperations, MapsFromPairsWithTheFirstOrTheSmallestWinning) {
    const std::vector<std::pair<std::string, int>> pairs{{"a", 3}, {"b", 5}, {"a", 1}, {"a", 2}};
    // For "a" the values arrive as 3, 1, 2: the first is 3 and the smallest is 1, so the two
    // helpers give different answers.
    EXPECT_THAT(mapFirstWins(pairs), UnorderedElementsAre(Pair("a", 3), Pair("b", 5)));
    EXPECT_THAT(mapSmallestWins(pairs), UnorderedElementsAre(Pair("a", 1), Pair("b", 5)));
}

TEST(MonitorMapOperations, GroupsByProcessIdentifierInListOrder) {
    const RunningApplicationRef first = application(7);
    const RunningApplicationRef other = application(8);
    const RunningApplicationRef second = application(7);
    const auto groups = groupByProcessIdentifier({first, other, second});
    // Within a group the list order is kept, although another process stands between the two
    // objects of process 7.
    EXPECT_THAT(groups, UnorderedElementsAre(Pair(7, ElementsAre(first, second)), Pair(8, ElementsAre(other))));
}

TEST(MonitorMapOperations, InsertAllAddsEveryElement) {
    std::set<int> set{1};
    // The 1 is already present and stays single.
    insertAll(set, std::vector<int>{3, 1, 2});
    EXPECT_THAT(set, ElementsAre(1, 2, 3));
}

} // namespace
} // namespace zelmar
