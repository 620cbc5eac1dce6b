#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(InputEventTest, TypeNumbersAndMasksAreThePlatformsOwn) {
    EXPECT_EQ(static_cast<int>(EventType::leftMouseDragged), 6);
    EXPECT_EQ(static_cast<int>(EventType::scrollWheel), 22);
    EXPECT_EQ(static_cast<int>(EventType::otherMouseDragged), 27);
    // The tracking-loop masks the system code spells as numbers.
    EXPECT_EQ(eventMask({EventType::leftMouseUp, EventType::leftMouseDragged, EventType::flagsChanged}), 4164U);
    EXPECT_EQ(eventMask({EventType::leftMouseUp, EventType::leftMouseDragged}), 68U);
    EXPECT_TRUE(maskMatches(4164, EventType::flagsChanged));
    EXPECT_FALSE(maskMatches(68, EventType::mouseMoved));
    EXPECT_EQ(eventTypeName(EventType::rightMouseUp), "rightMouseUp");
    EXPECT_EQ(eventTypeName(static_cast<EventType>(99)), "unknown");
}

TEST(InputEventTest, ModifierFlagsKeepOnlyTheFourKeys) {
    EXPECT_EQ(ModifierFlags::keyMask, 0x1E0000U);
    const ModifierFlags flags{ModifierFlags::command | ModifierFlags::shift | ModifierFlags::capsLock |
                              ModifierFlags::numericPad | ModifierFlags::function};
    EXPECT_EQ(flags.keys(), (ModifierFlags{ModifierFlags::command | ModifierFlags::shift}));
    EXPECT_TRUE(flags.contains(ModifierFlags::shift | ModifierFlags::command));
    EXPECT_FALSE(flags.contains(ModifierFlags::option));
    EXPECT_EQ(flags.description(), "shift command");
    EXPECT_EQ(ModifierFlags{}.description(), "");
}

TEST(InputEventTest, DescribesWhatMattersForItsType) {
    InputEvent click;
    click.type = EventType::leftMouseDown;
    click.eventNumber = 3;
    click.location = {10, 20.5};
    click.windowNumber = 7;
    click.clickCount = 2;
    click.modifierFlags = {ModifierFlags::option};
    EXPECT_EQ(click.description(), "leftMouseDown #3 at (10.0, 20.5) window 7 clicks 2 flags option");

    InputEvent key;
    key.type = EventType::keyDown;
    key.keyCode = KeyCode::escape;
    EXPECT_EQ(key.description(), "keyDown #0 key 53");
}

} // namespace
} // namespace zelmar::platform
