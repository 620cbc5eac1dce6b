// A palette that gives way to the system Dock hides, or auto-hides, while the Dock conflicts with
// it and shows again when the conflict ends: when the Dock moves, when the palette moves over the
// Dock or away, when its settings change and, for hiding, while it is being edited.

#include "support/app/palette_presence_fixture.h"

#include "platform/sim/dock/world_dock.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::sim::DockEdge;

class PaletteDockConflictHidingTest : public PalettePresenceTest {
protected:
    void SetUp() override {
        PalettePresenceTest::SetUp();
        ASSERT_EQ(window()->model()->configuration().edge, PaletteEdge::bottom);
        ASSERT_NO_FATAL_FAILURE(setEditing(false));
        ASSERT_FALSE(controller().store().palettes().front().placements.empty());
        ASSERT_NO_FATAL_FAILURE(placeThePalette(PaletteAnchor::center));
    }

    void moveTheDock(DockEdge edge) {
        const std::optional<platform::DisplayID> display = world->dock().display();
        ASSERT_TRUE(display);
        world->dock().move(*display, edge);
        settle();
    }

    // In the corner at the start of its edge or centred on it, where the Dock sits on the bottom edge.
    void placeThePalette(PaletteAnchor anchor) {
        changeThePalette([anchor](PaletteConfiguration& palette) {
            for (auto& [resolution, placement] : palette.placements) {
                placement = PalettePlacement{.anchor = anchor, .offset = 0, .reference = std::nullopt};
            }
        });
    }

    void giveWayToTheDock(PaletteDockConflictBehavior behavior, PaletteDockConflictTrigger trigger) {
        changeThePalette([&](PaletteConfiguration& palette) {
            palette.dockConflictBehavior = behavior;
            palette.dockConflictTrigger = trigger;
        });
    }
};

struct Conflict {
    const char* name;
    PaletteDockConflictBehavior behavior;
    PaletteDockConflictTrigger trigger;
    // How the palette shows while the Dock conflicts with it, out of edit mode.
    PalettePresenceTest::Seen meanwhile;
};

const Conflict conflicts[] = {
    {"hidden while the Dock is on its edge", PaletteDockConflictBehavior::hide,
     PaletteDockConflictTrigger::sameDisplayEdge, PalettePresenceTest::Seen::withdrawn},
    {"auto-hidden while the Dock is on its edge", PaletteDockConflictBehavior::autoHide,
     PaletteDockConflictTrigger::sameDisplayEdge, PalettePresenceTest::Seen::concealedAtItsEdge},
    {"hidden while the Dock overlaps it", PaletteDockConflictBehavior::hide, PaletteDockConflictTrigger::intersects,
     PalettePresenceTest::Seen::withdrawn},
    {"auto-hidden while the Dock overlaps it", PaletteDockConflictBehavior::autoHide,
     PaletteDockConflictTrigger::intersects, PalettePresenceTest::Seen::concealedAtItsEdge},
};

// The Dock moves onto the palette's edge and away again; the palette gives way and comes back.
TEST_F(PaletteDockConflictHidingTest, APaletteGivesWayToTheDockOnItsEdgeAndComesBackWhenTheDockLeaves) {
    for (const Conflict& conflict : conflicts) {
        SCOPED_TRACE(conflict.name);
        ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::left));
        ASSERT_NO_FATAL_FAILURE(giveWayToTheDock(conflict.behavior, conflict.trigger));
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

        ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::bottom));
        ASSERT_EQ(window()->model()->activeDockConflictBehavior(), conflict.behavior);
        EXPECT_NO_FATAL_FAILURE(expectSeen(conflict.meanwhile));

        ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::left));
        ASSERT_EQ(window()->model()->activeDockConflictBehavior(), PaletteDockConflictBehavior::none);
        EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

// With the Dock already on its edge, the palette gives way as soon as its setting says so and
// shows again when the setting is withdrawn.
TEST_F(PaletteDockConflictHidingTest, APaletteGivesWayToTheDockWhenItsSettingChanges) {
    ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::bottom));
    for (const Conflict& conflict : conflicts) {
        SCOPED_TRACE(conflict.name);
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
        ASSERT_NO_FATAL_FAILURE(giveWayToTheDock(conflict.behavior, conflict.trigger));
        EXPECT_NO_FATAL_FAILURE(expectSeen(conflict.meanwhile));
        ASSERT_NO_FATAL_FAILURE(giveWayToTheDock(PaletteDockConflictBehavior::none, conflict.trigger));
        EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
    }
}

// The palette moves over the Dock and away again; it gives way once it overlaps the Dock and comes
// back when it no longer does.
TEST_F(PaletteDockConflictHidingTest, APaletteGivesWayOnceItOverlapsTheDockAndComesBackWhenItMovesAway) {
    ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::bottom));
    for (const Conflict& conflict : conflicts) {
        if (conflict.trigger != PaletteDockConflictTrigger::intersects) {
            continue;
        }
        SCOPED_TRACE(conflict.name);
        ASSERT_NO_FATAL_FAILURE(placeThePalette(PaletteAnchor::cornerMin));
        ASSERT_NO_FATAL_FAILURE(giveWayToTheDock(conflict.behavior, conflict.trigger));
        ASSERT_FALSE(window()->model()->dockConflict().backgroundIntersectsDock());
        ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

        ASSERT_NO_FATAL_FAILURE(placeThePalette(PaletteAnchor::center));
        ASSERT_TRUE(window()->model()->dockConflict().backgroundIntersectsDock());
        EXPECT_NO_FATAL_FAILURE(expectSeen(conflict.meanwhile));

        ASSERT_NO_FATAL_FAILURE(placeThePalette(PaletteAnchor::cornerMin));
        EXPECT_FALSE(window()->model()->dockConflict().backgroundIntersectsDock());
        EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));
        ASSERT_NO_FATAL_FAILURE(giveWayToTheDock(PaletteDockConflictBehavior::none, conflict.trigger));
    }
}

// Editing shows a palette the Dock hides, so the user can move it away; leaving edit mode hides it
// again.
TEST_F(PaletteDockConflictHidingTest, APaletteHiddenForTheDockShowsWhileItIsEdited) {
    ASSERT_NO_FATAL_FAILURE(moveTheDock(DockEdge::bottom));
    ASSERT_NO_FATAL_FAILURE(
        giveWayToTheDock(PaletteDockConflictBehavior::hide, PaletteDockConflictTrigger::sameDisplayEdge));
    ASSERT_NO_FATAL_FAILURE(expectSeen(Seen::withdrawn));

    ASSERT_NO_FATAL_FAILURE(setEditing(true));
    EXPECT_FALSE(window()->model()->isSuppressed());
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::shown));

    ASSERT_NO_FATAL_FAILURE(setEditing(false));
    EXPECT_NO_FATAL_FAILURE(expectSeen(Seen::withdrawn));
}

} // namespace
} // namespace zelmar::app
