// The press machine of an item cell, fed synthetic button events: one pressed-state change per
// click, the 4-point drag threshold, no click for a release outside, menus at the press.

#include "items/interaction/item_press_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

using platform::EventType;
using flags = platform::ModifierFlags;

// The cell lies at (100, 50) in its window, 40 points square.
ItemPressEvent event(EventType type, Point inView, std::uint64_t modifiers = 0) {
    // The window point is the view point shifted by the cell's origin, so (10, 10) in the view
    // becomes (110, 60) in the window. Since the two never coincide, code that mixed them up would
    // show in the bounds check or in the logged menu position.
    return {type, {inView.x + 100, inView.y + 50}, inView, modifiers};
}

// Every callback appends to one log, so a comparison checks the order across callbacks as well as
// how often each one ran. GoogleTest builds a new fixture for each test; only the table test has
// to clear the log between its rows.
struct ItemPressMachineTest : ::testing::Test {
    ItemPressMachine machine;
    std::vector<std::string> log;

    void SetUp() override {
        machine.bounds = Rect{{0, 0}, {40, 40}};
        machine.onPrimaryClick = [this](std::uint64_t modifiers) {
            // Without modifiers the description is empty, which is why a plain click is expected
            // as "click " with a trailing space.
            log.push_back("click " + flags{modifiers}.description());
        };
        machine.onPressChanged = [this](bool pressed) { log.push_back(pressed ? "pressed" : "released"); };
        machine.onDragStarted = [this](const ItemPressEvent&) { log.push_back("drag"); };
        machine.preventWindowOrdering = [this] { log.push_back("no ordering"); };
        // Stands in for a menu that opens and closes before the call returns. The machine learns
        // of both through willOpenMenu and didCloseMenu, so any pressed and released entries
        // follow the "menu at" entry within the same press.
        machine.presentContextMenu = [this](const ItemPressEvent& at) {
            log.push_back("menu at " + std::to_string(int(at.location.x)) + "," + std::to_string(int(at.location.y)));
            machine.willOpenMenu(at);
            machine.didCloseMenu();
        };
    }
};

TEST_F(ItemPressMachineTest, PlainClicksGiveOneClickAndOnePressChangeEachWay) {
    struct Case {
        const char* name;
        Point release;
        std::uint64_t releaseFlags;
        std::vector<std::string> expected;
    };
    // The presses carry no modifiers, so "click command" shows that a primary click takes its
    // flags from the release. Control is dropped from them: Control with Shift at the release
    // gives "click shift" and no menu. In the last row x 45 lies past the cell's width of 40, so
    // the press ends without a click.
    const std::vector<Case> cases{
        {"in place", {10, 10}, flags::command, {"no ordering", "pressed", "click command", "released"}},
        {"Control only at the release",
         {10, 10},
         flags::control | flags::shift,
         {"no ordering", "pressed", "click shift", "released"}},
        {"release outside", {45, 10}, 0, {"no ordering", "pressed", "released"}},
    };
    for (const Case& c : cases) {
        log.clear();
        machine.mouseDown(event(EventType::leftMouseDown, {10, 10}));
        machine.mouseUp(event(EventType::leftMouseUp, c.release, c.releaseFlags));
        EXPECT_EQ(log, c.expected) << c.name;
        // The stored press location must be gone after every release, including one outside the
        // cell, or the next row would start with a stale press.
        EXPECT_FALSE(machine.mouseDownLocation()) << c.name;
    }
}

