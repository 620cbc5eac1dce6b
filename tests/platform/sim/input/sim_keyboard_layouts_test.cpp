/*
 * Drives the simulated keyboard through `world->keyboard()` and checks what a program sees of it
 * through the host's keyboard layouts, distributed notifications and event taps. The world side
 * selects a layout, injects a fault or sets the keyboard type; the host side then looks up a key,
 * translates one or listens. Selections and faults outlast the call that makes them, so the order
 * of steps within a test matters.
 */
#include "platform/input/keyboard_layouts.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_keyboard.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

class SimKeyboardLayoutsTest : public SimWorldTest {
protected:
    KeyboardLayouts& layouts() { return *host.keyboardLayouts; }
};

TEST_F(SimKeyboardLayoutsTest, EachLayoutTypesItsOwnCharactersAtTheSameKeys) {
    struct Case {
        const char* layout;
        std::u16string character;
        std::optional<std::uint16_t> key;
    };
    // The last row goes back to US on purpose: the check after the loop that a refused layout
    // keeps the earlier one expects US. Its character is on no key there, so the lookup answers
    // empty.
    const Case cases[] = {
        {"US", u"m", 46},     {"US", u"q", 12},     {"US", u"a", 0},     {"AZERTY", u"m", 41}, {"AZERTY", u"q", 0},
        {"AZERTY", u"a", 12}, {"Dvorak", u"m", 46}, {"Dvorak", u"q", 7}, {"Dvorak", u"s", 41}, {"US", u"\u00e9", {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.layout));
        ASSERT_TRUE(world->keyboard().select(each.layout));
        EXPECT_EQ(keyCodeTyping(layouts(), each.character), each.key);
    }
    EXPECT_FALSE(world->keyboard().select("Colemak"));
    EXPECT_EQ(world->keyboard().current(), "US") << "an unknown layout leaves the last one chosen";
}

TEST_F(SimKeyboardLayoutsTest, ModifiersPickTheShiftedOrControlCharacter) {
    const Bytes layout = *layouts().currentLayoutData();
    const std::uint8_t type = layouts().currentKeyboardType();
    // No layout is selected here, so the test relies on the starting one typing "m" at key 46.
    // Control maps a letter to its low five bits: "m" is 0x6D, which gives 0x0D, the carriage
    // return.
    EXPECT_EQ(layouts().translateKey(layout, 46, kCarbonShiftKey, type, true), (TranslatedKey{0, u"M"}));
    EXPECT_EQ(layouts().translateKey(layout, 46, kCarbonCommandKey, type, true), (TranslatedKey{0, u"m"}));
    EXPECT_EQ(layouts().translateKey(layout, 46, kCarbonControlKey, type, true), (TranslatedKey{0, u"\r"}));
    // A key code the layout leaves empty types nothing.
    EXPECT_EQ(layouts().translateKey(layout, 10, 0, type, true), (TranslatedKey{0, u""}));
}

TEST_F(SimKeyboardLayoutsTest, UnreadableLayoutsAndFailedTranslationsFindNoKey) {
    world->keyboard().setLayoutDataFault(LayoutDataFault::tooShort);
    ASSERT_TRUE(layouts().currentLayoutData());
    EXPECT_LT(layouts().currentLayoutData()->size(), kMinimumLayoutDataSize);
    EXPECT_EQ(keyCodeTyping(layouts(), u"m"), std::nullopt);
    world->keyboard().setLayoutDataFault(LayoutDataFault::missing);
    EXPECT_EQ(layouts().currentLayoutData(), std::nullopt);
    world->keyboard().setLayoutDataFault(LayoutDataFault::none);

    // Twice the minimum size, so it is the content and not the length that gets refused.
    const Bytes notOurs(kMinimumLayoutDataSize * 2, 7);
    EXPECT_EQ(layouts().translateKey(notOurs, 46, 0, 40, true).status, kUCInvalidKeyboardLayout);
    world->keyboard().failTranslate(128, -50);
    EXPECT_EQ(keyCodeTyping(layouts(), u"m"), std::nullopt);
    // The first lookup used up the injected failure, so the same lookup works again without a
    // reset.
    EXPECT_EQ(keyCodeTyping(layouts(), u"m"), 46);
}

TEST_F(SimKeyboardLayoutsTest, ALayoutChangeIsAnnouncedOnTheDistributedCentre) {
    int announced = 0;
    const Connection connection = host.distributedNotifications->observe(
        NotificationCenterKind::distributed, std::string(kSelectedKeyboardInputSourceChanged), [&] { ++announced; });
    world->keyboard().select("AZERTY");
    world->keyboard().select("AZERTY");
    executor.runUntilIdle();
    // Read after the executor is idle, so a notice queued by the second, unchanged selection would
    // have been counted too.
    EXPECT_EQ(announced, 1);
}

TEST_F(SimKeyboardLayoutsTest, TapsReadTheKeyboardTypeAndKeyOfKeyEvents) {
    world->keyboard().setKeyboardType(45);
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    const std::shared_ptr<EventTap> tap = host.eventTaps->createTap(
        {TapLocation::session, 0, TapPlacement::head, TapOption::listenOnly, eventMask(EventType::keyDown)},
        [&seen](std::uint32_t, TapEvent& event) {
            seen.emplace_back(event.integerField(TapEventField::keyboardType),
                              event.integerField(TapEventField::keyCode));
            return TapVerdict::pass;
        });
    ASSERT_TRUE(tap && host.eventTaps->addToRunLoop(tap, nullptr));
    world->input().key(41);
    // One entry, because the tap's mask asks for key-down alone.
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::int64_t>>{{45, 41}}));
}

} // namespace
} // namespace zelmar::platform::sim
