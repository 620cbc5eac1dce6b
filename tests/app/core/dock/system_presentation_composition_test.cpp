// The palettes step aside for a display that shows a full-screen Space, or that a presenting
// application covers while it asks the system to hide the Dock: the running program's palette
// follows the full-screen behaviour (auto-hide by default) there, and comes back afterwards.

#include "support/app/palette_presence_fixture.h"
#include "support/foundation/run_for.h"

#include "palette_model/palette_presentation.h"
#include "platform/apps/application.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_windows.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class SystemPresentationCompositionTest : public PalettePresenceTest {
protected:
    const std::set<Uuid>& fullScreenDisplays() {
        return components().central.palettePresentation->fullScreenDisplayRecordIDs();
    }
};

TEST_F(SystemPresentationCompositionTest, AFullScreenSpaceOnTheDisplayConcealsItsPaletteUntilItEnds) {
    ASSERT_NO_FATAL_FAILURE(setEditing(false));
    ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

    ASSERT_TRUE(world->windows().setFullScreenSpace(1, true));
    settle();
    EXPECT_EQ(fullScreenDisplays(), std::set<Uuid>{instance.displayRecordID});
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::concealedAtItsEdge));

    ASSERT_TRUE(world->windows().setFullScreenSpace(1, false));
    settle();
    EXPECT_TRUE(fullScreenDisplays().empty());
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
}

TEST_F(SystemPresentationCompositionTest, AFrontmostApplicationHidingTheDockWithACoveringWindowTakesTheDisplay) {
    ASSERT_NO_FATAL_FAILURE(setEditing(false));
    const platform::Pid browser = world->apps().process("com.example.Browser")->processIdentifier;
    platform::sim::SimWindowOptions slideshow;
    slideshow.frame = Rect(0, 0, 1440, 900);
    slideshow.title = "Slideshow";
    ASSERT_NE(world->windows().open(browser, slideshow), 0U);
    ASSERT_TRUE(world->apps().bringToFront(browser));
    world->apps().setPresentationOptions(browser, platform::SystemPresentationOptions::hideDock);
    test_support::runUntil(executor, [&] { return !fullScreenDisplays().empty(); });
    EXPECT_EQ(fullScreenDisplays(), std::set<Uuid>{instance.displayRecordID});
    settle();
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::concealedAtItsEdge));

    ASSERT_TRUE(world->apps().quit(browser));
    test_support::runUntil(executor, [&] { return fullScreenDisplays().empty(); });
    EXPECT_TRUE(fullScreenDisplays().empty());
    settle();
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
}

} // namespace
} // namespace zelmar::app