TEST_F(ItemPressMachineTest, OnlyAMoveBeyondFourPointsStartsADragAndTheReleaseThenGivesNoClick) {
    machine.mouseDown(event(EventType::leftMouseDown, {10, 10}));
    // The distance is 14 - 10 = 4, which doesn't exceed the threshold, so the release still counts
    // as a click.
    machine.mouseDragged(event(EventType::leftMouseDragged, {14, 10})); // exactly 4 points
    machine.mouseUp(event(EventType::leftMouseUp, {14, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"no ordering", "pressed", "click ", "released"}));

    log.clear();
    machine.mouseDown(event(EventType::leftMouseDown, {10, 10}));
    // At 4.1 points the drag starts. The pressed state ends first, hence "released" before "drag".
    // The further move to x 20 adds no second drag entry, and the release gives no click although
    // it's back at the press point.
    machine.mouseDragged(event(EventType::leftMouseDragged, {14.1, 10}));
    machine.mouseDragged(event(EventType::leftMouseDragged, {20, 10}));
    machine.mouseUp(event(EventType::leftMouseUp, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"no ordering", "pressed", "released", "drag"}));
}

TEST_F(ItemPressMachineTest, MenusOpenAtThePressAndTheLaterReleaseIsNoClick) {
    // Without this callback returning true, the tests give no ground to expect pressed and
    // released around a menu; it's what the host uses to ask for them.
    machine.contextMenuShouldShowPressedState = [](const ItemPressEvent&, Point) { return true; };
    // A left press with Control takes the same path as a right press: the menu is presented during
    // mouseDown, at the view point of the press. Neither release may add an entry to the log.
    machine.mouseDown(event(EventType::leftMouseDown, {5, 6}, flags::control));
    machine.mouseUp(event(EventType::leftMouseUp, {5, 6}, flags::control));
    machine.rightMouseDown(event(EventType::rightMouseDown, {7, 8}));
    machine.rightMouseUp(event(EventType::rightMouseUp, {7, 8}));
    EXPECT_EQ(log, (std::vector<std::string>{"no ordering", "menu at 5,6", "pressed", "released", "no ordering",
                                             "menu at 7,8", "pressed", "released"}));
}

TEST_F(ItemPressMachineTest, TheHostMayTurnASecondaryPressIntoAClickAtThePress) {
    std::vector<std::uint64_t> seen;
    // Returning false turns down the menu, so the machine reports a click instead. The callback
    // must be asked only once per press, as the comparison of the seen modifiers checks.
    machine.clickOpensContextMenu = [&](std::uint64_t modifiers, Point) {
        seen.push_back(modifiers);
        return false;
    };
    // The machine adds Control to the flags of a right press, so Option alone reaches both the
    // host and the click as Control with Option. The release carries no flags, which shows that
    // this click uses those of the press, unlike a primary click.
    machine.rightMouseDown(event(EventType::rightMouseDown, {7, 8}, flags::option));
    machine.rightMouseUp(event(EventType::rightMouseUp, {7, 8}));
    EXPECT_EQ(log, (std::vector<std::string>{"no ordering", "pressed", "click control option", "released"}));
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{flags::control | flags::option}));
}

TEST_F(ItemPressMachineTest, ACancelledPressReportsReleasedOnceAndGivesNoClick) {
    machine.mouseDown(event(EventType::leftMouseDown, {10, 10}));
    // Cancelling reports the released state itself. The later mouseUp then finds no pending press
    // and must neither repeat "released" nor click, even though it lies inside the cell.
    machine.cancelPendingPress();
    machine.mouseUp(event(EventType::leftMouseUp, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"no ordering", "pressed", "released"}));
}

TEST_F(ItemPressMachineTest, WithoutTheClickPressedStateOnlyMenusReportPressChanges) {
    // This switch covers primary clicks only: the left click logs no press change, while the menu
    // still does because its own callback asks for it. No rightMouseUp is needed, as the menu's
    // entries are complete once rightMouseDown returns.
    machine.showsPrimaryClickPressedState = false;
    machine.contextMenuShouldShowPressedState = [](const ItemPressEvent&, Point) { return true; };
    machine.mouseDown(event(EventType::leftMouseDown, {10, 10}));
    machine.mouseUp(event(EventType::leftMouseUp, {10, 10}));
    machine.rightMouseDown(event(EventType::rightMouseDown, {1, 2}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"no ordering", "click ", "no ordering", "menu at 1,2", "pressed", "released"}));
}

} // namespace
} // namespace zelmar
