// The user hides (or auto-hides) every palette with the status item and shows them again with a
// second click: the palette comes back shown and taking the pointer, whether it was being edited
// (as the first-launch palette is) or not.

#include "support/app/palette_presence_fixture.h"

#include "palette_model/palette_presentation.h"
#include "platform/sim/ui/world_user_interface.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettePresentationHidingTest : public PalettePresenceTest {
protected:
    void clickTheStatusItem(std::uint64_t modifiers) {
        ASSERT_TRUE(world->ui().clickStatusItem(0, {platform::StatusItemClick::Button::left, modifiers}));
        settle();
    }
};

// An Option-click hides every palette and a second one shows them; Option-Shift-click auto-hides
// them (a palette being edited stays pinned in view) and a second one shows them as before.
TEST_F(PalettePresentationHidingTest, PalettesHiddenOrAutoHiddenWithTheStatusItemComeBackWithASecondClick) {
    using platform::ModifierFlags;
    struct Case {
        const char* name;
        std::uint64_t modifiers;
        PalettePresentationMode mode;
        bool edited;
        Seen meanwhile;
    };
    const Case cases[] = {
        {"hidden in edit mode, as the first launch shows it", ModifierFlags::option, PalettePresentationMode::hidden,
         true, Seen::withdrawn},
        {"auto-hidden in edit mode", ModifierFlags::option | ModifierFlags::shift, PalettePresentationMode::autoHidden,
         true, Seen::shown},
        {"hidden out of edit mode", ModifierFlags::option, PalettePresentationMode::hidden, false, Seen::withdrawn},
        {"auto-hidden out of edit mode", ModifierFlags::option | ModifierFlags::shift,
         PalettePresentationMode::autoHidden, false, Seen::concealedAtItsEdge},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_NO_FATAL_FAILURE(setEditing(test.edited));
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

        ASSERT_NO_FATAL_FAILURE(clickTheStatusItem(test.modifiers));
        ASSERT_EQ(components().central.palettePresentation->mode(), test.mode);
        EXPECT_NO_FATAL_FAILURE(expectSeen(test.meanwhile));

        ASSERT_NO_FATAL_FAILURE(clickTheStatusItem(test.modifiers));
        ASSERT_EQ(components().central.palettePresentation->mode(), PalettePresentationMode::normal);
        EXPECT_EQ(window()->model()->isEditing(), test.edited) << "hiding leaves the edit mode alone";
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

// The palette's own visibility setting: set to auto-hide it conceals itself at its edge (pinned in
// view while it is edited) and set back to show it shows again.
TEST_F(PalettePresentationHidingTest, APaletteSetToAutoHideConcealsItselfAndShowsWhenSetBack) {
    const auto setVisibility = [this](PaletteVisibility visibility) {
        changeThePalette([visibility](PaletteConfiguration& palette) { palette.visibility = visibility; });
    };
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "in edit mode" : "out of edit mode");
        ASSERT_NO_FATAL_FAILURE(setEditing(edited));
        ASSERT_NO_FATAL_FAILURE(setVisibility(PaletteVisibility::autoHide));
        EXPECT_NO_FATAL_FAILURE(expectSeen(edited ? Seen::shown : Seen::concealedAtItsEdge));
        ASSERT_NO_FATAL_FAILURE(setVisibility(PaletteVisibility::show));
        EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

} // namespace
} // namespace zelmar::app
