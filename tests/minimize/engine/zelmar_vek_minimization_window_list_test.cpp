/*
 * Tests two readers of the window server's list: one finds the native titles of a process's
 * windows, the other the position of each on-screen window. The entries are property-list
 * dictionaries with fields left out or given the wrong type. A stub server returns the same
 * prepared list to either query and records the request, so a test can check both what was asked
 * and how the answer was filtered. A list that cannot be read gives an empty map.
 */
#include "minimize/engine/zelmar_vek_minimization_window_list.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

namespace WindowList = ZelmarVekMinimizationWindowList;
using platform::WindowNumber;

// An absent argument leaves its key out. The arguments are property-list values and not plain
// numbers or strings, so a test can also store a value of the wrong type.
PlistValue entry(std::optional<PlistValue> number, std::optional<PlistValue> owner, std::optional<PlistValue> name) {
    PlistValue dictionary = PlistValue::dictionary();
    if (number) {
        dictionary.set(std::string(platform::kCGWindowNumber), *number);
    }
    if (owner) {
        dictionary.set(std::string(platform::kCGWindowOwnerPID), *owner);
    }
    if (name) {
        dictionary.set(std::string(platform::kCGWindowName), *name);
    }
    return dictionary;
}

// A window server that answers the lists it is given and records what it was asked.
class ListedWindowServer final : public platform::WindowServer {
public:
    // Empty optional and empty vector differ: the first is a failed read, the second a successful
    // answer without windows.
    std::optional<std::vector<PlistValue>> list;
    // Mutable because the queries that record into it are const.
    mutable std::vector<std::vector<WindowNumber>> asked;
    mutable std::vector<platform::WindowListScope> scopes;

    std::optional<std::vector<PlistValue>> copyWindowInfo(platform::WindowListOptions options) const override {
        scopes.push_back(options.scope);
        return list;
    }
    std::optional<std::vector<PlistValue>>
    copyWindowDescriptions(const std::vector<WindowNumber>& numbers) const override {
        // The list is returned unfiltered, whatever the numbers asked for. Unrequested windows
        // thus reach the reader, which must drop them itself.
        asked.push_back(numbers);
        return list;
    }
    WindowNumber windowNumberAt(Point, WindowNumber) const override { return 0; }
    std::optional<std::vector<WindowNumber>> windowNumbers(platform::WindowNumberScope) const override {
        return std::nullopt;
    }
    std::int32_t dockWindowLevel() const override { return 20; }
};

TEST(MinimizationWindowListTest, NativeTitlesKeepOnlyNamedWindowsOfTheProcessThatWereAskedFor) {
    struct Case {
        const char* name;
        std::vector<PlistValue> list;
        std::map<WindowNumber, std::string> expected;
    };
    const PlistValue text("Report");
    // Windows 7 and 3 of process 500 are asked for, and most entries differ from the first in one
    // respect. The real number 3.0 is accepted as window 3, while the text "7" is not taken for a
    // number.
    const std::vector<Case> cases = {
        {"a named window of the process", {entry(PlistValue(7), PlistValue(500), text)}, {{7, "Report"}}},
        {"another process's window", {entry(PlistValue(7), PlistValue(501), text)}, {}},
        {"no name", {entry(PlistValue(7), PlistValue(500), std::nullopt)}, {}},
        {"a name that is no text", {entry(PlistValue(7), PlistValue(500), PlistValue(12))}, {}},
        {"no number", {entry(std::nullopt, PlistValue(500), text)}, {}},
        {"a number that is no number", {entry(PlistValue("7"), PlistValue(500), text)}, {}},
        {"a window that was not asked for", {entry(PlistValue(9), PlistValue(500), text)}, {}},
        {"no owner", {entry(PlistValue(7), std::nullopt, text)}, {}},
        {"a real number", {entry(PlistValue(3.0), PlistValue(500.0), text)}, {{3, "Report"}}},
        {"a later description replaces an earlier one",
         {entry(PlistValue(7), PlistValue(500), text), entry(PlistValue(7), PlistValue(500), PlistValue("Draft"))},
         {{7, "Draft"}}},
        {"no dictionary", {PlistValue(7)}, {}},
    };
    for (const Case& testCase : cases) {
        ListedWindowServer server;
        server.list = testCase.list;
        EXPECT_EQ(WindowList::nativeWindowTitles(server, {7, 3}, 500), testCase.expected) << testCase.name;
    }
}

TEST(MinimizationWindowListTest, NativeTitlesAskOnceForTheDistinctNonZeroNumbersInAscendingOrder) {
    const LogCapture log;
    ListedWindowServer server;
    // A present but empty list is no failure, which is why the log stays empty at the end.
    server.list = std::vector<PlistValue>{};

    // Zeros are dropped, which leaves nothing to ask, so the server is not called at all.
    EXPECT_TRUE(WindowList::nativeWindowTitles(server, {0, 0}, 500).empty());
    EXPECT_TRUE(server.asked.empty());

    // Dropping the zero and the repeated 7 and then sorting turns {7, 7, 3, 0} into {3, 7}.
    EXPECT_TRUE(WindowList::nativeWindowTitles(server, {7, 7, 3, 0}, 500).empty());
    ASSERT_EQ(server.asked.size(), 1u);
    EXPECT_EQ(server.asked.front(), (std::vector<WindowNumber>{3, 7}));
    EXPECT_TRUE(log.messages("windows").empty());
}

TEST(MinimizationWindowListTest, NativeTitlesThatCannotBeReadAreLoggedOnceWithTheNumbers) {
    const LogCapture log;
    // The list stays unset, which makes the read fail.
    ListedWindowServer server;

    EXPECT_TRUE(WindowList::nativeWindowTitles(server, {7, 7, 3}, 500).empty());

    // The message shows the numbers as they were asked for, sorted and without the duplicate 7.
    // Comparing the whole vector also proves that there is a single message.
    EXPECT_EQ(log.messages("windows"),
              (std::vector<std::string>{"Reading native titles failed for windows [3, 7], PID 500"}));
}

TEST(MinimizationWindowListTest, StackOrderIsEachOnScreenWindowsLatestPosition) {
    ListedWindowServer server;
    // Positions count from 0. The entry without a number is skipped but still takes position 1, so
    // 41 gets 2. The second 40 at position 3 replaces the first one at 0.
    server.list = std::vector<PlistValue>{
        entry(PlistValue(40), std::nullopt, std::nullopt), entry(std::nullopt, std::nullopt, std::nullopt),
        entry(PlistValue(41), std::nullopt, std::nullopt), entry(PlistValue(40), std::nullopt, std::nullopt)};

    const std::unordered_map<WindowNumber, int> order = WindowList::windowStackOrder(server);

    EXPECT_EQ(order, (std::unordered_map<WindowNumber, int>{{40, 3}, {41, 2}}));
    EXPECT_EQ(server.scopes, (std::vector<platform::WindowListScope>{platform::WindowListScope::onScreenOnly}));
}

TEST(MinimizationWindowListTest, StackOrderOfAMissingOrMalformedListIsEmpty) {
    ListedWindowServer server;
    EXPECT_TRUE(WindowList::windowStackOrder(server).empty());
    // One entry that is no dictionary voids the whole list, even the valid window 40. A dictionary
    // that merely lacks a number is only skipped.
    server.list = std::vector<PlistValue>{entry(PlistValue(40), std::nullopt, std::nullopt), PlistValue(41)};
    EXPECT_TRUE(WindowList::windowStackOrder(server).empty());
}

} // namespace
} // namespace zelmar
