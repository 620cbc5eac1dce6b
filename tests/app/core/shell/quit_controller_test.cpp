/*
 * Checks when a quit command asks for confirmation and what each answer leads to. A table drives
 * the static predicate over event and activation policy, and a second test feeds the same kind of
 * key events through a controller built on two closures, one answering for the alert and one
 * counting terminations.
 */
#include "app/core/shell/quit_controller.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::EventType;
using platform::InputEvent;
using platform::ModifierFlags;
using Policy = app::ActivationPolicy;

// The last argument is the key without its modifiers and defaults to "q", so the Option case with
// "œ" is still the Q key and is turned down for its modifiers.
InputEvent key(std::uint64_t flags, std::string characters, std::string ignoringModifiers = "q") {
    InputEvent event;
    event.type = EventType::keyDown;
    event.modifierFlags = ModifierFlags{flags};
    event.characters = std::move(characters);
    event.charactersIgnoringModifiers = std::move(ignoringModifiers);
    return event;
}

TEST(QuitController, OnlyCommandQWithoutADockIconAsks) {
    InputEvent mouse;
    mouse.type = EventType::leftMouseDown;
    struct Case {
        std::optional<InputEvent> event;
        Policy policy;
        bool asks;
    };
    // Caps Lock is tolerated, Shift and Option are not. The character without modifiers decides:
    // "й" over "q" asks, "й" over "й" does not.
    const Case cases[] = {
        {key(ModifierFlags::command, "q"), Policy::regular, false},
        {key(ModifierFlags::command, "q"), Policy::accessory, true},
        {key(ModifierFlags::command | ModifierFlags::capsLock, "Q"), Policy::accessory, true},
        {key(ModifierFlags::command | ModifierFlags::shift, "q"), Policy::accessory, false},
        {key(ModifierFlags::command | ModifierFlags::option, "œ"), Policy::accessory, false},
        {key(ModifierFlags::command, "й", "q"), Policy::accessory, true},
        {key(ModifierFlags::command, "й", "й"), Policy::accessory, false},
        {mouse, Policy::accessory, false},
        {std::nullopt, Policy::accessory, false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(ZelmarVekQuitController::isCommandQWithoutDockIcon(entry.event, entry.policy), entry.asks)
            << (entry.event ? entry.event->characters : "none");
    }
}

TEST(QuitController, TheAnswerDecidesAndASecondCommandQWhileAskingDoesNothing) {
    int terminations = 0;
    int alerts = 0;
    // Captured by reference, so the later assignment changes what the same closure answers. Index
    // 1 is Cancel, the second button.
    platform::ModalResponse answer = platform::Alert::responseForButton(1);
    ZelmarVekQuitController* self = nullptr;
    ZelmarVekQuitController controller(
        [&](const platform::Alert& alert) {
            ++alerts;
            EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Quit Zelmar Vek", "Cancel"}));
            // Sent while the confirmation is still open. If the controller did not ignore it, this
            // closure would call itself again and again.
            self->handleQuitCommand(key(ModifierFlags::command, "q"), Policy::accessory);
            return answer;
        },
        [&] { ++terminations; });
    self = &controller;

    controller.handleQuitCommand(key(ModifierFlags::command, "q"), Policy::accessory);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(controller.isShowingConfirmation());

    answer = platform::kAlertFirstButtonReturn;
    controller.handleQuitCommand(key(ModifierFlags::command, "q"), Policy::accessory);
    EXPECT_EQ(terminations, 1);
    // Without an event there is no question: terminations go from 1 to 2 while alerts stay at 2.
    controller.handleQuitCommand(std::nullopt, Policy::accessory);
    EXPECT_EQ(terminations, 2);
    EXPECT_EQ(alerts, 2);
}

} // namespace
} // namespace zelmar::app
