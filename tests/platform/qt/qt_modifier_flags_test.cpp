/*
 * Checks the mapping from Qt's keyboard modifiers to the app's flag bits with a table of single
 * keys and combinations.
 */
#include "platform/qt/qt_modifier_flags.h"

#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

TEST(ModifierFlagsFromQt, LinuxKeysStandForTheMacKeys) {
    struct Case {
        Qt::KeyboardModifiers qt;
        std::uint64_t flags;
    };
    // Combined keys give the union of their bits, and the keypad modifier adds none, so keypad
    // with shift equals shift alone.
    const Case cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, ModifierFlags::shift},
        {Qt::ControlModifier, ModifierFlags::control},
        {Qt::AltModifier, ModifierFlags::option},
        {Qt::MetaModifier, ModifierFlags::command},
        {Qt::AltModifier | Qt::MetaModifier, 0x180000},
        {Qt::KeypadModifier | Qt::ShiftModifier, ModifierFlags::shift},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifierFlagsFromQt(c.qt), c.flags) << c.qt.toInt();
    }
}

} // namespace
} // namespace zelmar::platform::qt
