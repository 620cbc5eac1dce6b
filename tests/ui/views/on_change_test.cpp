#include "ui/views/on_change.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zelmar::ui {
namespace {

using Changes = std::vector<std::pair<int, int>>;

TEST(OnChangeTest, NeverFiresForTheInitialValueAndThenForEachDifferentValue) {
    Changes changes;
    OnChange<int> watcher([&](const int& old, const int& current) { changes.emplace_back(old, current); });
    watcher.update(1);
    watcher.update(1);
    EXPECT_TRUE(changes.empty());
    watcher.update(2);
    watcher.update(2);
    watcher.update(1);
    EXPECT_EQ(changes, (Changes{{1, 2}, {2, 1}}));
}

TEST(OnChangeTest, AnInitialWatcherFiresOnceWithTheFirstValueOnBothSides) {
    Changes changes;
    OnChange<int> watcher([&](const int& old, const int& current) { changes.emplace_back(old, current); },
                          OnChange<int>::Initial::yes);
    watcher.update(3);
    watcher.update(3);
    watcher.update(4);
    EXPECT_EQ(changes, (Changes{{3, 3}, {3, 4}}));
}

} // namespace
} // namespace zelmar::ui
